#pragma once

#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

#include "thread_samples.h"

namespace varnek::bench {

// The UI thread's CPU time in each turn of its loop that made progress while a benchmark runs.
// Turns are counted by a zero timer, which the loop fires once a turn together with its other
// timers; what the thread spent between two firings is one turn's work, kept when the progress
// counted (lines taken, say) moved meanwhile. Turns of all runs add up.
class LoopTurnCost {
public:
    LoopTurnCost() {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = threadCpuNs();
            const qint64 work = now - std::exchange(m_atTurnNs, now);
            const qint64 progress = m_progress();
            if (std::exchange(m_atTurnProgress, progress) != progress) {
                m_turnNs.push_back(work);
            }
        });
    }

    void start(std::function<qint64()> progress) {
        m_progress = std::move(progress);
        m_atTurnProgress = m_progress();
        m_atTurnNs = threadCpuNs();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }

    double turns() const { return double(m_turnNs.size()); }
    // The CPU time that this share of the turns kept within, in ms.
    double percentileMs(double share) const { return double(percentileOf(m_turnNs, share)) / 1e6; }

private:
    QTimer m_timer;
    std::function<qint64()> m_progress;
    std::vector<qint64> m_turnNs;
    qint64 m_atTurnNs = 0;
    qint64 m_atTurnProgress = 0;
};

}  // namespace varnek::bench
