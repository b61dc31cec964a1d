// A plugin program that writes plugin messages as fast as it can (coreutils' yes, one patch a
// line) through the plugin runtime, from its start until the runtime stops it as a flood: how
// many lines it delivers a second, how long it takes to be stopped, and how late a 16 ms
// heartbeat of the UI loop comes meanwhile. Target: the heartbeat never 100 ms late.
// Beside it, what each line costs the UI thread while the plugin holds few or many items: a
// program writing lines it had ready (cat of a file) through the runtime and the application's
// two readers of it, the snapshot and the catalogue.
// And what long lines cost the UI thread in the program's own reader: lines near and over the
// length limit, which come through the pipe a chunk at a time.
#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "clock/clock.h"
#include "plugins/runtime/local_plugin_runtime.h"
#include "plugins/runtime/plugin_process_source.h"
#include "state/plugin_providers.h"
#include "support/heartbeat_lateness.h"
#include "support/loop_turn_cost.h"
#include "support/plugin_runtime_bench.h"
#include "support/thread_samples.h"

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
        delivered += double(runtime.stateOf(QStringLiteral("flood")).fetchCount);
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

// Lines written in one go: a snapshot of the held events first, then patches replacing them in
// turn, one event a line.
constexpr int kPatchLines = 30'000;

void writeLinesPlugin(const QString& root, int held) {
    QDir().mkpath(root + QStringLiteral("/lines"));
    const QString linesFile = root + QStringLiteral("/lines/lines.ndjson");
    QFile lines(linesFile);
    lines.open(QIODevice::WriteOnly);
    const auto event = [](int id, int report) {
        return QStringLiteral(R"({"id":"e%1","title":"能登半島沖","magnitude":5.%2,)"
                              R"("depth":10,"reportNum":%3})")
            .arg(id)
            .arg(report % 10)
            .arg(report)
            .toUtf8();
    };
    QByteArray first = R"({"type":"snapshot","events":[)";
    for (int id = 0; id < held; ++id) {
        first += (id == 0 ? "" : ",") + event(id, 0);
    }
    lines.write(first + "]}\n");
    for (int line = 0; line < kPatchLines; ++line) {
        lines.write(R"({"type":"patch","events":[)" + event(line % held, line + 1) + "]}\n");
    }
    lines.close();

    QFile manifest(root + QStringLiteral("/lines/plugin.json"));
    manifest.open(QIODevice::WriteOnly);
    manifest.write(
        QStringLiteral(R"({"schema": 1, "id": "lines", "name": "Lines", "version": "1",)"
                       R"( "capabilities": ["events"], "permissions": {"process": true},)"
                       R"( "transport": {"type": "process", "command": "cat", "args": ["%1"]}})")
            .arg(linesFile)
            .toUtf8());
}

void BM_LinesThroughTheRuntime(benchmark::State& state) {
    bench::pluginBenchApplication();
    const int held = int(state.range(0));
    const QString id = QStringLiteral("lines");
    double lines = 0;
    double cpuNs = 0;
    double dataEvents = 0;
    double floods = 0;
    bench::LoopTurnCost turns;
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("plugins"));
        writeLinesPlugin(root, held);
        LocalPluginRuntime runtime([root] { return root; }, Clock::system(),
                                   QSslConfiguration::defaultConfiguration());
        QCoro::waitFor(runtime.start());
        QCoro::waitFor(runtime.grantConsent(id));
        const PluginSnapshotNotifier snapshot(runtime);
        const PluginCatalogNotifier catalog(runtime);
        int announced = 0;
        bench::countDataEvents(runtime, announced);

        turns.start([&runtime, &id] { return runtime.stateOf(id).fetchCount; });
        const qint64 cpuBefore = bench::threadCpuNs();
        QElapsedTimer elapsed;
        elapsed.start();
        QCoro::waitFor(runtime.setEnabled(id, true));
        while (runtime.stateOf(id).fetchCount < kPatchLines + 1 &&
               !runtime.stateOf(id).lastError.has_value() && elapsed.elapsed() < kCeilingMs) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        cpuNs += double(bench::threadCpuNs() - cpuBefore);
        turns.stop();
        if (snapshot.state()->events.size() != held) {
            state.SkipWithError("the snapshot does not hold every event");
        }
        lines += double(runtime.stateOf(id).fetchCount);
        dataEvents += announced;
        floods += runtime.stateOf(id).lastError.has_value();
        QCoro::waitFor(runtime.dispose());
    }
    state.counters["lines"] = lines / double(state.iterations());
    state.counters["ui_cpu_per_line_us"] = cpuNs / lines / 1e3;
    state.counters["lines_per_busy_turn"] = lines / turns.turns();
    state.counters["turn_cpu_p50_ms"] = turns.percentileMs(0.5);
    state.counters["turn_cpu_p95_ms"] = turns.percentileMs(0.95);
    state.counters["turn_cpu_max_ms"] = turns.percentileMs(1.0);
    state.counters["data_events_per_line"] = dataEvents / lines;
    state.counters["stopped_as_flood"] = floods;
}
BENCHMARK(BM_LinesThroughTheRuntime)
    ->ArgName("held")
    ->Arg(1)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Each round: a line a little under the length limit, one twice over it, and a short one.
constexpr int kLongLineRounds = 8;
constexpr qint64 kNearLimitBytes = PluginProcessSource::kMaxLineBytes - 100 * 1024;
constexpr qint64 kOverLimitBytes = 2 * PluginProcessSource::kMaxLineBytes;

void BM_LongLinesThroughTheReader(benchmark::State& state) {
    bench::pluginBenchApplication();
    QTemporaryDir dir;
    const QString linesFile = dir.filePath(QStringLiteral("long.txt"));
    {
        QFile lines(linesFile);
        lines.open(QIODevice::WriteOnly);
        for (int round = 0; round < kLongLineRounds; ++round) {
            lines.write(QByteArray(kNearLimitBytes, 'x') + '\n');
            lines.write(QByteArray(kOverLimitBytes, 'y') + '\n');
            lines.write("short\n");
        }
    }
    const double mib =
        double(kLongLineRounds * (kNearLimitBytes + kOverLimitBytes + 8)) / double(1024 * 1024);
    double cpuNs = 0;
    double wholeLines = 0;
    double tooLong = 0;
    bench::HeartbeatLateness heartbeat(kBeatMs);
    for (auto _ : state) {
        int lines = 0;
        int failures = 0;
        const auto expected = [&] { return lines + failures == 3 * kLongLineRounds; };
        PluginProcessSource program({.line = [&](const QString&) { ++lines; },
                                     .warning = [](const QString&) {},
                                     .failure = [&](const QString&) { ++failures; },
                                     .stopped = [](const QString&) {}});
        heartbeat.start();
        const qint64 cpuBefore = bench::threadCpuNs();
        QElapsedTimer elapsed;
        elapsed.start();
        QCoro::waitFor(program.start(QStringLiteral("/bin/cat"), {linesFile}, dir.path()));
        while (!expected() && elapsed.elapsed() < kCeilingMs) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        cpuNs += double(bench::threadCpuNs() - cpuBefore);
        heartbeat.stop();
        if (lines != 2 * kLongLineRounds || failures != kLongLineRounds) {
            state.SkipWithError("not every line came whole, nor every long one failed once");
        }
        wholeLines += lines;
        tooLong += failures;
        QCoro::waitFor(program.stop());
    }
    const double runs = double(state.iterations());
    state.counters["whole_lines"] = wholeLines / runs;
    state.counters["too_long"] = tooLong / runs;
    state.counters["ui_cpu_per_mib_ms"] = cpuNs / runs / mib / 1e6;
    state.counters["work_between_beats_max_ms"] = heartbeat.mostWorkBetweenBeatsMs();
    state.counters["beat_late_max_ms"] = heartbeat.percentileMs(1.0);
}
BENCHMARK(BM_LongLinesThroughTheReader)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
