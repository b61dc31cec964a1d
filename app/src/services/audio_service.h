#pragma once

#include <QAudioDevice>

namespace varnek {

// The program's one sound player. It opens the sound output when made; without
// an output device it stays silent.
class AudioService {
public:
    AudioService();

    bool hasOutput() const { return !m_output.isNull(); }

private:
    QAudioDevice m_output;
};

}  // namespace varnek
