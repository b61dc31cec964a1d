#include "plugin_runtime/loop_heartbeat.h"

#include <algorithm>

#include "plugins/plugin_runtime.h"

namespace varnek::testing {

namespace {

constexpr int kBeatMs = 16;

}  // namespace

LoopHeartbeat::LoopHeartbeat(PluginRuntime& runtime) {
    connect(&runtime, &PluginRuntime::changes, this, [this] { ++m_reportsThisTurn; });
    m_beat.setTimerType(Qt::PreciseTimer);
    connect(&m_beat, &QTimer::timeout, this, &LoopHeartbeat::beat);
    m_beat.start(kBeatMs);
    m_sinceBeat.start();
    QMetaObject::invokeMethod(this, &LoopHeartbeat::turn, Qt::QueuedConnection);
}

void LoopHeartbeat::turn() {
    m_mostReports = std::max(m_mostReports, std::exchange(m_reportsThisTurn, 0));
    QMetaObject::invokeMethod(this, &LoopHeartbeat::turn, Qt::QueuedConnection);
}

void LoopHeartbeat::beat() {
    m_latestBeatMs = std::max(m_latestBeatMs, m_sinceBeat.restart() - kBeatMs);
}

}  // namespace varnek::testing
