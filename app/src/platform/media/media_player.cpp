#include "platform/media/media_player.h"

#include <algorithm>
#include <utility>

#include "async/deferred.h"

namespace varnek {

MediaPlayer::MediaPlayer() {
    m_frameThread.setObjectName(QStringLiteral("video frames"));
    m_frameThread.start();
    // Before it becomes the output: the backend makes its frame receiver on the thread the
    // sink lives on then.
    m_sink.moveToThread(&m_frameThread);
    m_player.setAudioOutput(&m_audio);
    m_player.setVideoOutput(&m_sink);
    m_frameDue.setSingleShot(true);
    m_frameDue.setInterval(kFrameLateMs);
    connect(&m_frameDue, &QTimer::timeout, this, [this] { setBuffering(true); });
    // Queued onto this thread, as the sink hands frames over on its own.
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, &MediaPlayer::onFrame,
            Qt::QueuedConnection);
    connect(&m_player, &QMediaPlayer::playbackStateChanged, this, &MediaPlayer::onState);
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, &MediaPlayer::onStatus);
    connect(&m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& message) {
                if (error == QMediaPlayer::NoError || m_disposed) {
                    return;
                }
                // The backend stays in its playing state over a broken stream; nothing plays.
                m_frameDue.stop();
                setPlaying(false);
                setBuffering(false);
                settleOpening();
                Q_EMIT failed(message);
            });
}

MediaPlayer::~MediaPlayer() {
    dispose();
}

QCoro::Task<void> MediaPlayer::open(QUrl url) {
    if (m_disposed) {
        co_return;
    }
    const std::shared_ptr<Deferred<void>> opening = m_opening = Deferred<void>::create();
    setBuffering(true);
    // Played only once loaded (see onStatus): the source alone prerolls the stream.
    m_player.setSource(url);
    co_await opening->wait();
}

void MediaPlayer::play() {
    if (!m_disposed) {
        m_player.play();
    }
}

void MediaPlayer::pause() {
    if (!m_disposed) {
        m_player.pause();
    }
}

void MediaPlayer::setVolume(int percent) {
    m_volume = std::clamp(percent, 0, 100);
    m_audio.setVolume(float(m_volume) / 100.0F);
}

void MediaPlayer::dispose() {
    if (std::exchange(m_disposed, true)) {
        return;
    }
    m_player.disconnect(this);
    m_sink.disconnect(this);
    m_frameDue.stop();
    m_player.stop();
    m_player.setSource(QUrl());
    // The stream has gone: no frame comes any more.
    m_frameThread.quit();
    m_frameThread.wait();
    settleOpening();
}

void MediaPlayer::onStatus(QMediaPlayer::MediaStatus status) {
    switch (status) {
        case QMediaPlayer::LoadingMedia:
        case QMediaPlayer::StalledMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
            // Buffering from open until loaded; after that the frames tell (see onFrame).
            break;
        case QMediaPlayer::LoadedMedia:
            // Every output has its first data now. Asked to play any earlier, the backend runs
            // each output on its own as soon as it is linked: the picture plays out before the
            // sound has opened (slow on a process's first connection to the sound server), so
            // frames go by before anyone watches and the picture runs ahead of the sound.
            setBuffering(false);
            if (m_opening) {
                m_player.play();
            }
            settleOpening();
            break;
        case QMediaPlayer::EndOfMedia:
            m_frameDue.stop();
            setBuffering(false);
            settleOpening();
            Q_EMIT ended();
            break;
        case QMediaPlayer::NoMedia:
        case QMediaPlayer::InvalidMedia:
            // An invalid stream is reported as an error as well.
            break;
    }
}

void MediaPlayer::onState(QMediaPlayer::PlaybackState state) {
    const bool playing = state == QMediaPlayer::PlayingState;
    if (playing && m_sawFrame) {
        m_frameDue.start();
    } else if (!playing && m_sawFrame) {
        // Paused or stopped: no frame is due, nothing is waited for.
        m_frameDue.stop();
        setBuffering(false);
    }
    setPlaying(playing);
}

void MediaPlayer::onFrame(const QVideoFrame& frame) {
    // The sink is emptied when a stream stops; that is no frame of it. A frame may still have
    // been on its way when the player was disposed.
    if (!frame.isValid() || m_disposed) {
        return;
    }
    m_sawFrame = true;
    if (m_player.playbackState() == QMediaPlayer::PlayingState) {
        m_frameDue.start();
        setBuffering(false);
    }
}

void MediaPlayer::setPlaying(bool playing) {
    if (std::exchange(m_playing, playing) != playing) {
        Q_EMIT playingChanged(playing);
    }
}

void MediaPlayer::setBuffering(bool buffering) {
    if (std::exchange(m_buffering, buffering) != buffering) {
        Q_EMIT bufferingChanged(buffering);
    }
}

void MediaPlayer::settleOpening() {
    if (m_opening) {
        std::exchange(m_opening, nullptr)->resolve();
    }
}

}  // namespace varnek
