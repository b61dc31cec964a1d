/*
 * Measures what it costs to name an epicentre: finding the region of a point, loading and parsing
 * the gazetteer, and describing an overseas place with and without the name cache.
 * loadedGazetteer() and loadedRegions() make their object on first use, run the event loop until
 * it has loaded and share it between benchmarks. The regions are built on the gazetteer, so asking
 * for them loads both. The load benchmark makes a gazetteer of its own in each iteration instead.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFuture>

#include <array>
#include <cstdlib>
#include <utility>

#include "config/asset_paths.h"
#include "geo_names/epicenter_regions.h"
#include "geo_names/gazetteer_data.h"
#include "geo_names/overseas_gazetteer.h"

namespace {

using varnek::EpicenterRegions;
using varnek::OverseasGazetteer;

// Beside the program, once its application is made.
QString gazetteerPath() {
    return varnek::asset_paths::assetPath(QStringLiteral("data/overseas_gazetteer.json.gz"));
}
QString regionsPath() {
    return varnek::asset_paths::assetPath(QStringLiteral("data/epicenter_regions.json"));
}

// Epicentres of many kinds: Japanese land, Japanese offshore (no region),
// overseas land and sea, and the open ocean.
constexpr std::array<std::pair<double, double>, 12> kPoints{{{36.6, 138.2},
                                                             {37.5, 137.2},
                                                             {38.5, 143.5},
                                                             {35.7, 139.7},
                                                             {-35.0, -71.5},
                                                             {3.3, 95.9},
                                                             {51.0, -178.5},
                                                             {23.8, 121.6},
                                                             {31.0, 103.4},
                                                             {-20.0, -175.0},
                                                             {40.0, 160.0},
                                                             {-30.0, -15.0}}};

QCoreApplication& application() {
    // Static because QCoreApplication keeps references to argc and argv, which must live as long
    // as it does.
    static int argc = 1;
    static char name[] = "bench_app_geo_names";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop instead of blocking on the future, so that anything the load posts to this
// thread can still be handled.
void waitFor(const QFuture<void>& future) {
    while (!future.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
}

OverseasGazetteer& loadedGazetteer() {
    // Made once and deliberately not deleted, so no destructor runs for it at program exit.
    static OverseasGazetteer* gazetteer = [] {
        application();
        auto* made = new OverseasGazetteer(gazetteerPath());
        waitFor(made->ensureLoaded());
        // A finished future does not say that the load succeeded, so that is asked separately;
        // figures taken on an empty gazetteer would mean nothing.
        if (!made->isLoaded()) {
            std::abort();
        }
        return made;
    }();
    return *gazetteer;
}

EpicenterRegions& loadedRegions() {
    static EpicenterRegions* regions = [] {
        auto* made = new EpicenterRegions(regionsPath(), loadedGazetteer());
        waitFor(made->ensureLoaded());
        if (!made->isLoaded()) {
            std::abort();
        }
        return made;
    }();
    return *regions;
}

// One region lookup, cycling through the points.
void BM_Find(benchmark::State& state) {
    EpicenterRegions& regions = loadedRegions();
    std::size_t i = 0;
    for (auto _ : state) {
        // The figure is an average over all twelve points, those without a region included.
        const auto& [lat, lon] = kPoints[i++ % kPoints.size()];
        benchmark::DoNotOptimize(regions.find(lat, lon));
    }
}
BENCHMARK(BM_Find);

// Reading and parsing the gazetteer on a worker until it is published.
void BM_GazetteerLoadOnWorker(benchmark::State& state) {
    application();
    for (auto _ : state) {
        // A new object each time, as one that is already loaded would leave nothing to measure.
        // Making and destroying it is timed too.
        OverseasGazetteer gazetteer(gazetteerPath());
        waitFor(gazetteer.ensureLoaded());
        if (!gazetteer.isLoaded()) {
            state.SkipWithError("gazetteer did not load");
        }
    }
}
BENCHMARK(BM_GazetteerLoadOnWorker)->Unit(benchmark::kMillisecond);

// The parse alone, on this thread.
void BM_GazetteerParse(benchmark::State& state) {
    application();
    QFile file(gazetteerPath());
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no gazetteer asset");
        return;
    }
    // Read before the loop, so the disk is not timed. The bytes go to parse() just as they lie in
    // the file, so any unpacking counts as parsing.
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        benchmark::DoNotOptimize(varnek::gazetteer::parse(bytes));
    }
}
BENCHMARK(BM_GazetteerParse)->Unit(benchmark::kMillisecond);

// A composed name that is not cached yet: a full gazetteer description.
void BM_DescribeCold(benchmark::State& state) {
    OverseasGazetteer& gazetteer = loadedGazetteer();
    const QString fallback = QStringLiteral("fallback");
    const QString lang = QStringLiteral("zh");
    std::size_t i = 0;
    for (auto _ : state) {
        // The remainder is taken before the 4 is added, so the index runs from 4 to 11 and back to
        // 4, leaving out the four Japanese points at the front. The call goes straight to the
        // gazetteer, not through nameOf() and its cache.
        const auto& [lat, lon] = kPoints[4 + i++ % (kPoints.size() - 4)];
        benchmark::DoNotOptimize(gazetteer.describe(lang, fallback, lat, lon));
    }
}
BENCHMARK(BM_DescribeCold)->Unit(benchmark::kMicrosecond);

// The same overseas name asked again: answered from the name cache.
void BM_DescribeCached(benchmark::State& state) {
    EpicenterRegions& regions = loadedRegions();
    const auto region = regions.find(-35.0, -71.5);
    if (!region) {
        state.SkipWithError("no region for central Chile");
        return;
    }
    const QString lang = QStringLiteral("zh");
    // This first call fills the cache. It needs the same region, language and point as the call in
    // the loop, or the first timed pass would compose the name.
    regions.nameOf(*region, lang, -35.0, -71.5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(regions.nameOf(*region, lang, -35.0, -71.5));
    }
}
BENCHMARK(BM_DescribeCached);

}  // namespace
