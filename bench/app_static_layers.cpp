#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QThread>

#include <algorithm>

#include "config/asset_paths.h"
#include "map/static_layers.h"

namespace {

using namespace varnek;

// Runs the UI loop until the load is in, timing every pass through it: the
// longest pass bounds what the load costs the UI thread at once.
double loadAndTimeSlices(StaticLayers& layers) {
    const QFuture<void> load = layers.ensureLoaded();
    double longestMs = 0;
    QElapsedTimer slice;
    while (!load.isFinished()) {
        slice.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longestMs = std::max(longestMs, double(slice.nsecsElapsed()) / 1e6);
        QThread::usleep(200);
    }
    return longestMs;
}

void BM_MainLoad(benchmark::State& state) {
    double longestMs = 0;
    for (auto _ : state) {
        StaticLayers layers(varnek::asset_paths::assetsDir());
        longestMs = std::max(longestMs, loadAndTimeSlices(layers));
    }
    state.counters["longest_ui_slice_ms"] = longestMs;
}
BENCHMARK(BM_MainLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

qsizetype polygonVertices(const QList<MapPolygon>& polygons) {
    qsizetype count = 0;
    for (const MapPolygon& polygon : polygons) {
        count += polygon.points.size();
        for (const auto& hole : polygon.holes) {
            count += hole.size();
        }
    }
    return count;
}

qsizetype lineVertices(const QList<MapPolyline>& lines) {
    qsizetype count = 0;
    for (const MapPolyline& line : lines) {
        count += line.points.size();
    }
    return count;
}

StaticLayers& loadedLayers() {
    static StaticLayers* layers = [] {
        auto* loaded = new StaticLayers(varnek::asset_paths::assetsDir());
        loadAndTimeSlices(*loaded);
        return loaded;
    }();
    return *layers;
}

// What the base layer asks for per rebuild: a cached list per zoom bucket.
void BM_LandForZoom(benchmark::State& state) {
    StaticLayers& layers = loadedLayers();
    const int zoom = int(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(layers.landForZoom(zoom));
    }
    state.counters["land_vertices"] = double(polygonVertices(layers.landForZoom(zoom)));
    state.counters["boundary_vertices"] = double(lineVertices(layers.boundariesForZoom(zoom)));
    state.counters["fault_vertices"] = double(lineVertices(layers.faultsForZoom(zoom)));
}
BENCHMARK(BM_LandForZoom)->DenseRange(3, 10);

}  // namespace

int main(int argc, char** argv) {
    // Drawn off screen: the benchmark needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
