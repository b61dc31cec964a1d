#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

#include "platform/audio/sound_output.h"
#include "platform/audio/wav_pcm.h"

class QAudioSink;
class QIODevice;
class QTimer;

namespace varnek {

// Reads, decodes and writes one sound at a time into an audio sink on the default output device.
// It works on the thread it lives on, which owns its sinks and its refill timer: QtSoundOutput
// gives it a thread of its own, so that the UI never waits for a file or a sink, and a long frame
// of the UI can neither hold a sound back nor let the sink run dry halfway.
class SinkPlayer final : public QObject {
    Q_OBJECT
public:
    explicit SinkPlayer(QObject* parent = nullptr);
    ~SinkPlayer() override;

    // The calls below run on the player's thread.
    // Decodes the file and keeps it, and opens a sink ahead for its format.
    void preload(const QString& path);
    // Sets the sound of path off, stopping what plays first when stopFirst; else refused while
    // one plays. started() follows once the audio server takes its first samples.
    void start(const QString& path, bool stopFirst);
    void stop();
    // Opens a sink ahead for the next sound of this format, unless one is open.
    void prepare(const QAudioFormat& format);
    // Says once that nothing can be heard when there is no output device.
    void checkDevice();
    // Stops and lets the sinks go; the last call before the thread ends.
    void shutDown();

    // From any thread: a sound is being written or still drains from the sink.
    bool isPlaying() const { return m_playing.load(); }

Q_SIGNALS:
    void started(const QString& path);
    void refused(const QString& path, varnek::SoundOutput::Refusal why);

private:
    // A sink opened ahead for the next sound, so that its start needs no round trip to the
    // audio server; used when the sound has its format and the default device is unchanged.
    struct Standby {
        std::unique_ptr<QAudioSink> sink;
        QIODevice* buffer = nullptr;  // owned by the sink
        QAudioFormat format;
        QByteArray deviceId;
    };

    // How often the rest of a sound is written as the sink's buffer frees up; the buffer
    // holds well over this.
    static constexpr int kRefillMs = 20;

    // Writes what the sink's buffer takes now; true once the first samples are taken.
    bool refill();
    void armEnd();
    std::shared_ptr<const wav_pcm::PcmSound> load(const QString& path);
    std::optional<SoundOutput::Refusal> prepareSink(const QString& path,
                                                    const QAudioFormat& format);
    void openStandby(const QAudioFormat& format);
    void dropStandby();
    void onSinkState();
    // When the sink has failed: stops, says once that the output is unavailable, answers true.
    bool dropFailedSink();
    void releaseSink();
    void reportUnavailable(const QString& reason);

    QHash<QString, std::shared_ptr<const wav_pcm::PcmSound>> m_preloaded;
    std::optional<Standby> m_standby;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_buffer = nullptr;  // the sink's input while it plays; owned by the sink
    QTimer* m_refill;
    // Ends the sound once it has been written and its length has played, should the sink never
    // say it went idle: a reused sink that was idle before its first write stays idle to Qt.
    QTimer* m_end;
    QString m_path;
    std::shared_ptr<const wav_pcm::PcmSound> m_sound;
    qint64 m_position = 0;  // bytes of m_sound written so far
    bool m_taken = false;
    std::atomic<bool> m_playing = false;
    bool m_unavailableReported = false;
};

}  // namespace varnek
