/*
 * Keeps simulated time and fires timers from it. Callers own the timers that createTimer()
 * returns, while the clock keeps weak pointers to find the next one due. advance() moves time from
 * one due instant to the next, firing as it goes. Due times are monotonic, so a wall clock jump
 * does not shift them.
 */
#include "support/virtual_clock.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>

namespace varnek::testing {

// Holds its due time as an absolute monotonic instant; an empty one means stopped. It reads the
// clock by reference, so the clock must be alive whenever start() is called.
class VirtualTimer final : public ClockTimer {
public:
    explicit VirtualTimer(VirtualClock& clock) : m_clock(clock) {}

    void start(qint64 intervalMs) override {
        m_interval = std::max<qint64>(intervalMs, 0);
        m_dueMonotonic = m_clock.m_monotonicMs + m_interval;
    }
    void stop() override { m_dueMonotonic.reset(); }
    bool isActive() const override { return m_dueMonotonic.has_value(); }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }

    std::optional<qint64> due() const { return m_dueMonotonic; }

    void fire() {
        // The next due time is settled before the signal, so a slot calling start() or stop() has
        // the last word.
        if (m_singleShot) {
            m_dueMonotonic.reset();
        } else {
            // A zero interval would fire forever within one instant; step at least 1 ms.
            *m_dueMonotonic += std::max<qint64>(m_interval, 1);
        }
        Q_EMIT timeout();
    }

private:
    VirtualClock& m_clock;
    qint64 m_interval = 0;
    bool m_singleShot = false;
    std::optional<qint64> m_dueMonotonic;
};

qint64 VirtualClock::nowMs() const {
    // With m_nowMs at 1000, set when the system read 5000, a system time of 5040 gives 1040.
    return m_systemMsAtWall ? m_nowMs + Clock::system().nowMs() - *m_systemMsAtWall : m_nowMs;
}

void VirtualClock::setWallMs(qint64 ms) {
    m_nowMs = ms;
    // Without a new anchor, the time run since the old one would be added to ms.
    if (m_systemMsAtWall) {
        m_systemMsAtWall = Clock::system().nowMs();
    }
}

void VirtualClock::letWallRunWithSystem() {
    // Folds in the time already run before the anchor moves, so a second call loses nothing.
    m_nowMs = nowMs();
    m_systemMsAtWall = Clock::system().nowMs();
}

std::unique_ptr<ClockTimer> VirtualClock::createTimer() {
    auto timer = std::make_unique<VirtualTimer>(*this);
    m_timers.emplace_back(timer.get());
    return timer;
}

std::optional<qint64> VirtualClock::msToNextTimer() const {
    const std::vector<qint64> armed = msToArmedTimers();
    return armed.empty() ? std::nullopt : std::optional(armed.front());
}

std::vector<qint64> VirtualClock::msToArmedTimers() const {
    std::vector<qint64> armed;
    for (const auto& timer : m_timers) {
        const auto* virtualTimer = static_cast<const VirtualTimer*>(timer.data());
        if (virtualTimer != nullptr && virtualTimer->due()) {
            armed.push_back(*virtualTimer->due() - m_monotonicMs);
        }
    }
    std::sort(armed.begin(), armed.end());
    return armed;
}

void VirtualClock::advance(qint64 ms) {
    const qint64 target = m_monotonicMs + ms;
    while (true) {
        // Repeated each round because a slot may destroy timers, and the loop below uses the
        // pointers without a null check.
        std::erase_if(m_timers, [](const QPointer<ClockTimer>& timer) { return timer.isNull(); });
        VirtualTimer* next = nullptr;
        for (const auto& timer : m_timers) {
            auto* candidate = static_cast<VirtualTimer*>(timer.data());
            // The strict comparison lets the timer created first win a tie. Timers started by a
            // slot join in if due by the target.
            if (candidate->due() && *candidate->due() <= target &&
                (next == nullptr || *candidate->due() < *next->due())) {
                next = candidate;
            }
        }
        if (next == nullptr) {
            break;
        }
        const qint64 step = *next->due() - m_monotonicMs;
        // Time stands at the due instant before the timer fires, so slots read and restart from
        // it. With a periodic 100 ms timer, advance(250) fires at 100 and 200 and leaves 50 for
        // after the loop.
        m_monotonicMs += step;
        m_nowMs += step;
        next->fire();
        // Coroutines resumed by the timeout continue on posted events.
        QCoreApplication::processEvents();
    }
    m_nowMs += target - m_monotonicMs;
    m_monotonicMs = target;
    QCoreApplication::processEvents();
}

}  // namespace varnek::testing
