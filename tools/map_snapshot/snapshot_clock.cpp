/*
 * Computes a wall clock that stands still at one instant or advances from it by elapsed monotonic
 * time.
 */
#include "snapshot_clock.h"

namespace varnek {

SnapshotClock::SnapshotClock(qint64 instantMs, bool running)
    : m_instantMs(instantMs),
      m_startMonotonicMs(Clock::system().monotonicMs()),
      m_running(running) {}

qint64 SnapshotClock::nowMs() const {
    return m_running ? m_instantMs + (monotonicMs() - m_startMonotonicMs) : m_instantMs;
}

}  // namespace varnek
