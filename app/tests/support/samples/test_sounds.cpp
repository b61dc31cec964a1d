/*
 * Makes silent alert sounds on disk for tests: each is built in memory as zero samples, encoded as
 * WAV and written over whatever the path held.
 */
#include "support/samples/test_sounds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

#include "services/eas/eas_signal.h"
#include "services/sound/sound_id.h"

namespace varnek::testing {

bool writeWav(const QString& path, double seconds) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const auto samples = static_cast<std::size_t>(seconds * eas_signal::kSampleRate);
    const QByteArray wav = eas_signal::encodeWav16(std::vector<double>(samples, 0.0));
    return file.write(wav) == wav.size();
}

bool writeShippedSounds(const QString& folder) {
    bool written = true;
    for (const SoundId sound : sound_id::kAll) {
        // Calling writeWav before testing written keeps the loop going after a failure, so one bad
        // file still leaves the others in place.
        written = writeWav(QDir(folder).filePath(sound_id::fileName(sound)),
                           sound == SoundId::eewAlert ? 2.0 : 1.0) &&
                  written;
    }
    return written;
}

}  // namespace varnek::testing
