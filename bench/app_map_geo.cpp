/*
 * Times the quake layer's wave radius and view bounds calculations over simulated elapsed time.
 * main first initialises the native core and loads two travel-time tables, then runs the
 * registered benchmarks. The three radius benchmarks share one loop and differ in the epicentre or
 * in the state of the NativeCore instance, which is process-wide, so each sets it up before its
 * loop.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include "clock/iso_time.h"
#include "config/asset_paths.h"
#include "map/layers/quake_layers.h"
#include "models/earthquake_event.h"
#include "native/native_core.h"
#include "seismology/travel_time.h"

namespace {

using namespace varnek;

constexpr qint64 kOriginMs = 1'700'000'000'000;

QString readAsset(const char* relative) {
    QFile file(varnek::asset_paths::assetPath(QString::fromLatin1(relative)));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

EarthquakeEvent quake(double latitude, double longitude, double magnitude) {
    EarthquakeEvent event;
    // The origin is the same instant the loops add elapsedMs to, so elapsedMs is exactly the
    // quake's age.
    event.originTime = iso_time::format(kOriginMs);
    event.latitude = latitude;
    event.longitude = longitude;
    event.depthKm = 30;
    event.magnitude = magnitude;
    event.isEew = true;
    return event;
}

// Steps through the first minutes of a quake, as the ring layer does per frame.
void runWaveRadius(benchmark::State& state, const EarthquakeEvent& event) {
    qint64 elapsedMs = 0;
    for (auto _ : state) {
        // Ages run 1,370, 2,740 and so on to 200,020, the first above the limit; the next is
        // 1,000, so long runs keep cycling through the same few minutes.
        elapsedMs = elapsedMs > 200'000 ? 1'000 : elapsedMs + 1'370;
        benchmark::DoNotOptimize(quake_layers::waveRadiusMeters(event, kOriginMs + elapsedMs, true,
                                                                NativeCore::instance()));
    }
}

void BM_WaveRadiusJmaTable(benchmark::State& state) {
    NativeCore::tryInit();
    runWaveRadius(state, quake(35.7, 139.7, 6.8));
}
BENCHMARK(BM_WaveRadiusJmaTable);

void BM_WaveRadiusNativeCore(benchmark::State& state) {
    NativeCore::tryInit();
    // Same depth and magnitude as the JMA run; only the epicentre differs.
    runWaveRadius(state, quake(0, 100, 6.8));
}
BENCHMARK(BM_WaveRadiusNativeCore);

void BM_WaveRadiusFixedSpeeds(benchmark::State& state) {
    // The loop fetches the instance on every pass, so it has to be replaced before the loop
    // starts.
    NativeCore::replaceInstance(nullptr);
    runWaveRadius(state, quake(0, 100, 6.8));
    NativeCore::tryInit();
}
BENCHMARK(BM_WaveRadiusFixedSpeeds);

// The quake layer fits its view once a second over the active warnings.
void BM_QuakeViewBoundsFiveWarnings(benchmark::State& state) {
    NativeCore::tryInit();
    const QList<EarthquakeEvent> warnings{quake(35.7, 139.7, 7.1), quake(38.2, 142.5, 6.4),
                                          quake(24.0, 121.6, 6.0), quake(0, 100, 5.5),
                                          quake(-20, 179, 6.9)};
    qint64 elapsedMs = 0;
    for (auto _ : state) {
        // Ages cycle from 1,000 to 201,000 in one-second steps, shared by all five warnings
        // because their origin times are equal.
        elapsedMs = elapsedMs > 200'000 ? 1'000 : elapsedMs + 1'000;
        benchmark::DoNotOptimize(
            quake_layers::quakeViewBounds(warnings, kOriginMs + elapsedMs, NativeCore::instance()));
    }
}
BENCHMARK(BM_QuakeViewBoundsFiveWarnings)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The order matters: instance() is dereferenced only once tryInit has succeeded, and any
    // failure exits with 1 before a benchmark runs.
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
