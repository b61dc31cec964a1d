#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "map/kit/layers/circle_layer.h"
#include "map/kit/layers/painter_layer.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/render/map_scene.h"

namespace {

using namespace varnek;

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_map_kit";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// Land-like blobs of about 60,000 vertices: half around Japan, where the
// camera looks, half over the rest of the world.
QList<MapPolygon> landLikePolygons() {
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    QList<MapPolygon> polygons;
    for (int i = 0; i < 300; ++i) {
        const bool nearJapan = i % 2 == 0;
        const LatLng centre = nearJapan
                                  ? LatLng{25 + 25 * unit(random), 122 + 36 * unit(random)}
                                  : LatLng{-55 + 125 * unit(random), -180 + 360 * unit(random)};
        const double radius = 0.3 + 2.7 * unit(random);
        MapPolygon polygon{{}, {}, QColor("#3C3C3C"), QColor("#5A5A5A"), 1.0};
        double wobble = 1.0;
        for (int v = 0; v < 200; ++v) {
            wobble = std::clamp(wobble + (unit(random) - 0.5) * 0.2, 0.5, 1.5);
            const double angle = 2 * std::numbers::pi * v / 200;
            polygon.points.append({centre.latitude + radius * wobble * std::sin(angle),
                                   centre.longitude + radius * wobble * std::cos(angle) * 1.3});
        }
        polygons.append(std::move(polygon));
    }
    return polygons;
}

QList<MapCircle> stations() {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    QList<MapCircle> circles;
    for (int i = 0; i < 2000; ++i) {
        circles.append({{28 + 18 * unit(random), 126 + 22 * unit(random)},
                        4,
                        QColor::fromHsv(i % 360, 200, 230),
                        QColor(0, 0, 0, 160),
                        1.0});
    }
    return circles;
}

// Two pairs of wave rings, moving every frame.
std::shared_ptr<PainterLayer> waveRings(const int& frame) {
    return std::make_shared<PainterLayer>(
        [&frame](QPainter& painter, const MapCamera& camera) {
            painter.setRenderHint(QPainter::Antialiasing);
            const double pixelsPerKm =
                camera.worldWidth() / 40075.0 / std::cos(36.0 * std::numbers::pi / 180.0);
            for (const LatLng& epicentre : {LatLng{36.0, 140.0}, LatLng{38.5, 142.5}}) {
                const QPointF at = camera.latLngToScreen(epicentre);
                const double p = (60 + frame % 200) * pixelsPerKm * 6.0 / 3.5;
                const double s = (60 + frame % 200) * pixelsPerKm;
                painter.setPen(QPen(QColor(0, 160, 255), 2));
                painter.setBrush(QColor(0, 160, 255, 40));
                painter.drawEllipse(at, p, p);
                painter.setPen(QPen(QColor(255, 80, 40), 2));
                painter.setBrush(QColor(255, 80, 40, 50));
                painter.drawEllipse(at, s, s);
            }
        },
        PainterLayerOptions{.animating = [] { return true; }});
}

struct Scene {
    Scene() {
        scene.setLayers(MapSlot::StaticBase, {std::make_shared<PolygonLayer>(landLikePolygons())});
        scene.setLayers(MapSlot::Stations, {std::make_shared<CircleLayer>(stations())});
        scene.setLayers(MapSlot::Quake, {waveRings(frame)});
    }
    int frame = 0;
    MapScene scene;
};

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

double cpuMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Processor time of the frames' thread: on a shared, overloaded machine the
// wall time also holds the time the thread waited for a core. The live layers
// paint on a thread of Qt's pool while the frames' thread waits, so a frame's
// whole work is in the process time, which also holds the tile workers' time.
std::vector<double> cpuFrameMs;
std::vector<double> processFrameMs;

void report(benchmark::State& state, const std::vector<double>& frameMs) {
    state.counters["p50_ms"] = percentile(frameMs, 0.5);
    state.counters["p95_ms"] = percentile(frameMs, 0.95);
    state.counters["max_ms"] = *std::max_element(frameMs.begin(), frameMs.end());
    state.counters["p95_cpu_ms"] = percentile(cpuFrameMs, 0.95);
    state.counters["max_cpu_ms"] = *std::max_element(cpuFrameMs.begin(), cpuFrameMs.end());
    state.counters["p95_process_cpu_ms"] = percentile(processFrameMs, 0.95);
    cpuFrameMs.clear();
    processFrameMs.clear();
}

double timedFrame(MapRenderer& renderer, QImage& target, const MapCamera& camera, bool settled) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    const double processStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    {
        QPainter painter(&target);
        renderer.paint(painter, camera, MapRenderer::Mode::Async, settled);
    }
    cpuFrameMs.push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - cpuStart);
    processFrameMs.push_back(cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processStart);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The frames' image, its memory touched as a shown window's is: the first
// touch of 33 MB costs over 100 ms on a virtual machine, which no frame of a
// map on screen pays.
QImage frameTarget(double ratio) {
    QImage target(QSize(1920, 1080) * ratio, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(ratio);
    target.fill(Qt::black);
    return target;
}

// Steady frames with the land cached: a slow pan, as a map idles under moving rings.
void BM_SteadyFrame(benchmark::State& state) {
    application();
    const double ratio = static_cast<double>(state.range(0));
    Scene scene;
    const MapCamera start({38.6, 138.5}, 6, QSizeF(1920, 1080), ratio);
    renderToImage(scene.scene, start, ratio);  // warms the tiles
    MapRenderer renderer(scene.scene);
    QImage target = frameTarget(ratio);
    const double firstFrameMs = timedFrame(renderer, target, start, true);
    // The backdrop's memory is made on a worker that yields to this thread,
    // which here paints without a pause: frames are steady once it is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!renderer.lastFrame().fromBackdrop && std::chrono::steady_clock::now() < deadline) {
        timedFrame(renderer, target, start, true);
        QCoreApplication::processEvents();
    }
    cpuFrameMs.clear();
    processFrameMs.clear();
    std::vector<double> frameMs;
    int scrolledFrames = 0;
    for (auto _ : state) {
        ++scene.frame;
        const QPointF centre = start.project(start.center()) + QPointF(scene.frame % 40, 0);
        frameMs.push_back(
            timedFrame(renderer, target, start.withCenterZoom(start.unproject(centre), 6), true));
        scrolledFrames += renderer.lastFrame().stripPixels > 0 ? 1 : 0;
        QCoreApplication::processEvents();
    }
    // Frames whose still layers were scrolled: only the strips coming into view painted.
    state.counters["scrolled_frames"] = scrolledFrames;
    state.counters["first_ms"] = firstFrameMs;
    report(state, frameMs);
}
BENCHMARK(BM_SteadyFrame)->Arg(1)->Arg(2)->Iterations(300)->Unit(benchmark::kMillisecond);

// A scripted run: a 600 px pan, then a wheel zoom from 6 to 7.6 (crossing
// 6.5 and 7.5), then settling while the new tiles arrive; frames 16 ms apart.
void BM_PanAndZoomRun(benchmark::State& state) {
    application();
    const double ratio = static_cast<double>(state.range(0));
    std::vector<double> frameMs;
    for (auto _ : state) {
        Scene scene;
        const MapCamera start({38.6, 138.5}, 6, QSizeF(1920, 1080), ratio);
        renderToImage(scene.scene, start, ratio);
        MapRenderer renderer(scene.scene);
        QImage target = frameTarget(ratio);
        MapCamera camera = start;
        const auto frame = [&](bool settled) {
            ++scene.frame;
            frameMs.push_back(timedFrame(renderer, target, camera, settled));
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            QCoreApplication::processEvents();
        };
        for (int i = 0; i < 60; ++i) {
            camera = camera.withCenterZoom(
                camera.unproject(camera.project(camera.center()) + QPointF(10, 0)), 6);
            frame(true);
        }
        const LatLng centre = camera.center();
        for (int i = 1; i <= 40; ++i) {
            camera = camera.withCenterZoom(centre, 6 + 1.6 * i / 40);
            frame(false);
        }
        for (int i = 0; i < 30; ++i) {
            frame(true);
        }
    }
    report(state, frameMs);
}
BENCHMARK(BM_PanAndZoomRun)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
