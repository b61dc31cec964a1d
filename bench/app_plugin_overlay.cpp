// The plugin overlay layer at 1920 × 1080 over Japan with 2,000 polygons and 2,000 labelled
// markers, as busy plugins could publish them: frames of a slow pan, the rebuild after the
// plugins' snapshot changed (the layer's drawings laid out anew on the map's layer worker, then
// handed to the map on the UI thread) and the frame after that rebuild. The figures to hold:
// p95 ≤ 8 ms for the steady frames and each part of the rebuild.
// Run pinned, e.g.
// taskset -c 2 build/bench/bin/bench_app_plugin_overlay.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/render/map_scene.h"
#include "map/layers/plugins/plugin_overlay_layer.h"

namespace {

using namespace varnek;

constexpr int kPolygons = 2000;
constexpr int kMarkers = 2000;
const QSize kViewSize(1920, 1080);
const MapCamera kStart({36.5, 137.5}, 5.5, QSizeF(kViewSize));

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_plugin_overlay";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// Polygons of 8 to 24 corners up to half a degree across, and markers of radius 6 to 14 with
// short labels, spread over the islands and the seas around them; each round puts them in other
// places, as a plugin's next delivery moves its shapes.
QList<SourcedItem<PluginOverlayData>> overlays(int round) {
    std::mt19937 random(20261217 + round);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto place = [&] {
        return PluginPoint{.lat = 30.0 + 15.0 * unit(random), .lon = 127.0 + 20.0 * unit(random)};
    };
    QList<SourcedItem<PluginOverlayData>> result;
    result.reserve(kPolygons + kMarkers);
    for (int i = 0; i < kPolygons; ++i) {
        PluginOverlayData polygon;
        polygon.id = QStringLiteral("area%1").arg(i);
        polygon.shape = PluginOverlayShape::polygon;
        const PluginPoint centre = place();
        const int corners = 8 + i % 17;
        const double radius = 0.05 + 0.2 * unit(random);
        for (int c = 0; c < corners; ++c) {
            const double angle = 2.0 * std::numbers::pi * c / corners;
            const double wobble = 0.7 + 0.3 * unit(random);
            polygon.points.append({.lat = centre.lat + radius * wobble * std::sin(angle),
                                   .lon = centre.lon + radius * wobble * std::cos(angle) * 1.25});
        }
        polygon.color =
            0xFF000000u | static_cast<quint32>(QColor::fromHsv(i % 360, 200, 230).rgb());
        polygon.strokeWidth = 1.0 + i % 3;
        result.append({.pluginId = QStringLiteral("areas"), .item = std::move(polygon)});
    }
    for (int i = 0; i < kMarkers; ++i) {
        PluginOverlayData marker;
        marker.id = QStringLiteral("pin%1").arg(i);
        marker.shape = PluginOverlayShape::marker;
        marker.points = {place()};
        marker.radius = 6.0 + i % 9;
        marker.label = QStringLiteral("%1").arg(i % 100);
        marker.tooltip = QStringLiteral("观测点 %1").arg(i);
        marker.color = i % 2 == 0 ? 0xFFFFA000u : 0xFFE53935u;
        result.append({.pluginId = QStringLiteral("pins"), .item = std::move(marker)});
    }
    return result;
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Processor time of this thread: on a shared, overloaded machine the wall time also holds the
// time the thread waited for a core.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Wall and thread processor milliseconds of what it measures.
struct Timings {
    std::vector<double> wall;
    std::vector<double> cpu;

    template <class F>
    void measure(F&& work) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        work();
        cpu.push_back(threadCpuMs() - cpuStart);
        wall.push_back(msSince(start));
    }
    void report(benchmark::State& state) const {
        state.counters["p50_ms"] = percentile(wall, 0.5);
        state.counters["p95_ms"] = percentile(wall, 0.95);
        state.counters["max_ms"] = *std::max_element(wall.begin(), wall.end());
        state.counters["p95_cpu_ms"] = percentile(cpu, 0.95);
    }
};

void drawFrame(MapRenderer& renderer, QImage& target, const MapCamera& camera) {
    QPainter painter(&target);
    renderer.paint(painter, camera, MapRenderer::Mode::Async, true);
}

// The frames' image, its memory touched as a shown window's is.
QImage frameTarget() {
    QImage target(kViewSize, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);
    return target;
}

// The scene with the overlays, its polygon tiles drawn before anything is measured.
struct OverlayMap {
    OverlayMap() {
        scene.setBackground(QColor(0x10, 0x10, 0x10));
        scene.setLayers(MapSlot::PluginOverlay, plugin_overlay_layer::layersOf(overlays(0)));
        renderToImage(scene, kStart, 1.0);
        frame(kStart);
        QCoreApplication::processEvents();
    }
    void frame(const MapCamera& camera) { drawFrame(renderer, target, camera); }

    MapScene scene;
    MapRenderer renderer{scene};
    QImage target = frameTarget();
};

// Steady frames of a slow pan over the shapes.
void BM_PluginOverlaySteadyFrame(benchmark::State& state) {
    application();
    OverlayMap map;
    Timings frames;
    int step = 0;
    for (auto _ : state) {
        const QPointF centre = kStart.project(kStart.center()) + QPointF(++step % 40, 0);
        const MapCamera camera = kStart.withCenterZoom(kStart.unproject(centre), kStart.zoom());
        frames.measure([&] { map.frame(camera); });
        QCoreApplication::processEvents();
    }
    frames.report(state);
}
BENCHMARK(BM_PluginOverlaySteadyFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

// A new snapshot. Arg 0: what the UI thread spends on it, the drawings the layer worker laid out
// handed to the map and the ones before dropped; arg 1: the first frame after it, with the
// polygons' tiles drawn anew on the workers and the markers' pictures, their looks known, copied;
// arg 2: the layout on the layer worker, the drawings built from the overlays. The overlays are
// made beforehand, as the runtime hands them over.
void BM_PluginOverlayRebuild(benchmark::State& state) {
    application();
    const int part = static_cast<int>(state.range(0));
    OverlayMap map;
    std::vector<QList<SourcedItem<PluginOverlayData>>> snapshots;
    for (int round = 1; round <= 4; ++round) {
        snapshots.push_back(overlays(round));
    }
    Timings timings;
    size_t next = 0;
    for (auto _ : state) {
        const QList<SourcedItem<PluginOverlayData>>& shown = snapshots[next++ % snapshots.size()];
        MapLayerList built;
        const auto layout = [&] { built = plugin_overlay_layer::layersOf(shown); };
        const auto publish = [&] { map.scene.setLayers(MapSlot::PluginOverlay, std::move(built)); };
        if (part == 2) {
            timings.measure(layout);
        } else {
            layout();
        }
        if (part == 0) {
            timings.measure(publish);
        } else {
            publish();
        }
        if (part == 1) {
            timings.measure([&] { map.frame(kStart); });
        } else {
            map.frame(kStart);
        }
        QCoreApplication::processEvents();
    }
    timings.report(state);
}
BENCHMARK(BM_PluginOverlayRebuild)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

}  // namespace
