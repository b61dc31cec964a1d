#pragma once

#include <QHash>

#include <memory>

#include "platform/sound_output.h"
#include "platform/wav_pcm.h"

class QAudioSink;

namespace varnek {

class PcmSource;

// The sound output over Qt Multimedia: WAV files decoded into memory (the
// preloaded ones once) and pulled by an audio sink on the default output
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
    std::shared_ptr<const wav_pcm::PcmSound> load(const QString& path) const;
    StartResult prepareSink(const QString& path, const QAudioFormat& format);
    void onSinkState();
    void releaseSink();
    void reportUnavailable(const QString& reason);

    QHash<QString, std::shared_ptr<const wav_pcm::PcmSound>> m_preloaded;
    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<PcmSource> m_source;
    bool m_playing = false;
    bool m_unavailableReported = false;
};

}  // namespace varnek
