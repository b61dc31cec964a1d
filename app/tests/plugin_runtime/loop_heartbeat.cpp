/*
 * Measures how a running plugin runtime loads the event loop, keeping only the worst value of each
 * figure. The runtime's reports raise a counter that a zero timer closes once a turn, while a
 * slower precise timer records lateness and CPU time.
 */
#include "plugin_runtime/loop_heartbeat.h"

#include <time.h>

#include <algorithm>

#include "plugins/plugin_runtime.h"

namespace varnek::testing {

namespace {

constexpr int kBeatMs = 16;

// Counts the calling thread's time only, so two readings can be subtracted only if the same thread
// took both.
qint64 threadCpuUs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000 + now.tv_nsec / 1'000;
}

}  // namespace

LoopHeartbeat::LoopHeartbeat(PluginRuntime& runtime) {
    connect(&runtime, &PluginRuntime::changes, this, [this] { ++m_reportsThisTurn; });
    m_beat.setTimerType(Qt::PreciseTimer);
    connect(&m_beat, &QTimer::timeout, this, &LoopHeartbeat::beat);
    m_beat.start(kBeatMs);
    m_sinceBeat.start();
    m_workAtBeatUs = threadCpuUs();
    connect(&m_turn, &QTimer::timeout, this, &LoopHeartbeat::turn);
    m_turn.start(0);
}

void LoopHeartbeat::turn() {
    m_mostReports = std::max(m_mostReports, std::exchange(m_reportsThisTurn, 0));
}

void LoopHeartbeat::beat() {
    // A beat after 21 ms is 5 ms late. An early one gives a negative value, which cannot lower a
    // maximum that starts at 0.
    m_latestBeatMs = std::max(m_latestBeatMs, m_sinceBeat.restart() - kBeatMs);
    const qint64 work = threadCpuUs();
    m_mostWorkUs = std::max(m_mostWorkUs, work - std::exchange(m_workAtBeatUs, work));
}

}  // namespace varnek::testing
