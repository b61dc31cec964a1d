/*
 * Speaks text through Qt's text-to-speech and reports the end of a text with finished(). open()
 * returns either a working engine or a silent one that carries the reasons, so the caller gets an
 * object both ways. The working engine collects its voices once, at construction. speak() then
 * picks one and hands the text over, and the state changes that come back move m_phase, which
 * decides when finished() is emitted.
 */
#include "platform/audio/qt_speech_engine.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QSet>
#include <QTextToSpeech>
#include <QVoice>

#include <utility>

namespace varnek::qt_speech_engine {
namespace {

Q_LOGGING_CATEGORY(lcSpeech, "varnek.platform.speech")

const QString kNoEngine = QStringLiteral("no text-to-speech engine");

// Works with either separator: "zh-CN" and "zh_CN" both give "zh".
QString languageOf(const QString& localeCode) {
    return localeCode.left(2).toLower();
}

// Qt cannot name some of speech-dispatcher's language codes (espeak-ng's Mandarin is "cmn") and
// files their voices under the C locale; their names still say what they speak.
QString localeOfVoice(const QVoice& voice) {
    // A voice left with an empty locale cannot match a language such as "en", so it is chosen only
    // by its name.
    if (voice.locale() == QLocale::c()) {
        return voice.name().startsWith(u"Chinese (Mandarin") ? QStringLiteral("zh-CN") : QString();
    }
    return voice.locale().name().replace(u'_', u'-');
}

class QtSpeechEngine final : public SpeechEngine {
public:
    explicit QtSpeechEngine(std::unique_ptr<QTextToSpeech> tts) : m_tts(std::move(tts)) {
        m_defaultLocale = m_tts->locale();
        // Qt lists voices for the current locale only, so the engine is switched through all its
        // locales, then put back to its default. A locale's language is recorded even when it
        // lists no voices.
        for (const QLocale& locale : m_tts->availableLocales()) {
            m_tts->setLocale(locale);
            for (const QVoice& voice : m_tts->availableVoices()) {
                m_voices.append({SpeechVoice{voice.name(), localeOfVoice(voice)}, voice});
            }
            m_localeLanguages.insert(languageOf(locale.name()));
        }
        m_tts->setLocale(m_defaultLocale);
        connect(m_tts.get(), &QTextToSpeech::stateChanged, this, &QtSpeechEngine::onStateChanged);
    }

    bool available() const override { return true; }
    QString failure() const override { return QString(); }

    QList<SpeechVoice> voices() const override {
        QList<SpeechVoice> voices;
        voices.reserve(m_voices.size());
        for (const auto& [voice, qtVoice] : m_voices) {
            voices.append(voice);
        }
        return voices;
    }

    void speak(const SpeechRequest& request, bool urgent) override {
        if (urgent) {
            purge();
        }
        if (!useVoiceFor(request)) {
            // Warns once per locale code, however many texts are asked for in it.
            if (!m_missingLocales.contains(request.localeCode)) {
                m_missingLocales.insert(request.localeCode);
                qCWarning(lcSpeech).noquote()
                    << "speech unavailable: no voice for" << request.localeCode;
            }
            // Queued, so the caller sees finished() after speak() has returned, not from inside
            // it.
            QMetaObject::invokeMethod(this, &SpeechEngine::finished, Qt::QueuedConnection);
            return;
        }
        m_tts->setRate(request.rate);
        m_tts->setPitch(request.pitch);
        m_tts->setVolume(request.volume);
        // Set before say(), because a Speaking that arrives during that call would be ignored in
        // Idle.
        m_phase = Phase::Requested;
        m_tts->say(request.text);
    }

    void purge() override {
        // Idle comes first, so a Ready or Error caused by the stop emits no finished() for the
        // purged text.
        m_phase = Phase::Idle;
        m_tts->stop(QTextToSpeech::BoundaryHint::Immediate);
    }

private:
    // Requested: said, not yet heard speaking. The engine's own state changes arrive late, so a
    // Ready left over from a purged text must not count as the end of the next one.
    enum class Phase { Idle, Requested, Speaking };

    // Tries an exact voice name, then the first voice of the language, then the bare locale; false
    // means nothing fits. The region is not compared: "zh-TW" can get a "zh-CN" voice if that
    // comes first in the list.
    bool useVoiceFor(const SpeechRequest& request) {
        const QString language = languageOf(request.localeCode);
        const QVoice* byLanguage = nullptr;
        for (const auto& [voice, qtVoice] : m_voices) {
            if (!request.voiceName.isEmpty() && voice.name == request.voiceName) {
                m_tts->setVoice(qtVoice);
                return true;
            }
            // Only remembered here, since a voice with the requested name may still follow in the
            // list.
            if (byLanguage == nullptr && voice.locale.toLower().startsWith(language)) {
                byLanguage = &qtVoice;
            }
        }
        if (byLanguage != nullptr) {
            m_tts->setVoice(*byLanguage);
            return true;
        }
        // An engine that listed no voices at all is used with its default locale whatever the
        // request's language, so the missing-voice warning cannot occur there.
        if (m_voices.isEmpty() || m_localeLanguages.contains(language)) {
            m_tts->setLocale(m_voices.isEmpty() ? m_defaultLocale : QLocale(request.localeCode));
            return true;
        }
        return false;
    }

    void onStateChanged(QTextToSpeech::State state) {
        switch (state) {
            case QTextToSpeech::Speaking:
                if (m_phase == Phase::Requested) {
                    m_phase = Phase::Speaking;
                }
                return;
            case QTextToSpeech::Ready:
                // Example: text A is purged and B requested. A's late Ready finds Requested and is
                // dropped; B's Speaking moves the phase on, and the next Ready emits finished().
                if (m_phase == Phase::Speaking) {
                    // Changed before the signal, because a slot may call speak() straight away and
                    // its Requested must not be overwritten.
                    m_phase = Phase::Idle;
                    Q_EMIT finished();
                }
                return;
            case QTextToSpeech::Error:
                // Also ends a text that failed before it was heard, so whoever waits for
                // finished() can go on.
                if (m_phase != Phase::Idle) {
                    qCWarning(lcSpeech).noquote() << "speech failed:" << m_tts->errorString();
                    m_phase = Phase::Idle;
                    Q_EMIT finished();
                }
                return;
            case QTextToSpeech::Paused:
                return;
        }
    }

    std::unique_ptr<QTextToSpeech> m_tts;
    QLocale m_defaultLocale;
    QList<std::pair<SpeechVoice, QVoice>> m_voices;
    QSet<QString> m_localeLanguages;
    QSet<QString> m_missingLocales;
    Phase m_phase = Phase::Idle;
};

// What the worker gets when no engine opens: it reports why and speaks nothing.
class NoSpeechEngine final : public SpeechEngine {
public:
    explicit NoSpeechEngine(QString failure) : m_failure(std::move(failure)) {}

    bool available() const override { return false; }
    QString failure() const override { return m_failure; }
    QList<SpeechVoice> voices() const override { return {}; }
    void speak(const SpeechRequest&, bool) override {
        // Reports an end for the unspoken text too, so a caller that waits for finished() before
        // its next text does not stall.
        QMetaObject::invokeMethod(this, &SpeechEngine::finished, Qt::QueuedConnection);
    }
    void purge() override {}

private:
    QString m_failure;
};

}  // namespace

std::unique_ptr<SpeechEngine> open() {
    const QStringList installed = QTextToSpeech::availableEngines();
    QStringList failures;
    for (const QString& name : {QStringLiteral("speechd"), QStringLiteral("flite")}) {
        // Left out of the failures, so with neither engine installed the list stays empty and
        // kNoEngine is the reason given.
        if (!installed.contains(name)) {
            continue;
        }
        auto tts = std::make_unique<QTextToSpeech>(name);
        // A failed engine is destroyed at the end of this pass, so its error text is copied into
        // the list first. If both fail, the reason reads "speechd: ...; flite: ...".
        if (tts->state() == QTextToSpeech::Error ||
            tts->errorReason() != QTextToSpeech::ErrorReason::NoError) {
            failures.append(name + QStringLiteral(": ") + tts->errorString());
            continue;
        }
        return std::make_unique<QtSpeechEngine>(std::move(tts));
    }
    return std::make_unique<NoSpeechEngine>(failures.isEmpty() ? kNoEngine : failures.join(u"; "));
}

}  // namespace varnek::qt_speech_engine
