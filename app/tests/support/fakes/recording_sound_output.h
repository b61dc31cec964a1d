#pragma once

#include <QStringList>

#include <optional>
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
        std::optional<Refusal> refusal;  // none when it started
    };

    void preload(const QString& path) override { preloaded.append(path); }
    void start(const QString& path, bool stopFirst) override {
        std::optional<Refusal> refusal;
        if (!available) {
            refusal = Refusal::unavailable;
        } else if (playing && !stopFirst) {
            refusal = Refusal::busy;
        }
        starts.push_back({path, stopFirst, refusal});
        if (refusal) {
            Q_EMIT refused(path, *refusal);
            return;
        }
        playing = true;
        Q_EMIT started(path);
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
