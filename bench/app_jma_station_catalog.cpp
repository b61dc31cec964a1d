/*
 * Measures loading the shipped station catalogue and matching the largest intensity report against
 * it. File reading and report parsing are done once and kept in statics, so the timed loops hold
 * only the catalogue's work. Loading is a coroutine, so the benchmarks run the event loop until it
 * ends. Missing input aborts the program instead of yielding a figure.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

#include <qcoro/qcorotask.h>

#include "config/asset_paths.h"
#include "services/bulletins/jma/jma_station_catalog.h"
#include "services/bulletins/jma/jma_xml_geophysical_parser.h"

namespace {

using varnek::JmaStationCatalog;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_jma_station_catalog";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

QByteArray readOrAbort(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::abort();
    }
    return file.readAll();
}

// The shipped asset, read once: the benchmark measures the decode and the map.
const QString& shippedStations() {
    application();  // the assets lie beside the program
    static const QString text = QString::fromUtf8(
        readOrAbort(varnek::asset_paths::assetPath(JmaStationCatalog::kAssetPath)));
    return text;
}

// Ignores its argument and hands out the text already in memory, so no file access is timed.
QCoro::Task<QString> shippedStationsText(QString) {
    co_return shippedStations();
}

// Runs the event loop until the load has finished: a text this large is decoded on a worker.
void loadOrAbort(JmaStationCatalog& catalog) {
    bool done = false;
    // The lambda takes references as parameters because captures would die with the temporary
    // lambda, while the coroutine may still be suspended. Both referents outlive it, since the
    // loop below waits for the flag.
    [](JmaStationCatalog& target, bool& finished) -> QCoro::Task<void> {
        try {
            co_await target.ensureLoaded();
        } catch (...) {
        }
        finished = true;
    }(catalog, done);
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    if (!catalog.loaded()) {
        std::fprintf(stderr, "the station catalogue did not load\n");
        std::abort();
    }
}

// JMA's largest intensity report: 2,400 station lines.
const varnek::JmaXmlReport& largestReport() {
    static const varnek::JmaXmlReport report = [] {
        const QDir folder(QStringLiteral(VARNEK_TEST_DATA_ROOT "/support/data/jma_xml"));
        const QStringList names = folder.entryList({QStringLiteral("32-39_11_05*.xml")});
        // Exactly one file must match. None or several give an empty path, which cannot be opened,
        // so the program aborts.
        const auto parsed = varnek::JmaXmlGeophysicalParser().parseReport(
            readOrAbort(names.size() == 1 ? folder.filePath(names.front()) : QString()));
        if (!parsed) {
            std::abort();
        }
        return *parsed;
    }();
    return report;
}

void BM_EnsureLoadedShippedAsset(benchmark::State& state) {
    application();
    // Fills the cached text now, so the first iteration does not pay for reading it.
    shippedStations();
    for (auto _ : state) {
        // A new catalogue each time makes every iteration do a full load.
        JmaStationCatalog catalog(&shippedStationsText);
        loadOrAbort(catalog);
    }
    state.counters["chars"] = static_cast<double>(shippedStations().size());
}
BENCHMARK(BM_EnsureLoadedShippedAsset)->Unit(benchmark::kMillisecond);

void BM_ObservedFromLargestReport(benchmark::State& state) {
    application();
    JmaStationCatalog catalog(&shippedStationsText);
    loadOrAbort(catalog);
    const varnek::JmaXmlReport& report = largestReport();
    std::size_t placed = 0;
    for (auto _ : state) {
        const auto observed = catalog.observedFrom(report);
        // Keeps the last iteration's station count, or 0 when there was no result.
        placed = observed ? static_cast<std::size_t>(observed->stations.size()) : 0;
        benchmark::DoNotOptimize(observed);
    }
    state.counters["placed"] = static_cast<double>(placed);
}
BENCHMARK(BM_ObservedFromLargestReport)->Unit(benchmark::kMicrosecond);

}  // namespace
