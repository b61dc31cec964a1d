#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

#include "thread_samples.h"

namespace varnek::bench {

// A timer of the UI loop beating at a fixed period while a benchmark runs, and how late each
// beat came: what the work on the loop cost the timers beside it. Beside it, the most time the
// UI thread worked between two beats: the lateness without what a loaded machine kept the thread
// off a core. Beats of all runs add up.
class HeartbeatLateness {
public:
    explicit HeartbeatLateness(int periodMs) : m_periodUs(qint64(periodMs) * 1000) {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(periodMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_latenessUs.push_back(
                std::max<qint64>(0, m_sinceBeat.nsecsElapsed() / 1000 - m_periodUs));
            m_sinceBeat.restart();
            const qint64 work = threadCpuUs();
            m_mostWorkUs = std::max(m_mostWorkUs, work - std::exchange(m_workAtBeatUs, work));
        });
    }

    void start() {
        m_sinceBeat.start();
        m_workAtBeatUs = threadCpuUs();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }

    double beats() const { return double(m_latenessUs.size()); }
    // The lateness that this share of the beats kept within, in ms.
    double percentileMs(double share) const {
        return double(percentileOf(m_latenessUs, share)) / 1000;
    }
    double mostWorkBetweenBeatsMs() const { return double(m_mostWorkUs) / 1000; }
    double beatsLateByAtLeastMs(qint64 ms) const {
        return double(std::count_if(m_latenessUs.begin(), m_latenessUs.end(),
                                    [ms](qint64 us) { return us >= ms * 1000; }));
    }

private:
    static qint64 threadCpuUs() { return threadCpuNs() / 1000; }

    qint64 m_periodUs;
    QTimer m_timer;
    QElapsedTimer m_sinceBeat;
    std::vector<qint64> m_latenessUs;
    qint64 m_workAtBeatUs = 0;
    qint64 m_mostWorkUs = 0;
};

}  // namespace varnek::bench
