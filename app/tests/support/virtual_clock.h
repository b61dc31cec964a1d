#pragma once

#include <QPointer>

#include <optional>
#include <vector>

#include "clock/clock.h"

namespace varnek::testing {

// A clock that only moves when a test advances it. Timers fire in due order,
// each at its own instant, so chains of retries run exactly as they would live.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(qint64 startMs = 1'700'000'000'000) : m_nowMs(startMs) {}

    qint64 nowMs() const override;
    qint64 monotonicMs() const override { return m_monotonicMs; }
    std::unique_ptr<ClockTimer> createTimer() override;

    // Moves both clocks forward by ms, firing every timer that falls due on the way.
    void advance(qint64 ms);
    // Jumps the wall clock only, as a user or NTP would; monotonic time stays.
    void setWallMs(qint64 ms);
    // From here on the wall clock also runs on with the system's, as the clock of
    // a real server beside the test does, so what that server dates stays within
    // the test's tolerance however long the machine takes; advance() and
    // setWallMs() move it as before. Timers and monotonic time stay virtual.
    void letWallRunWithSystem();
    // How long until the next armed timer falls due; none while no timer is armed. A test
    // that stops just short of a deadline proves with it that nothing else is due before.
    std::optional<qint64> msToNextTimer() const;
    // How long until each armed timer falls due, soonest first.
    std::vector<qint64> msToArmedTimers() const;

private:
    friend class VirtualTimer;
    qint64 m_nowMs;
    // The system's wall time when m_nowMs was last set, while the wall runs with it.
    std::optional<qint64> m_systemMsAtWall;
    qint64 m_monotonicMs = 0;
    std::vector<QPointer<ClockTimer>> m_timers;
};

}  // namespace varnek::testing
