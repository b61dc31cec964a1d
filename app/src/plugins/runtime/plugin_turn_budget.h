#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

namespace varnek {

// What one turn of the UI loop spends on one plugin's stream: a few entries, a bounded amount of
// text and about two milliseconds, whichever runs out first; the first entry is always taken.
// What a flooding plugin costs the loop's timers is one turn of this at most, whatever each of
// its entries costs to handle. The milliseconds are the machine's, never the application's
// clock: they bound work done, and a clock that stands still while the work runs (a test's) would
// let every turn take all its entries however slowly each is handled.
class PluginTurnBudget {
public:
    static constexpr int kEntries = 32;
    static constexpr qint64 kText = 1024 * 1024;
    static constexpr qint64 kTimeNs = 2'000'000;

    PluginTurnBudget() { m_elapsed.start(); }

    bool spent() const {
        return m_entries >= kEntries || m_text >= kText ||
               (m_entries > 0 && m_elapsed.nsecsElapsed() >= kTimeNs);
    }
    void spend(qint64 text) {
        ++m_entries;
        m_text += text;
    }

private:
    QElapsedTimer m_elapsed;
    int m_entries = 0;
    qint64 m_text = 0;
};

}  // namespace varnek
