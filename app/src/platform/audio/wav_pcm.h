#pragma once

#include <QAudioFormat>
#include <QByteArray>

#include <optional>

namespace varnek::wav_pcm {

// The playable content of a PCM WAV file.
struct PcmSound {
    QAudioFormat format;
    QByteArray samples;
};

// Reads an uncompressed PCM WAV (8, 16 or 32-bit integer, or 32-bit float
// samples) whole from memory. Chunk sizes are walked with 64-bit offsets and
// a data chunk that claims more than the file holds is cut to what is there.
std::optional<PcmSound> decode(const QByteArray& file);

}  // namespace varnek::wav_pcm
