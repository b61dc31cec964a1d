#pragma once

#include <QHash>

#include <memory>

#include "platform/audio/sound_output.h"
#include "platform/audio/wav_pcm.h"

class QThread;

namespace varnek {

class SinkPlayer;

// The sound output over Qt Multimedia: WAV files decoded into memory (the
// preloaded ones once) and written into an audio sink on the default output
// device, which is looked up at every sound, so a device that appears later is
// used from the next one. Without a device everything stays silent. The sinks
// are fed on a thread of the output's own: a busy UI thread cannot cut a sound up.
class QtSoundOutput final : public SoundOutput {
    Q_OBJECT
public:
    explicit QtSoundOutput(QObject* parent = nullptr);
    ~QtSoundOutput() override;

    void preload(const QString& path) override;
    // Returns once the sound thread has set the sound off; started() has been emitted by then
    // when the audio server took the first samples at once.
    StartResult start(const QString& path, bool stopFirst) override;
    void stop() override;
    bool isPlaying() const override;

private:
    std::shared_ptr<const wav_pcm::PcmSound> load(const QString& path) const;

    QHash<QString, std::shared_ptr<const wav_pcm::PcmSound>> m_preloaded;
    std::unique_ptr<QThread> m_thread;
    SinkPlayer* m_player;  // lives on m_thread
};

}  // namespace varnek
