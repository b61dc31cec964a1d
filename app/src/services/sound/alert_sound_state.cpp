/*
 * Makes updated copies of an event's sound state, and remembers a bounded number of texts in a
 * queue for their age and a set for lookup, which must change together.
 */
#include "services/sound/alert_sound_state.h"

namespace varnek {

EewSoundState EewSoundState::copyWith(qint64 changedMs, const Changes& changes) const {
    EewSoundState next = *this;
    next.reportNum = changes.reportNum.value_or(reportNum);
    next.warned = changes.warned.value_or(warned);
    // The change is an optional within an optional: left unset it keeps the old count, while a set
    // but empty inner value replaces the count with none.
    next.alertRegionCount = changes.alertRegionCount.value_or(alertRegionCount);
    next.cancelled = changes.cancelled.value_or(cancelled);
    next.changedMonotonicMs = changedMs;
    return next;
}

bool BoundedSeen::add(const QString& text) {
    if (m_held.contains(text)) {
        return false;
    }
    m_order.push_back(text);
    m_held.insert(text);
    // With a capacity of 2, adding a third text drops the first, which then counts as new again.
    while (m_order.size() > m_capacity) {
        m_held.remove(m_order.front());
        m_order.pop_front();
    }
    return true;
}

}  // namespace varnek
