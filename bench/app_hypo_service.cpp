#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <ctime>
#include <vector>

#include "clock/clock.h"
#include "config/asset_paths.h"
#include "hypo_replay.h"
#include "seismology/travel_time.h"
#include "services/hypo/hypo_service.h"
#include "station_scenario.h"

namespace {

using namespace varnek;

QString readAsset(const char* relative) {
    QFile file(varnek::asset_paths::assetPath(QString::fromLatin1(relative)));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

hypo_replay::StationScenario scenario(int stations, bool quake) {
    hypo_replay::StationScenario made;
    made.networks.push_back({.lat = 36.2, .lon = 140.3, .count = stations});
    if (quake) {
        // Deeper than 35 km: every fresh search also tries the shallow depths.
        made.quakes.push_back(
            {.lat = 36.23, .lon = 140.27, .depthKm = 40.0, .magnitude = 6.0, .originS = 30.0});
    }
    made.outlierShare = 0.1;
    made.durationS = 120.0;
    return made;
}

double percentile(std::vector<double> values, double share) {
    std::ranges::sort(values);
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

// Every cycle of a quake's sequence under 50 stations, timed one by one as the UI loop would
// wait for it: the longest, the median and the 99th percentile, and the solves per cycle. The
// processor time of the cycles too, which a busy machine stretches far less than the wall time.
void BM_QuakeCycles(benchmark::State& state) {
    const std::vector<hypo_replay::StationFrame> frames = scenario(50, true).frames();
    std::vector<double> cycleMs;
    std::vector<double> cycleCpuMs;
    int solves = 0;
    int maxSolves = 0;
    for (auto _ : state) {
        hypo_replay::ReplayClock clock(frames.front().wallMs);
        int stopwatchReads = 0;
        HypoService service(clock, {.stopwatch = [&stopwatchReads] {
                                ++stopwatchReads;
                                return double(Clock::system().monotonicUs()) / 1e6;
                            }});
        for (const hypo_replay::StationFrame& frame : frames) {
            clock.setWallMs(frame.wallMs);
            const int readsBefore = stopwatchReads;
            const qint64 startUs = Clock::system().monotonicUs();
            const std::clock_t startCpu = std::clock();
            service.ingest(frame.stations);
            cycleCpuMs.push_back(double(std::clock() - startCpu) * 1000.0 / CLOCKS_PER_SEC);
            cycleMs.push_back(double(Clock::system().monotonicUs() - startUs) / 1000.0);
            // Two reads per solve: before and after the estimator.
            const int cycleSolves = (stopwatchReads - readsBefore) / 2;
            solves += cycleSolves;
            maxSolves = std::max(maxSolves, cycleSolves);
        }
        QCoreApplication::sendPostedEvents(&service, QEvent::MetaCall);
    }
    state.counters["longest_ms"] = *std::ranges::max_element(cycleMs);
    state.counters["p50_ms"] = percentile(cycleMs, 0.5);
    state.counters["p99_ms"] = percentile(cycleMs, 0.99);
    state.counters["longest_cpu_ms"] = *std::ranges::max_element(cycleCpuMs);
    state.counters["p99_cpu_ms"] = percentile(cycleCpuMs, 0.99);
    state.counters["solves_per_cycle"] = double(solves) / double(cycleMs.size());
    state.counters["max_solves_per_cycle"] = maxSolves;
}

// A cycle with nothing shaking at thousands of stations: the tracker and the shaking box.
void BM_QuietCycle(benchmark::State& state) {
    const std::vector<hypo_replay::StationFrame> frames =
        scenario(int(state.range(0)), false).frames();
    hypo_replay::ReplayClock clock(frames.front().wallMs);
    HypoService service(clock);
    std::size_t next = 0;
    // Past the tracker's warm-up, so every station counts as online and quiet.
    for (; next < 30; ++next) {
        service.ingest(frames[next].stations);
    }
    for (auto _ : state) {
        clock.setWallMs(frames[next].wallMs);
        service.ingest(frames[next].stations);
        next = next + 1 < frames.size() ? next + 1 : 30;
    }
    state.counters["stations"] = double(state.range(0));
}

BENCHMARK(BM_QuakeCycles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QuietCycle)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!travel_time::loadJma2001TravelTable(readAsset("data/tjma2001.txt"))) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
