#pragma once

#include <QString>

#include <optional>

namespace varnek::wav_length {

// The playing time of a WAV file read from its header: the data chunk's length
// over the byte rate. Nothing when the file is short, not RIFF/WAVE, has no
// data chunk or byte rate, or its chunk sizes lead nowhere; never throws.
std::optional<double> wavSeconds(const QString& path);

}  // namespace varnek::wav_length
