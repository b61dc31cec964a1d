#pragma once

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVideoSink>

#include <memory>

#include <qcoro/qcorotask.h>

namespace varnek {

template <typename T>
class Deferred;

// A player of one stream over Qt Multimedia: sound to the default output, frames to its video
// sink (a VideoView paints them). The sink lives on a thread of its own, which does nothing
// else: the backend hands each frame to the sink's thread and drops the frame, or fails the
// whole stream, when that thread is busy for long, as the interface thread is on a loaded
// machine. Everything it reports comes on the thread that made it. It reports whether it plays,
// whether it waits for data, and why it failed. Failures are reports, never exceptions: a stream
// may break at any time.
//
// It waits for data while it opens, and while a playing stream's frames have stopped coming.
// The backend's own buffering status says nothing of the picture: its queue in front of the
// demuxer reads nearly empty all the time a live stream plays well.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    MediaPlayer();
    ~MediaPlayer() override;

    // Opens url and starts playing it once every output (picture, sound) has its first data.
    // Completes then, or once it has failed, ended or the player has been disposed; open again
    // only after a dispose.
    QCoro::Task<void> open(QUrl url);
    void play();
    void pause();
    // 0 (silent) to 100 (full); kept across open.
    void setVolume(int percent);
    int volume() const { return m_volume; }
    // Stops the stream and ends every report; an open under way completes. Acts once.
    void dispose();

    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    // A frame of this stream has been shown.
    bool showedFrames() const { return m_sawFrame; }
    // Hands its frames over on a thread of its own.
    QVideoSink* videoSink() { return &m_sink; }

Q_SIGNALS:
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    // The stream cannot be played (any more). The message is the media framework's, in English;
    // it may be empty.
    void failed(const QString& message);
    // The stream came to its end.
    void ended();

private:
    void onStatus(QMediaPlayer::MediaStatus status);
    void onState(QMediaPlayer::PlaybackState state);
    void onFrame(const QVideoFrame& frame);
    void setPlaying(bool playing);
    void setBuffering(bool buffering);
    void settleOpening();

    QMediaPlayer m_player;
    QAudioOutput m_audio;
    // Stopped in dispose, before the sink goes.
    QThread m_frameThread;
    QVideoSink m_sink;
    // A playing stream whose next frame is later than this waits for data. Far above the time
    // between frames, so that a frame decoded late on a busy machine is no wait.
    static constexpr int kFrameLateMs = 1'000;
    QTimer m_frameDue;
    std::shared_ptr<Deferred<void>> m_opening;
    int m_volume = 100;
    bool m_playing = false;
    bool m_buffering = true;
    // Only a stream with a picture is watched: a sound-only one has no frames to miss.
    bool m_sawFrame = false;
    bool m_disposed = false;
};

}  // namespace varnek
