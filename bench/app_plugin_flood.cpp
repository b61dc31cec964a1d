// A plugin program that writes plugin messages as fast as it can (coreutils' yes, one patch a
// line) through the plugin runtime, from its start until the runtime stops it as a flood: how
// many lines it delivers a second, how long it takes to be stopped, and how late a 16 ms
// heartbeat of the UI loop comes meanwhile. Target: the heartbeat never 100 ms late.
#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "clock/clock.h"
#include "plugins/runtime/local_plugin_runtime.h"
#include "support/heartbeat_lateness.h"
#include "support/plugin_runtime_bench.h"

namespace {

using namespace varnek;

constexpr int kBeatMs = 16;
// Late beats are counted from this much on.
constexpr qint64 kLateMs = 100;
// A runtime that never stops the flood ends the run here.
constexpr qint64 kCeilingMs = 60'000;

void writeFloodPlugin(const QString& root) {
    QDir().mkpath(root + QStringLiteral("/flood"));
    QFile manifest(root + QStringLiteral("/flood/plugin.json"));
    manifest.open(QIODevice::WriteOnly);
    manifest.write(
        R"({"schema": 1, "id": "flood", "name": "Flood", "version": "1",)"
        R"( "capabilities": ["events", "metrics"], "permissions": {"process": true},)"
        R"( "transport": {"type": "process", "command": "yes", "args":)"
        R"( ["{\"type\": \"patch\", \"metrics\": [{\"id\": \"m1\", \"value\": 1}],)"
        R"( \"events\": [{\"id\": \"e1\", \"title\": \"能登半島沖\", \"magnitude\": 5.1}]}"]}})");
}

void BM_FloodingProgramThroughTheRuntime(benchmark::State& state) {
    bench::pluginBenchApplication();
    double delivered = 0;
    double seconds = 0;
    bench::HeartbeatLateness heartbeat(kBeatMs);
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("plugins"));
        writeFloodPlugin(root);
        LocalPluginRuntime runtime([root] { return root; }, Clock::system(),
                                   QSslConfiguration::defaultConfiguration());
        QCoro::waitFor(runtime.start());
        QCoro::waitFor(runtime.grantConsent(QStringLiteral("flood")));
        int deliveries = 0;
        bench::countDeliveries(runtime, deliveries);
        heartbeat.start();

        QElapsedTimer elapsed;
        elapsed.start();
        QCoro::waitFor(runtime.setEnabled(QStringLiteral("flood"), true));
        while (!runtime.stateOf(QStringLiteral("flood")).lastError.has_value() &&
               elapsed.elapsed() < kCeilingMs) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        seconds += double(elapsed.nsecsElapsed()) / 1e9;
        heartbeat.stop();
        const QString error =
            runtime.stateOf(QStringLiteral("flood")).lastError.value_or(QString());
        if (error != QStringLiteral("插件输出过多，已停止")) {
            state.SkipWithError(qPrintable(QStringLiteral("not stopped as a flood: ") + error));
        }
        delivered += deliveries;
        QCoro::waitFor(runtime.dispose());
    }
    state.counters["delivered_per_s"] = delivered / seconds;
    state.counters["stopped_after_s"] = seconds / double(state.iterations());
    state.counters["beats"] = heartbeat.beats();
    state.counters["beat_late_p50_ms"] = heartbeat.percentileMs(0.5);
    state.counters["beat_late_p99_ms"] = heartbeat.percentileMs(0.99);
    state.counters["beat_late_max_ms"] = heartbeat.percentileMs(1.0);
    state.counters["beats_100ms_late"] = heartbeat.beatsLateByAtLeastMs(kLateMs);
    state.counters["work_between_beats_max_ms"] = heartbeat.mostWorkBetweenBeatsMs();
}
BENCHMARK(BM_FloodingProgramThroughTheRuntime)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
