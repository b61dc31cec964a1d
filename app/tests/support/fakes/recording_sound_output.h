#pragma once

#include <QStringList>

#include <vector>

#include "platform/audio/sound_output.h"

namespace varnek::testing {

// Our sound output as the player sees it, recording every call. A started
// sound plays until finish() or stop(); a start while it plays is refused
// unless stopFirst, as the real output does.
class RecordingSoundOutput final : public SoundOutput {
public:
    struct Start {
        QString path;
        bool stopFirst = false;
        StartResult result = StartResult::accepted;
    };

    void preload(const QString& path) override { preloaded.append(path); }
    StartResult start(const QString& path, bool stopFirst) override {
        StartResult result = StartResult::accepted;
        if (!available) {
            result = StartResult::unavailable;
        } else if (playing && !stopFirst) {
            result = StartResult::busy;
        }
        starts.push_back({path, stopFirst, result});
        if (result == StartResult::accepted) {
            playing = true;
            Q_EMIT started(path);
        }
        return result;
    }
    void stop() override { playing = false; }
    bool isPlaying() const override { return playing; }

    void finish() { playing = false; }
    // File names of the starts, in order.
    QStringList startedNames() const;

    QStringList preloaded;
    std::vector<Start> starts;
    bool playing = false;
    bool available = true;
};

}  // namespace varnek::testing
