#pragma once

#include <QHash>

#include <memory>
#include <optional>

#include "platform/sound_output.h"
#include "platform/wav_pcm.h"

class QAudioSink;
class QIODevice;
class QTimer;

namespace varnek {

// The sound output over Qt Multimedia: WAV files decoded into memory (the
// preloaded ones once) and written into an audio sink on the default output
// device, which is looked up at every sound, so a device that appears later is
// used from the next one. Without a device everything stays silent.
class QtSoundOutput final : public SoundOutput {
    Q_OBJECT
public:
    explicit QtSoundOutput(QObject* parent = nullptr);
    ~QtSoundOutput() override;

    void preload(const QString& path) override;
    StartResult start(const QString& path, bool stopFirst) override;
    void stop() override;
    bool isPlaying() const override { return m_playing; }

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

    std::shared_ptr<const wav_pcm::PcmSound> load(const QString& path) const;
    // Writes what the sink's buffer takes now; the first write starts the sound.
    void refill();
    StartResult prepareSink(const QString& path, const QAudioFormat& format);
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
    QString m_path;
    std::shared_ptr<const wav_pcm::PcmSound> m_sound;
    qint64 m_position = 0;  // bytes of m_sound written so far
    bool m_taken = false;
    quint64 m_generation = 0;  // changes with every start and stop
    bool m_playing = false;
    bool m_unavailableReported = false;
};

}  // namespace varnek
