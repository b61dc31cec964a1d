/*
 * Times building city labels for one view of East Asia, and finding the city nearest to a point,
 * on the shipped catalogue. The label work is measured cold, with names not used before, and warm,
 * after an untimed call with the same names. The catalogue is loaded once and shared by reference;
 * the cold case makes a renamed copy of it in each iteration, outside the timing.
 */
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "config/asset_paths.h"
#include "map/kit/projection/map_camera.h"
#include "map/layers/cities/city_catalog.h"
#include "map/layers/cities/city_layers.h"

namespace {

using namespace varnek;

QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_city_layers";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

const CityCatalog& shippedCatalog() {
    application();  // the assets lie beside the program
    // Loaded on the first call only, which each benchmark makes outside its timed section.
    static const CityCatalog catalog = city_layers::loadCityCatalog(
        varnek::asset_paths::assetPath(QStringLiteral("data/cities.json")));
    return catalog;
}

// East Asia at zoom 6 on a full-HD screen: all three tiers.
const MapCamera kEastAsia({35.0, 125.0}, 6.0, QSizeF(1920, 1080));

// Every city renamed with the round number, so no name has been measured yet.
CityCatalog renamed(const CityCatalog& catalog, int round) {
    QByteArray json = "{\"cities\":[";
    for (const CityEntry& city : catalog.cities()) {
        // Written as a row of name, latitude, longitude, tier and 0; a city named A becomes "A 3"
        // in round 3, with its place and tier kept.
        json += QStringLiteral("[\"%1 %2\",%3,%4,%5,0],")
                    .arg(city.name)
                    .arg(round)
                    .arg(city.latitude, 0, 'g', 10)
                    .arg(city.longitude, 0, 'g', 10)
                    .arg(city.tier)
                    .toUtf8();
    }
    // Removes the comma after the last row, which JSON does not allow. The catalogue must hold at
    // least one city, or this would remove the opening bracket.
    json.chop(1);
    json += "]}";
    return CityCatalog::parse(json);
}

void BM_BuildLabelsCold(benchmark::State& state) {
    application();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const CityCatalog catalog = renamed(shippedCatalog(), round++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(CityLayers::buildLabels(kEastAsia, catalog, 2));
    }
}
// A fixed iteration count means the library makes no trial runs, which would restart round at 0
// and bring back names already measured.
BENCHMARK(BM_BuildLabelsCold)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BuildLabelsWarm(benchmark::State& state) {
    application();
    const CityCatalog& catalog = shippedCatalog();
    CityLayers::buildLabels(kEastAsia, catalog, 2);
    qsizetype labels = 0;
    for (auto _ : state) {
        labels = CityLayers::buildLabels(kEastAsia, catalog, 2).size();
        benchmark::DoNotOptimize(labels);
    }
    state.counters["labels"] = static_cast<double>(labels);
}
BENCHMARK(BM_BuildLabelsWarm)->Unit(benchmark::kMicrosecond);

void BM_NearestCity(benchmark::State& state) {
    application();
    const CityCatalog& catalog = shippedCatalog();
    for (auto _ : state) {
        benchmark::DoNotOptimize(city_layers::nearestCity(catalog, {35.68, 139.77}));
    }
    state.counters["cities"] = static_cast<double>(catalog.cities().size());
}
BENCHMARK(BM_NearestCity)->Unit(benchmark::kMicrosecond);

}  // namespace
