#include "platform/audio/qt_sound_output.h"

#include <QThread>

#include "platform/audio/sink_player.h"

namespace varnek {

QtSoundOutput::QtSoundOutput(QObject* parent)
    : SoundOutput(parent), m_thread(std::make_unique<QThread>()), m_player(new SinkPlayer) {
    m_thread->setObjectName(QStringLiteral("sound"));
    m_player->moveToThread(m_thread.get());
    connect(m_player, &SinkPlayer::started, this, &SoundOutput::started);
    connect(m_player, &SinkPlayer::refused, this, &SoundOutput::refused);
    m_thread->start();
    QMetaObject::invokeMethod(m_player, &SinkPlayer::checkDevice, Qt::QueuedConnection);
}

QtSoundOutput::~QtSoundOutput() {
    // The player lets its sinks go on its own thread, after every call queued before, and
    // ends the thread from there.
    QMetaObject::invokeMethod(
        m_player,
        [player = m_player] {
            player->shutDown();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_thread->wait();
    // The thread has ended: its sinks, let go with deleteLater, are gone with it.
    delete m_player;
}

void QtSoundOutput::preload(const QString& path) {
    QMetaObject::invokeMethod(
        m_player, [player = m_player, path] { player->preload(path); }, Qt::QueuedConnection);
}

void QtSoundOutput::start(const QString& path, bool stopFirst) {
    QMetaObject::invokeMethod(
        m_player, [player = m_player, path, stopFirst] { player->start(path, stopFirst); },
        Qt::QueuedConnection);
}

void QtSoundOutput::stop() {
    QMetaObject::invokeMethod(m_player, &SinkPlayer::stop, Qt::QueuedConnection);
}

bool QtSoundOutput::isPlaying() const {
    return m_player->isPlaying();
}

}  // namespace varnek
