/*
 * Writes silent 16-bit WAV files, one for each sound in sound_id::kAll, to stand where the shipped
 * sounds would.
 */
#include "support/test_sounds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

#include <gtest/gtest.h>

#include "services/eas_signal.h"
#include "services/sound/sound_id.h"

namespace varnek::testing {

void writeWav(const QString& path, double seconds) {
    // Opening a file does not create its folder, so that comes first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // On failure this leaves only writeWav(); writeShippedSounds() goes on with the next sound.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const auto samples = static_cast<std::size_t>(seconds * eas_signal::kSampleRate);
    file.write(eas_signal::encodeWav16(std::vector<double>(samples, 0.0)));
}

void writeShippedSounds(const QString& folder) {
    for (const SoundId sound : sound_id::kAll) {
        writeWav(QDir(folder).filePath(sound_id::fileName(sound)),
                 sound == SoundId::eewAlert ? 2.0 : 1.0);
    }
}

}  // namespace varnek::testing
