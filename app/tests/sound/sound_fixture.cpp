/*
 * Writes the sounds before each test and builds the player on first use, over folders inside one
 * temporary root.
 */
#include "sound_fixture.h"

namespace varnek::testing {

SoundFixture::SoundFixture() {
    EXPECT_TRUE(writeShippedSounds(folders().shipped));
}

SoundFolders SoundFixture::folders() const {
    return {m_root.filePath(QStringLiteral("assets/sound")), replacementDir(), cacheDir()};
}

AudioService& SoundFixture::service() {
    if (!m_service) {
        auto recording = std::make_unique<RecordingSoundOutput>();
        // Taken before the move gives the recorder away; the player owns it, so this pointer is
        // valid only while the player lives.
        output = recording.get();
        m_service = std::make_unique<AudioService>(clock, std::move(recording), folders());
    }
    return *m_service;
}

}  // namespace varnek::testing
