#include "session/alert_speech.h"

#include <QLoggingCategory>

#include "clock/clock.h"
#include "services/obs/obs_recorder.h"
#include "services/sound/audio_service.h"
#include "services/tts/tts_service.h"
#include "session/session_context.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcSpeech, "varnek.ui.home.alerts")

}  // namespace

AlertSpeech::AlertSpeech(SessionContext& session, std::unique_ptr<TtsService> tts,
                         std::unique_ptr<ObsRecorder> obs, QObject* parent)
    : QObject(parent),
      m_session(session),
      m_tts(std::move(tts)),
      m_obs(std::move(obs)),
      m_obsDebounce(session.clock().createTimer()),
      m_speechTimer(session.clock().createTimer()) {
    m_obsDebounce->setSingleShot(true);
    m_speechTimer->setSingleShot(true);
    connect(m_speechTimer.get(), &ClockTimer::timeout, this, &AlertSpeech::onSpeechTimer);
    connect(m_obsDebounce.get(), &ClockTimer::timeout, this, [this] {
        if (m_session.mounted() && m_pendingObs) {
            m_obs->configure(*std::exchange(m_pendingObs, std::nullopt));
        }
    });
}

AlertSpeech::~AlertSpeech() = default;

TtsLanguage AlertSpeech::language() const {
    return m_tts->settings().language;
}

void AlertSpeech::applySettings(const Settings& effective) {
    m_tts->setSettings({
        .enabled = effective.ttsEnabled && m_session.policy().allows(QStringLiteral("speech")),
        .language = tts_language::fromCode(effective.ttsLanguage),
        .voiceName = effective.ttsVoice,
        .rate = effective.ttsRate,
        .pitch = effective.ttsPitch,
        .volume = effective.ttsVolume,
        .verbose = effective.ttsVerbose,
    });
}

qint64 AlertSpeech::audioWaitMs() {
    AudioService& player = m_session.audio();
    if (player.exclusive()) {
        return player.exclusiveWindow().remainingMs();
    }
    return player.playGuardRemainingMs();
}

void AlertSpeech::speakAfterSound(const QString& text, bool urgent, int retries) {
    const qint64 waitMs = audioWaitMs();
    if (waitMs <= 0) {
        // Spoken at once; a deferred announcement still pending keeps its turn.
        speak(text, urgent);
        return;
    }
    // Reports can come faster than a sound and its gap: were each to restart the wait, the first
    // announcement would wait for the whole run of updates. A waiting announcement therefore takes
    // the newest text and keeps its time; only turning into a warning waits for the warning's
    // own, longer sound.
    if (m_pendingSpeech && m_speechTimer->isActive() && (m_pendingSpeech->urgent || !urgent)) {
        m_pendingSpeech->text = text;
        m_pendingSpeech->urgent = urgent;
        m_pendingSpeech->replaced = true;
        return;
    }
    m_pendingSpeech = PendingSpeech{text, urgent, retries, ++m_speechSeq};
    m_speechTimer->start(waitMs + kSpeechGapMs);
}

void AlertSpeech::onSpeechTimer() {
    const std::optional<PendingSpeech> pending = std::exchange(m_pendingSpeech, std::nullopt);
    if (!pending || !m_session.mounted() || pending->seq != m_speechSeq) {
        return;
    }
    // What plays now after a replaced announcement is a later report's sound: it is spoken over
    // it rather than put off again. A tsunami warning's exclusive window is still waited for.
    if (audioWaitMs() <= 0 || (pending->replaced && !m_session.audio().exclusive())) {
        speak(pending->text, pending->urgent);
    } else if (pending->retries < kSpeechRetries) {
        speakAfterSound(pending->text, pending->urgent, pending->retries + 1);
    }
    // Otherwise sounds kept playing through every try: the announcement is dropped.
}

void AlertSpeech::speak(const QString& text, bool urgent) {
    if (m_tts->settings().enabled) {
        qCInfo(lcSpeech).noquote() << (urgent ? "announcing (urgent):" : "announcing:") << text;
    }
    m_tts->speak(text, urgent);
}

void AlertSpeech::setEewActive(bool active) {
    m_obs->onEewActive(active);
}

void AlertSpeech::configureObs(const Settings& effective) {
    m_obs->configure(ObsConfig::fromSettings(effective));
}

void AlertSpeech::scheduleObsConfigure(const Settings& effective) {
    // Taken now: a burst of edits configures OBS once, with the last edit's values.
    m_pendingObs = ObsConfig::fromSettings(effective);
    m_obsDebounce->stop();
    m_obsDebounce->start(kObsDebounceMs);
}

void AlertSpeech::stopRecorder() {
    m_obsDebounce->stop();
    m_obs->dispose();
}

void AlertSpeech::dispose() {
    m_speechTimer->stop();
    m_pendingSpeech.reset();
    m_tts->dispose();
}

}  // namespace varnek
