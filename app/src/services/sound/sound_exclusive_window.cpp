/*
 * Holds a time window as a start and a duration. active and remainingMs work from the clock, so
 * their answers do not depend on when the timer fires; the timer only clears a window that nobody
 * asks about.
 */
#include "services/sound/sound_exclusive_window.h"

#include <algorithm>

#include "clock/clock.h"

namespace varnek {

SoundExclusiveWindow::SoundExclusiveWindow(Clock& clock) : m_clock(clock) {}

SoundExclusiveWindow::~SoundExclusiveWindow() = default;

void SoundExclusiveWindow::start(qint64 durationMs) {
    m_timer.reset();
    if (durationMs <= 0) {
        reset();
        return;
    }
    m_durationMs = durationMs;
    m_startMonotonicMs = m_clock.monotonicMs();
    m_timer = m_clock.createTimer();
    m_timer->setSingleShot(true);
    // The timer is also the context of the connection, so replacing it drops the old callback,
    // which cannot close a newer window.
    QObject::connect(m_timer.get(), &ClockTimer::timeout, m_timer.get(), [this] {
        // Deleting the timer inside its own signal is unsafe; let it go later.
        m_timer.release()->deleteLater();
        // m_timer is already empty here, so reset only clears the times.
        reset();
    });
    m_timer->start(durationMs);
}

bool SoundExclusiveWindow::active() {
    if (m_startMonotonicMs && m_clock.monotonicMs() - *m_startMonotonicMs < m_durationMs) {
        return true;
    }
    reset();
    return false;
}

qint64 SoundExclusiveWindow::remainingMs() const {
    if (!m_startMonotonicMs) {
        return 0;
    }
    return std::max<qint64>(0, m_durationMs - (m_clock.monotonicMs() - *m_startMonotonicMs));
}

void SoundExclusiveWindow::reset() {
    m_timer.reset();
    m_startMonotonicMs.reset();
    m_durationMs = 0;
}

}  // namespace varnek
