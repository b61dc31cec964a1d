#include "platform/audio/qt_sound_output.h"

#include <QFile>
#include <QLoggingCategory>
#include <QThread>

#include "platform/audio/sink_player.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcSoundOutput, "varnek.sound.output")

}  // namespace

QtSoundOutput::QtSoundOutput(QObject* parent)
    : SoundOutput(parent), m_thread(std::make_unique<QThread>()), m_player(new SinkPlayer) {
    m_thread->setObjectName(QStringLiteral("sound"));
    m_player->moveToThread(m_thread.get());
    // A sound whose first samples found the sink full is announced once the sink takes them.
    connect(m_player, &SinkPlayer::takenLate, this, &SoundOutput::started);
    m_thread->start();
    QMetaObject::invokeMethod(m_player, &SinkPlayer::checkDevice, Qt::BlockingQueuedConnection);
}

QtSoundOutput::~QtSoundOutput() {
    QMetaObject::invokeMethod(m_player, &SinkPlayer::shutDown, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    // The thread has ended: its sinks, let go with deleteLater, are gone with it.
    delete m_player;
}

void QtSoundOutput::preload(const QString& path) {
    if (auto sound = load(path)) {
        QMetaObject::invokeMethod(
            m_player, [player = m_player, format = sound->format] { player->prepare(format); },
            Qt::QueuedConnection);
        m_preloaded.insert(path, std::move(sound));
    }
}

SoundOutput::StartResult QtSoundOutput::start(const QString& path, bool stopFirst) {
    if (m_player->isPlaying() && !stopFirst) {
        return StartResult::busy;
    }
    std::shared_ptr<const wav_pcm::PcmSound> sound = m_preloaded.value(path);
    if (!sound) {
        sound = load(path);
    }
    if (!sound) {
        return StartResult::unreadable;
    }
    SinkPlayer::Outcome outcome;
    QMetaObject::invokeMethod(
        m_player,
        [&outcome, &path, player = m_player, sound = std::move(sound)]() mutable {
            outcome = player->start(path, std::move(sound));
        },
        Qt::BlockingQueuedConnection);
    if (outcome.taken) {
        Q_EMIT started(path);
    }
    return outcome.result;
}

void QtSoundOutput::stop() {
    QMetaObject::invokeMethod(m_player, &SinkPlayer::stop, Qt::BlockingQueuedConnection);
}

bool QtSoundOutput::isPlaying() const {
    return m_player->isPlaying();
}

std::shared_ptr<const wav_pcm::PcmSound> QtSoundOutput::load(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSoundOutput).noquote()
            << QStringLiteral("sound %1 failed: %2").arg(path, file.errorString());
        return nullptr;
    }
    std::optional<wav_pcm::PcmSound> sound = wav_pcm::decode(file.readAll());
    if (!sound) {
        qCWarning(lcSoundOutput).noquote()
            << QStringLiteral("sound %1 failed: not a PCM WAV file").arg(path);
        return nullptr;
    }
    return std::make_shared<const wav_pcm::PcmSound>(std::move(*sound));
}

}  // namespace varnek
