#pragma once

#include <QString>

namespace varnek::testing {

// Writes a silent 16-bit mono 44.1 kHz WAV of the given length; false when it cannot.
[[nodiscard]] bool writeWav(const QString& path, double seconds);

// Writes every shipped alert sound into folder: 1 s each, the early-warning alert 2 s.
[[nodiscard]] bool writeShippedSounds(const QString& folder);

}  // namespace varnek::testing
