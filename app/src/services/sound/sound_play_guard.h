#pragma once

#include <QtGlobal>

#include <optional>

namespace varnek {

class Clock;

// The sound that is playing and until when, on the monotonic clock so that a
// wall-clock step can neither silence nor prolong it.
class SoundPlayGuard {
public:
    explicit SoundPlayGuard(const Clock& clock) : m_clock(clock) {}

    void occupy(int priority, qint64 durationMs);
    // Clears a guard whose end has passed.
    bool active();
    // The recorded priority while active, else 0.
    int priority();
    // False exactly when active with a priority of at least p.
    bool allows(int p);
    // Left until the end, 0 when none; does not clear.
    qint64 remainingMs() const;
    void clear();

private:
    const Clock& m_clock;
    int m_priority = 0;
    std::optional<qint64> m_endMonotonicMs;
};

}  // namespace varnek
