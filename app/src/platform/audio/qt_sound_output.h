#pragma once

#include <memory>

#include "platform/audio/sound_output.h"

class QThread;

namespace varnek {

class SinkPlayer;

// The sound output over Qt Multimedia: WAV files decoded into memory (the
// preloaded ones once) and written into an audio sink on the default output
// device, which is looked up at every sound, so a device that appears later is
// used from the next one. Without a device everything stays silent. Reading,
// decoding and feeding the sinks happen on a thread of the output's own: a
// warning's UI thread never waits for a sound, and a busy UI thread cannot cut one up.
class QtSoundOutput final : public SoundOutput {
    Q_OBJECT
public:
    explicit QtSoundOutput(QObject* parent = nullptr);
    ~QtSoundOutput() override;

    void preload(const QString& path) override;
    void start(const QString& path, bool stopFirst) override;
    void stop() override;
    bool isPlaying() const override;

private:
    std::unique_ptr<QThread> m_thread;
    SinkPlayer* m_player;  // lives on m_thread
};

}  // namespace varnek
