/*
 * Remembers one priority and its end time; active clears them once expired, and priority and
 * allows go through it, so neither sees a stale entry.
 */
#include "services/sound/sound_play_guard.h"

#include <algorithm>

#include "clock/clock.h"

namespace varnek {

// Replaces the current entry even if that ranks higher; the comparison is left to allows.
void SoundPlayGuard::occupy(int priority, qint64 durationMs) {
    m_priority = priority;
    m_endMonotonicMs = m_clock.monotonicMs() + durationMs;
}

bool SoundPlayGuard::active() {
    if (m_endMonotonicMs && m_clock.monotonicMs() < *m_endMonotonicMs) {
        return true;
    }
    clear();
    return false;
}

int SoundPlayGuard::priority() {
    return active() ? m_priority : 0;
}

bool SoundPlayGuard::allows(int p) {
    return !(active() && m_priority >= p);
}

qint64 SoundPlayGuard::remainingMs() const {
    if (!m_endMonotonicMs) {
        return 0;
    }
    return std::max<qint64>(0, *m_endMonotonicMs - m_clock.monotonicMs());
}

void SoundPlayGuard::clear() {
    m_priority = 0;
    m_endMonotonicMs.reset();
}

}  // namespace varnek
