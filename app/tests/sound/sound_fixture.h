#pragma once

#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

#include "services/sound/audio_service.h"
#include "support/fakes/recording_sound_output.h"
#include "support/samples/test_sounds.h"
#include "support/virtual_clock.h"

namespace varnek::testing {

// Runs the event loop until the task completes and answers its result.
template <typename T>
T await(QCoro::Task<T> task) {
    return QCoro::waitFor(task);
}

// A player on a virtual clock with a recording output, over shipped sounds of
// known lengths in a temporary folder: 1 s each, the early-warning alert 2 s.
class SoundFixture : public ::testing::Test {
protected:
    SoundFixture();

    AudioService& service();
    SoundFolders folders() const;
    QString cacheDir() const { return m_root.filePath(QStringLiteral("cache")); }
    QString replacementDir() const { return m_root.filePath(QStringLiteral("data/sound")); }

    VirtualClock clock;
    RecordingSoundOutput* output = nullptr;

private:
    QTemporaryDir m_root;
    std::unique_ptr<AudioService> m_service;
};

}  // namespace varnek::testing
