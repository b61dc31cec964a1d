/*
 * Turns texts into speech requests on the UI thread and queues them to a worker that lives on its
 * own thread. init starts that thread together with a deadline, and texts pass only between the
 * worker's answer and its end; earlier or later ones are dropped. A missed deadline, an
 * unavailable engine and dispose all end in endWorker, while a thread that ends by itself goes to
 * onWorkerExited. Both leave the thread and worker pointers empty, which lets init start afresh.
 */
#include "services/tts/tts_service.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <utility>

#include "clock/clock.h"
#include "services/tts/speech_worker.h"
#include "services/tts/tts_messages.h"

namespace varnek {
namespace {

Q_LOGGING_CATEGORY(lcTts, "varnek.services.tts")

const QString kNoEngine = QStringLiteral("系统里没有可用的语音合成");
const QString kNoVoice = QStringLiteral("系统里没有安装任何语音嗓音");
const QString kStartFailed = QStringLiteral("启动语音线程失败：");
const QString kNoAnswer = QStringLiteral("语音线程没响应");
const QString kExited = QStringLiteral("语音线程已退出，重启应用后恢复");

QString testSentence(TtsLanguage language) {
    switch (language) {
        case TtsLanguage::en:
            return QStringLiteral(
                "Varnek disaster prevention. Voice announcement test, all systems normal.");
        case TtsLanguage::ja:
            return QStringLiteral("Dovran防災です。音声読み上げのテストです。");
        case TtsLanguage::ko:
            return QStringLiteral("Dovran 방재입니다. 음성 안내 테스트입니다.");
        // Chinese leaves the switch, so the last return also serves a value outside the
        // enumerators.
        case TtsLanguage::zh:
            break;
    }
    return QStringLiteral("Dovran防灾，语音播报正常。这是一条测试播报。");
}

// A factor 0.5 .. 1.5 as the -5 .. 5 steps of speech markup; a value that is no number is normal.
int stepsOf(double factor) {
    // NaN would pass through std::clamp, and converting it to int is undefined. Infinity counts as
    // normal too, not as the upper limit.
    const double known = std::isfinite(factor) ? factor : 1.0;
    // 1.23 gives 2.3 and so step 2; 1.25 gives 2.5, which rounds away from zero to 3; 0.2 is first
    // raised to 0.5 and gives -5.
    return static_cast<int>(std::round((std::clamp(known, 0.5, 1.5) - 1.0) * 10.0));
}

// 0.456 becomes 46 and 1.7 becomes 100; NaN and infinity count as full volume.
int percentOf(double volume) {
    const double known = std::isfinite(volume) ? volume : 1.0;
    return static_cast<int>(std::round(std::clamp(known, 0.0, 1.0) * 100.0));
}

}  // namespace

TtsService::TtsService(Clock& clock, SpeechEngineFactory makeEngine, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_makeEngine(std::move(makeEngine)),
      m_handshake(clock.createTimer()) {
    m_handshake->setSingleShot(true);
    connect(m_handshake.get(), &ClockTimer::timeout, this, &TtsService::onHandshakeTimeout);
}

TtsService::~TtsService() {
    dispose();
}

void TtsService::init() {
    if (m_thread) {
        return;
    }
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("speech"));
    // Made without a parent, because moveToThread refuses an object that has one.
    m_worker = new SpeechWorker(m_makeEngine);
    m_worker->moveToThread(m_thread.get());
    connect(m_thread.get(), &QThread::started, m_worker, &SpeechWorker::start);
    // Frees the worker on its own thread once that thread's loop has ended.
    connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_thread.get(), &QThread::finished, this, &TtsService::onWorkerExited);
    // The worker lives on another thread, so its signals arrive queued and these slots run on the
    // UI thread, where the members can be used without a lock.
    connect(m_worker, &SpeechWorker::answered, this, &TtsService::onAnswered);
    connect(m_worker, &SpeechWorker::ready, this, &TtsService::onReady);
    connect(m_worker, &SpeechWorker::unavailable, this, &TtsService::onUnavailable);

    m_thread->start();
    if (!m_thread->isRunning()) {
        setStatus(kStartFailed + QStringLiteral("the thread could not be created"));
        // Deleted directly: without a running thread no event loop would carry out a deleteLater.
        delete m_worker;
        m_worker = nullptr;
        m_thread.reset();
        return;
    }
    m_handshake->start(kHandshakeMs);
}

void TtsService::speak(const QString& text, bool urgent) {
    if (m_settings.enabled) {
        post(text, urgent);
    }
}

void TtsService::preview() {
    post(testSentence(m_settings.language), true);
}

void TtsService::stop() {
    // An open port implies a worker, as endWorker and onWorkerExited clear both together.
    if (m_portOpen) {
        QMetaObject::invokeMethod(m_worker, &SpeechWorker::stop, Qt::QueuedConnection);
    }
}

std::optional<SpeechVoice> TtsService::pickedVoice() const {
    const QString wanted = m_settings.voiceName.trimmed();
    if (!wanted.isEmpty()) {
        const auto named =
            std::find_if(m_voices.begin(), m_voices.end(),
                         [&wanted](const SpeechVoice& v) { return v.name == wanted; });
        if (named != m_voices.end()) {
            return *named;
        }
    }
    // Only the first two letters count, so for "ja" a voice with locale "ja-JP" or "JA_jp" matches
    // alike.
    const QString language = tts_language::localeCode(m_settings.language).left(2).toLower();
    const auto ofLanguage = std::find_if(
        m_voices.begin(), m_voices.end(),
        [&language](const SpeechVoice& v) { return v.locale.toLower().startsWith(language); });
    if (ofLanguage != m_voices.end()) {
        return *ofLanguage;
    }
    // Also the result before onReady has brought a list; buildRequest then asks for the language
    // instead of a voice.
    return std::nullopt;
}

void TtsService::dispose() {
    endWorker();
}

void TtsService::post(const QString& text, bool urgent) {
    if (text.trimmed().isEmpty() || !m_portOpen) {
        return;
    }
    // The lambda takes the pointer and a finished request, not this, so nothing on the worker's
    // thread reads the service's members. With the worker as context the call runs on its thread,
    // and is discarded if the worker is destroyed first.
    SpeechWorker* const worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker, request = buildRequest(tts_messages::clampSpeech(text)), urgent] {
            worker->speak(request, urgent);
        },
        Qt::QueuedConnection);
}

SpeechRequest TtsService::buildRequest(const QString& clampedText) const {
    const std::optional<SpeechVoice> voice = pickedVoice();
    // Rounded once for both forms of the request, so they agree: a rate of 1.23 is step 2 in the
    // markup and 0.2 in the field.
    const int volume = percentOf(m_settings.volume);
    const int rate = stepsOf(m_settings.rate);
    const int pitch = stepsOf(m_settings.pitch);
    SpeechRequest request;
    request.text = clampedText;
    request.voiceName = voice ? voice->name : QString();
    request.localeCode = tts_language::localeCode(m_settings.language);
    // The text was cut before it is escaped here, so the cut cannot split an entity. Exactly one
    // of voice name and language id is given.
    request.markup = tts_messages::buildSapiXml(
        clampedText, voice ? std::optional<QString>(voice->name) : std::nullopt,
        voice ? std::nullopt
              : std::optional<QString>(tts_language::sapiLanguageId(m_settings.language)),
        volume, rate, pitch);
    // Qt's engines take the markup's steps as fractions: rate and pitch -1 .. 1, volume 0 .. 1.
    request.rate = rate / 10.0;
    request.pitch = pitch / 10.0;
    request.volume = volume / 100.0;
    return request;
}

void TtsService::setStatus(const QString& status) {
    m_status = status;
}

void TtsService::onAnswered() {
    if (!m_handshake->isActive()) {
        return;  // too late: the worker is being ended
    }
    // The only place where the port opens; until then post and stop do nothing.
    m_handshake->stop();
    m_portOpen = true;
}

void TtsService::onHandshakeTimeout() {
    if (!m_status) {
        setStatus(kNoAnswer);
    }
    endWorker();
}

// An empty list does not close the port: pickedVoice then finds nothing and requests go out by
// language.
void TtsService::onReady(const QList<SpeechVoice>& voices) {
    m_voices = voices;
    if (m_voices.isEmpty()) {
        // The engine's own default voice still speaks.
        setStatus(kNoVoice);
    }
}

void TtsService::onUnavailable(const QString& reason) {
    // Callers see the fixed text; the engine's own reason goes only to the log.
    setStatus(kNoEngine);
    qCWarning(lcTts).noquote() << "speech unavailable:" << reason;
    endWorker();
}

void TtsService::onWorkerExited() {
    // Only a worker that ended by itself gets here: endWorker disconnects first.
    m_portOpen = false;
    m_handshake->stop();
    // The finished signal comes shortly before the thread has really ended, and destroying a
    // QThread that still runs aborts the program.
    m_thread->wait();
    m_thread.reset();
    // Only forgotten here, since the deleteLater connected in init frees the worker.
    m_worker = nullptr;
    setStatus(kExited);
}

void TtsService::endWorker() {
    m_handshake->stop();
    m_portOpen = false;
    if (!m_thread) {
        return;
    }
    // Cut before the shutdown is sent, or the ending thread would be reported as kExited. Only
    // connections to this object go; the one from finished to the worker's deleteLater stays and
    // still frees it.
    disconnect(m_thread.get(), nullptr, this, nullptr);
    disconnect(m_worker, nullptr, this, nullptr);
    // Queued behind the texts already sent; the closed port keeps new ones from following it.
    QMetaObject::invokeMethod(m_worker, &SpeechWorker::shutDown, Qt::QueuedConnection);
    m_worker = nullptr;
    // Blocks the UI thread until the worker's thread has finished or the time is up.
    if (m_thread->wait(QDeadlineTimer(kJoinMs))) {
        m_thread.reset();
        return;
    }
    // Never terminated: a worker stuck inside its engine ends by itself and frees itself then.
    qCWarning(lcTts) << "speech worker did not end within" << kJoinMs
                     << "ms; left to end by itself";
    // Released because the unique_ptr would otherwise destroy a running QThread.
    QThread* const stuck = m_thread.release();
    connect(stuck, &QThread::finished, stuck, &QObject::deleteLater);
    // The thread may have finished between the failed wait and the connect, and that signal would
    // be missed. A second deleteLater on the same object does no harm.
    if (stuck->isFinished()) {
        stuck->deleteLater();
    }
}

}  // namespace varnek
