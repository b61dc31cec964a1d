/*
 * Times the hypocentre solver on synthetic quakes under 8 to 600 stations, once from nothing and
 * once from an earlier solution. Each run builds its quake outside the timed loop, solves the same
 * input repeatedly, and then reports the last result's distance from the known source. The
 * travel-time table has to be loaded before any benchmark runs, so the program has its own main.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include <optional>

#include "config/asset_paths.h"
#include "seismology/travel_time.h"
#include "services/hypo/estimator/hypo_estimator.h"
#include "services/hypo/flat_earth.h"
#include "support/samples/synthetic_quakes.h"

namespace {

using namespace varnek;

constexpr LatLng kIbaraki{36.2, 140.3};

QString readAsset(const char* relative) {
    QFile file(varnek::asset_paths::assetPath(QString::fromLatin1(relative)));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// A quake at 20 km under a 15 km grid of n stations, onsets with 0.5 s of noise, solved
// once all S waves have passed.
struct GridQuake {
    // The source lies about 3.4 km north and 2.4 km west of the layout's centre, so it does not
    // coincide with that point.
    testing::SyntheticSource source{kIbaraki.latitude + 0.031, kIbaraki.longitude - 0.027, 20.0,
                                    5.6};
    HypoInput input;

    explicit GridQuake(int n) {
        testing::SyntheticOptions options;
        options.onsetNoiseS = 0.5;
        input =
            testing::syntheticQuake(
                source, testing::stationLayout(testing::StationLayout::grid15Km, kIbaraki, n, 11),
                options)
                .input;
    }
};

void report(benchmark::State& state, const HypoEstimator& estimator,
            const std::optional<HypoResult>& result, const GridQuake& quake) {
    state.counters["picks"] = double(quake.input.triggers.size());
    state.counters["evaluations"] = estimator.evalCount();
    // The error is horizontal only, as depth is not compared. A missing solution gives -1, which
    // no distance can be.
    state.counters["error_km"] = result ? flat_earth::distanceKm(result->lat, result->lon,
                                                                 quake.source.lat, quake.source.lon)
                                        : -1.0;
}

// A solve without a previous solution: the grid search, every candidate, the passes after.
void BM_FreshSolve(benchmark::State& state) {
    const GridQuake quake(int(state.range(0)));
    HypoEstimator estimator;
    std::optional<HypoResult> result;
    for (auto _ : state) {
        result = estimator.solve(quake.input, true, std::nullopt);
        benchmark::DoNotOptimize(result);
    }
    report(state, estimator, result, quake);
}

// The solve of the next station cycle: it starts from the previous solution, without a grid.
void BM_SeededSolve(benchmark::State& state) {
    const GridQuake quake(int(state.range(0)));
    HypoEstimator estimator;
    // This fresh solve is outside the timed loop and only supplies the seed.
    const std::optional<HypoResult> previous = estimator.solve(quake.input, true, std::nullopt);
    if (!previous) {
        state.SkipWithError("no fresh solution to seed from");
        return;
    }
    // The seed stays fixed, so every iteration starts from the same point and not from the result
    // before it.
    const HypoSeed seed{previous->lat, previous->lon, previous->depthKm};
    std::optional<HypoResult> result;
    for (auto _ : state) {
        result = estimator.solve(quake.input, false, seed);
        benchmark::DoNotOptimize(result);
    }
    report(state, estimator, result, quake);
}

void sizes(benchmark::internal::Benchmark* b) {
    // Each count becomes a separate run, which reads it as state.range(0).
    for (const int n : {8, 16, 32, 48, 100, 300, 600}) {
        b->Arg(n);
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FreshSolve)->Apply(sizes);
BENCHMARK(BM_SeededSolve)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Without the table the program exits with 1 before any figure is printed.
    if (!travel_time::loadJma2001TravelTable(readAsset("data/tjma2001.txt"))) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
