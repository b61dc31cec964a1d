#include "platform/media/media_player.h"

#include <algorithm>
#include <utility>

#include "async/deferred.h"

namespace varnek {

MediaPlayer::MediaPlayer() {
    m_player.setAudioOutput(&m_audio);
    m_player.setVideoOutput(&m_sink);
    connect(&m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                setPlaying(state == QMediaPlayer::PlayingState);
            });
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, &MediaPlayer::onStatus);
    connect(&m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& message) {
                if (error == QMediaPlayer::NoError || m_disposed) {
                    return;
                }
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
    m_player.setSource(url);
    m_player.play();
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
    m_player.stop();
    m_player.setSource(QUrl());
    settleOpening();
}

void MediaPlayer::onStatus(QMediaPlayer::MediaStatus status) {
    switch (status) {
        case QMediaPlayer::LoadingMedia:
        case QMediaPlayer::StalledMedia:
        case QMediaPlayer::BufferingMedia:
            setBuffering(true);
            break;
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
            setBuffering(false);
            settleOpening();
            break;
        case QMediaPlayer::EndOfMedia:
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
