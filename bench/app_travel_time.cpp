/*
 * Times single calls that compute seismic travel times and wave radii, some through the native
 * core. main loads both travel tables before any benchmark runs. Each benchmark changes its
 * distance or elapsed time on every iteration, so the result averages a sweep of inputs.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include "config/asset_paths.h"
#include "native/native_core.h"
#include "seismology/travel_time.h"

namespace {

using namespace varnek;

QString readAsset(const char* relative) {
    QFile file(varnek::asset_paths::assetPath(QString::fromLatin1(relative)));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

void BM_GlobalTravelTimeTwoLayer(benchmark::State& state) {
    double distance = 0;
    for (auto _ : state) {
        // Runs 7.3, 14.6 and so on to 1905.3, the first value over 1900, then restarts at 0: 262
        // inputs to a cycle.
        distance = distance > 1900 ? 0 : distance + 7.3;
        benchmark::DoNotOptimize(travel_time::twoLayerTravelTime(40, distance, false));
    }
}
BENCHMARK(BM_GlobalTravelTimeTwoLayer);

void BM_GlobalTravelTimeNative(benchmark::State& state) {
    double distance = 0;
    for (auto _ : state) {
        distance = distance > 1900 ? 0 : distance + 7.3;
        benchmark::DoNotOptimize(travel_time::globalTravelTime(40, distance, false));
    }
}
BENCHMARK(BM_GlobalTravelTimeNative);

void BM_JmaWaveRadiusMeters(benchmark::State& state) {
    double elapsed = 0;
    for (auto _ : state) {
        elapsed = elapsed > 200 ? 1 : elapsed + 1.37;
        benchmark::DoNotOptimize(travel_time::jmaWaveRadiusMeters(true, 35.7, 139.7, 40, elapsed));
    }
}
BENCHMARK(BM_JmaWaveRadiusMeters);

void BM_NativeWaveRadius(benchmark::State& state) {
    std::int64_t elapsedMs = 0;
    for (auto _ : state) {
        // The same sweep as the JMA benchmark in milliseconds: past 200 s it restarts at 1 s, not
        // 0.
        elapsedMs = elapsedMs > 200'000 ? 1'000 : elapsedMs + 1'370;
        benchmark::DoNotOptimize(NativeCore::instance()->waveRadius(0, elapsedMs, true, 40));
    }
}
BENCHMARK(BM_NativeWaveRadius);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Order matters: instance() is used only once tryInit() has succeeded, and a failed step exits
    // before anything is timed.
    if (!NativeCore::tryInit() ||
        !NativeCore::instance()->loadTravelTable(readAsset("js/traveltime.txt")) ||
        !travel_time::loadJma2001TravelTable(readAsset("data/tjma2001.txt"))) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
