#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <QSet>
#include <deque>
#include <optional>

#include "models/tsunami_alert.h"
#include "services/sound/sound_id.h"

namespace varnek {

// What has been sounded for one early-warning event; replaced, never changed.
struct EewSoundState {
    struct Changes {
        std::optional<qint64> reportNum{};
        std::optional<bool> warned{};
        std::optional<std::optional<qint64>> alertRegionCount{};
        std::optional<bool> cancelled{};
    };

    qint64 reportNum = 0;                      // highest report number sounded or seen
    bool warned = false;                       // an alert-level sound has played
    std::optional<qint64> alertRegionCount{};  // warning regions at the last alert sound
    bool cancelled = false;                    // the cancellation sound has played
    qint64 changedMonotonicMs = 0;             // set on every update, sound or not

    EewSoundState copyWith(qint64 changedMs, const Changes& changes) const;
    EewSoundState copyWith(qint64 changedMs) const { return copyWith(changedMs, Changes{}); }
};

// An insertion-ordered set of texts that forgets its oldest beyond its capacity.
class BoundedSeen {
public:
    explicit BoundedSeen(std::size_t capacity = 256) : m_capacity(capacity) {}

    // False when text is already held; otherwise remembers it and answers true.
    bool add(const QString& text);

private:
    std::size_t m_capacity;
    std::deque<QString> m_order;
    QSet<QString> m_held;
};

// The tiers that sounded in one station update; -1 when that kind played nothing.
struct StationSoundResult {
    int shindoTier = -1;
    int pgaTier = -1;

    friend bool operator==(const StationSoundResult&, const StationSoundResult&) = default;
};

// The tsunami sound played and the alert it belongs to (none for the all-clear).
struct TsunamiSoundResult {
    SoundId sound = SoundId::tsunamiClear;
    std::optional<TsunamiAlert> alert{};
};

// New warning alerts of a list, and whether every warning of the previous list has gone.
struct TsunamiDiff {
    QList<TsunamiAlert> added{};
    bool allGone = false;
};

}  // namespace varnek
