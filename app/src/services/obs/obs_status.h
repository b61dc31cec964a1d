#pragma once

#include <QString>

#include <optional>

namespace varnek {

// What the OBS recorder is doing.
enum class ObsPhase { disabled, connecting, offline, ready, recording, finishing, merging };

// The last noteworthy outcome, shown beside the phase.
enum class ObsNote {
    none,
    authFailed,
    unreachable,
    connectionLost,
    alreadyRecording,
    noReplayBuffer,
    startFailed,
    stopFailed,
    saved,
    savedParts,
    merged,
    mergeFailed,
};

// The recorder's observable state.
struct ObsStatus {
    struct Changes {
        std::optional<QString> detail{};
        std::optional<QString> lastOutput{};
        std::optional<ObsNote> note{};
        std::optional<ObsPhase> phase{};
        // An outer empty optional keeps the value; an inner one clears it.
        std::optional<std::optional<int>> replaySeconds{};
    };

    ObsPhase phase = ObsPhase::disabled;
    ObsNote note = ObsNote::none;
    QString detail;                    // an error message or the file paths of the note
    QString lastOutput;                // the last finished recording file; empty when none
    std::optional<int> replaySeconds;  // OBS's replay buffer length

    ObsStatus copyWith(const Changes& changes) const;

    bool operator==(const ObsStatus&) const = default;
};

}  // namespace varnek
