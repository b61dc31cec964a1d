#pragma once

#include "clock/clock.h"

namespace varnek {

// The system clock's timers and monotonic time with the wall clock set to a
// scenario's instant: still, so a snapshot is the same every run, or running
// on from the instant for a window that is watched.
class SnapshotClock final : public Clock {
public:
    SnapshotClock(qint64 instantMs, bool running);

    qint64 nowMs() const override;
    qint64 monotonicMs() const override { return Clock::system().monotonicMs(); }
    qint64 monotonicUs() const override { return Clock::system().monotonicUs(); }
    std::unique_ptr<ClockTimer> createTimer() override { return Clock::system().createTimer(); }

private:
    qint64 m_instantMs;
    qint64 m_startMonotonicMs;
    bool m_running;
};

}  // namespace varnek
