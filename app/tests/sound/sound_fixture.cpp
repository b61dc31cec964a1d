#include "sound_fixture.h"

#include <QFile>

#include "services/eas_signal.h"

namespace varnek::testing {

void writeWav(const QString& path, double seconds) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const auto samples = static_cast<std::size_t>(seconds * eas_signal::kSampleRate);
    file.write(eas_signal::encodeWav16(std::vector<double>(samples, 0.0)));
}

SoundFixture::SoundFixture() {
    for (const SoundId sound : sound_id::kAll) {
        writeWav(QDir(folders().shipped).filePath(sound_id::fileName(sound)),
                 sound == SoundId::eewAlert ? 2.0 : 1.0);
    }
}

SoundFolders SoundFixture::folders() const {
    return {m_root.filePath(QStringLiteral("assets/sound")), replacementDir(), cacheDir()};
}

AudioService& SoundFixture::service() {
    if (!m_service) {
        auto recording = std::make_unique<RecordingSoundOutput>();
        output = recording.get();
        m_service = std::make_unique<AudioService>(clock, std::move(recording), folders());
    }
    return *m_service;
}

}  // namespace varnek::testing
