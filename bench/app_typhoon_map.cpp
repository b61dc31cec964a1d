// Frames of the typhoon page's map at 1920 × 1080: a track of 150 points over every grade, four
// agencies' forecasts and three wind areas from the current point, and landfall flags, drawn by
// the page's own layer builder. No basemap: the street tiles are the main map's benchmark
// (app_street_tiles). The figures to hold: p95 frame ≤ 8 ms in a steady pan, no frame of the
// scripted pan and zoom over 16 ms, and a point step (every layer built again and a frame drawn)
// ≤ 16 ms. Run pinned, e.g. taskset -c 2 build/bench/bin/bench_app_typhoon_map.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/render/map_scene.h"
#include "ui/typhoon/typhoon_map_layers.h"
#include "ui/typhoon/typhoon_view_state.h"

namespace {

using namespace varnek;

constexpr int kTrackPoints = 150;
const QSize kViewSize(1920, 1080);

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_typhoon_map";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

TyphoonGrade gradeAt(int index) {
    return static_cast<TyphoonGrade>(std::min(5, index * 6 / kTrackPoints));
}

// A recurving track from 12°N 150°E to 38°N 135°E, every point with radii and the last ones
// with four agencies' forecasts of six points each.
TyphoonViewState typhoonState() {
    Typhoon typhoon;
    typhoon.name = QStringLiteral("飞燕");
    const QDateTime start(QDate(2018, 8, 28), QTime(0, 0), QTimeZone::utc());
    for (int i = 0; i < kTrackPoints; ++i) {
        const double t = static_cast<double>(i) / (kTrackPoints - 1);
        TyphoonPoint point;
        point.time = start.addSecs(i * 3 * 3600);
        point.position = {12 + 26 * t, 150 - 20 * std::sin(t * 3.0)};
        point.grade = gradeAt(i);
        point.radius7 = WindRadii{300, 350, 250, 280};
        point.radius10 = WindRadii{120, 150, 100, 110};
        point.radius12 = WindRadii{50, 60, 40, 45};
        for (const char16_t* agency : {u"中国", u"日本", u"美国", u"中国香港"}) {
            TyphoonForecast forecast{QString::fromUtf16(agency), {}, point.time};
            for (int h = 1; h <= 6; ++h) {
                forecast.points.append(
                    {point.time.addSecs(h * 12 * 3600),
                     {point.position.latitude + h * 1.2, point.position.longitude - h * 0.8},
                     gradeAt(i),
                     {},
                     {},
                     {}});
            }
            point.forecasts.append(forecast);
        }
        typhoon.points.append(point);
    }
    typhoon.landings = {{{24.5, 121.8}, start, QStringLiteral("台湾宜兰"), {}},
                        {{33.3, 134.2}, start, QStringLiteral("高知"), {}},
                        {{34.3, 134.8}, start, QStringLiteral("南淡路"), {}}};
    TyphoonViewState state;
    state.typhoon = typhoon;
    state.pointIndex = kTrackPoints - 1;
    return state;
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

double timedFrame(MapRenderer& renderer, QImage& target, const MapCamera& camera, bool settled) {
    const auto start = std::chrono::steady_clock::now();
    {
        QPainter painter(&target);
        renderer.paint(painter, camera, MapRenderer::Mode::Async, settled);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void report(benchmark::State& state, const std::vector<double>& frameMs) {
    state.counters["p50_ms"] = percentile(frameMs, 0.5);
    state.counters["p95_ms"] = percentile(frameMs, 0.95);
    state.counters["max_ms"] = *std::max_element(frameMs.begin(), frameMs.end());
}

struct TyphoonMap {
    TyphoonMap() : view(typhoonState()) { rebuild(); }
    void rebuild() {
        scene.setLayers(MapSlot::DetailProduct,
                        typhoon_map_layers::build(view, view.typhoon->name, {}));
    }
    TyphoonViewState view;
    MapScene scene;
};

QImage frameTarget() {
    QImage target(kViewSize, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);
    return target;
}

const MapCamera kStart({25, 140}, 4.6, QSizeF(kViewSize));

// Steady frames of a slow pan.
void BM_TyphoonSteadyFrame(benchmark::State& state) {
    application();
    TyphoonMap map;
    MapRenderer renderer(map.scene);
    QImage target = frameTarget();
    timedFrame(renderer, target, kStart, true);
    std::vector<double> frameMs;
    int frame = 0;
    for (auto _ : state) {
        const QPointF centre = kStart.project(kStart.center()) + QPointF(++frame % 40, 0);
        frameMs.push_back(timedFrame(renderer, target,
                                     kStart.withCenterZoom(kStart.unproject(centre), kStart.zoom()),
                                     true));
        QCoreApplication::processEvents();
    }
    report(state, frameMs);
}
BENCHMARK(BM_TyphoonSteadyFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

// A scripted run: a 600 px pan, then a zoom from 4.6 to 7, then settled frames.
void BM_TyphoonPanAndZoom(benchmark::State& state) {
    application();
    std::vector<double> frameMs;
    for (auto _ : state) {
        TyphoonMap map;
        MapRenderer renderer(map.scene);
        QImage target = frameTarget();
        MapCamera camera = kStart;
        for (int i = 0; i < 60; ++i) {
            camera = camera.withCenterZoom(
                camera.unproject(camera.project(camera.center()) + QPointF(10, 0)), camera.zoom());
            frameMs.push_back(timedFrame(renderer, target, camera, true));
            QCoreApplication::processEvents();
        }
        const LatLng centre = camera.center();
        for (int i = 1; i <= 40; ++i) {
            camera = camera.withCenterZoom(centre, 4.6 + 2.4 * i / 40);
            frameMs.push_back(timedFrame(renderer, target, camera, false));
            QCoreApplication::processEvents();
        }
        for (int i = 0; i < 30; ++i) {
            frameMs.push_back(timedFrame(renderer, target, camera, true));
            QCoreApplication::processEvents();
        }
    }
    report(state, frameMs);
}
BENCHMARK(BM_TyphoonPanAndZoom)->Iterations(1)->Unit(benchmark::kMillisecond);

// A step to the previous point: every layer built again from the page state, then a frame.
void BM_TyphoonPointStep(benchmark::State& state) {
    application();
    TyphoonMap map;
    MapRenderer renderer(map.scene);
    QImage target = frameTarget();
    timedFrame(renderer, target, kStart, true);
    std::vector<double> stepMs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        map.view.pointIndex = map.view.pointIndex > 0 ? map.view.pointIndex - 1 : kTrackPoints - 1;
        map.rebuild();
        timedFrame(renderer, target, kStart, true);
        stepMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        QCoreApplication::processEvents();
    }
    report(state, stepMs);
}
BENCHMARK(BM_TyphoonPointStep)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
