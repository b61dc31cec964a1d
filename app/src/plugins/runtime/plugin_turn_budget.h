#pragma once

#include <QtGlobal>

#include "clock/clock.h"

namespace varnek {

// What one turn of the UI loop spends on one plugin's stream: a few entries, a bounded amount of
// text and about two milliseconds, whichever runs out first; the first entry is always taken.
// What a flooding plugin costs the loop's timers is one turn of this at most, whatever each of
// its entries costs to handle.
class PluginTurnBudget {
public:
    static constexpr int kEntries = 32;
    static constexpr qint64 kText = 1024 * 1024;
    static constexpr qint64 kTimeUs = 2000;

    explicit PluginTurnBudget(const Clock& clock)
        : m_clock(clock), m_startUs(clock.monotonicUs()) {}

    bool spent() const {
        return m_entries >= kEntries || m_text >= kText ||
               (m_entries > 0 && m_clock.monotonicUs() - m_startUs >= kTimeUs);
    }
    void spend(qint64 text) {
        ++m_entries;
        m_text += text;
    }

private:
    const Clock& m_clock;
    qint64 m_startUs;
    int m_entries = 0;
    qint64 m_text = 0;
};

}  // namespace varnek
