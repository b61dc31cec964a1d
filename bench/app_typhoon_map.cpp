// Frames of the typhoon page's map at 1920 × 1080: a track of 150 points over every grade, four
// agencies' forecasts and three wind areas from the current point, and landfall flags, drawn by
// the page's own layer builder over a basemap of generated street-like tiles in the page's tile
// layer (fetching and warping them is app_tiles' and app_street_tiles' work). The figures to
// hold: p95 frame ≤ 8 ms in a steady pan, no frame of the scripted pan and zoom over 16 ms, and
// a point step (every layer built again and a frame drawn) ≤ 16 ms; while weather tile frames
// play from the in-process tile stand-in through the real tile client, p95 step (the overlay
// built for the next frame and a frame drawn) ≤ 8 ms over 48 steps; and 18 picture frames shown
// one after another keep the UI loop from stalling over 16 ms. Run pinned, e.g.
// taskset -c 2 build/bench/bin/bench_app_typhoon_map.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "clock/clock.h"
#include "map/kit/layers/image_overlay.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/tiles/tile_image.h"
#include "map/kit/tiles/tile_layer.h"
#include "map/kit/widget/map_controller.h"
#include "map/layers/basemap/upstream_weather_tiles.h"
#include "map/tiles/tile_client.h"
#include "net/network_http_client.h"
#include "services/cloud/cloud_policy.h"
#include "support/map_frames.h"
#include "tile_standin.h"
#include "ui/typhoon/typhoon_map_layers.h"
#include "ui/typhoon/typhoon_view_state.h"
#include "ui/typhoon/typhoon_weather_layers.h"
#include "ui/typhoon/typhoon_weather_overlay.h"

namespace {

using namespace varnek;

constexpr int kTrackPoints = 150;

QApplication& application() {
    return bench_map::application("bench_app_typhoon_map");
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

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Wall time and the UI thread's CPU time since it was made: on a loaded machine the wall time
// counts waiting for a core too, the CPU time only the UI loop's own work.
class Stopwatch {
public:
    double wallMs() const {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_wall)
            .count();
    }
    double cpuMs() const { return threadCpuMs() - m_cpu; }

private:
    std::chrono::steady_clock::time_point m_wall = std::chrono::steady_clock::now();
    double m_cpu = threadCpuMs();
};

struct Timings {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;

    void add(const Stopwatch& watch) {
        wallMs.push_back(watch.wallMs());
        cpuMs.push_back(watch.cpuMs());
    }
};

void paintFrame(MapRenderer& renderer, QImage& target, const MapCamera& camera, bool settled) {
    QPainter painter(&target);
    renderer.paint(painter, camera, MapRenderer::Mode::Async, settled);
}

// Frames, as the tiles made on workers come in, until one shows every tile exact.
void paintUntilWhole(MapRenderer& renderer, QImage& target, const MapCamera& camera) {
    while (!isWhole(renderer.lastFrame())) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        paintFrame(renderer, target, camera, true);
    }
}

void report(benchmark::State& state, const Timings& timings) {
    state.counters["p50_ms"] = bench_map::percentile(timings.wallMs, 0.5);
    state.counters["p95_ms"] = bench_map::percentile(timings.wallMs, 0.95);
    state.counters["max_ms"] = *std::max_element(timings.wallMs.begin(), timings.wallMs.end());
    state.counters["cpu_p50_ms"] = bench_map::percentile(timings.cpuMs, 0.5);
    state.counters["cpu_p95_ms"] = bench_map::percentile(timings.cpuMs, 0.95);
}

const MapCamera kStart({25, 140}, 4.6, QSizeF(bench_map::kViewSize));

// The page's map over the generated basemap.
struct TyphoonMap : bench_map::GeneratedBasemapMap {
    TyphoonMap()
        : GeneratedBasemapMap(kStart, 2, 12, QColor(0xE0, 0xE0, 0xE0)), view(typhoonState()) {
        rebuild();
    }
    void rebuild() {
        scene.setLayers(MapSlot::DetailProduct,
                        typhoon_map_layers::build(view, view.typhoon->name, {}));
    }

    TyphoonViewState view;
};

// Steady frames of a slow pan.
void BM_TyphoonSteadyFrame(benchmark::State& state) {
    application();
    TyphoonMap map;
    map.warm(kStart);
    MapRenderer renderer(map.scene);
    QImage target = bench_map::frameTarget();
    paintFrame(renderer, target, kStart, true);
    Timings frames;
    int frame = 0;
    for (auto _ : state) {
        const QPointF centre = kStart.project(kStart.center()) + QPointF(++frame % 40, 0);
        const MapCamera camera = kStart.withCenterZoom(kStart.unproject(centre), kStart.zoom());
        map.moveTo(camera);
        const Stopwatch watch;
        paintFrame(renderer, target, camera, true);
        frames.add(watch);
    }
    report(state, frames);
}
BENCHMARK(BM_TyphoonSteadyFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

// A scripted run: a 600 px pan, then a zoom from 4.6 to 7 (new tile zooms coming in), then
// settled frames.
void BM_TyphoonPanAndZoom(benchmark::State& state) {
    application();
    Timings frames;
    for (auto _ : state) {
        TyphoonMap map;
        map.warm(kStart);
        MapRenderer renderer(map.scene);
        QImage target = bench_map::frameTarget();
        MapCamera camera = kStart;
        const auto frame = [&](bool settled) {
            map.moveTo(camera);
            const Stopwatch watch;
            paintFrame(renderer, target, camera, settled);
            frames.add(watch);
        };
        for (int i = 0; i < 60; ++i) {
            camera = camera.withCenterZoom(
                camera.unproject(camera.project(camera.center()) + QPointF(10, 0)), camera.zoom());
            frame(true);
        }
        const LatLng centre = camera.center();
        for (int i = 1; i <= 40; ++i) {
            camera = camera.withCenterZoom(centre, 4.6 + 2.4 * i / 40);
            frame(false);
        }
        for (int i = 0; i < 30; ++i) {
            frame(true);
        }
    }
    report(state, frames);
}
BENCHMARK(BM_TyphoonPanAndZoom)->Iterations(1)->Unit(benchmark::kMillisecond);

// A step to the previous point: every layer built again from the page state, then a frame.
void BM_TyphoonPointStep(benchmark::State& state) {
    application();
    TyphoonMap map;
    map.warm(kStart);
    MapRenderer renderer(map.scene);
    QImage target = bench_map::frameTarget();
    paintFrame(renderer, target, kStart, true);
    paintUntilWhole(renderer, target, kStart);
    Timings steps;
    int uncovered = 0;
    for (auto _ : state) {
        const Stopwatch watch;
        map.view.pointIndex = map.view.pointIndex > 0 ? map.view.pointIndex - 1 : kTrackPoints - 1;
        map.rebuild();
        paintFrame(renderer, target, kStart, true);
        steps.add(watch);
        // The new drawing's tiles are made on workers: until then the old ones stand in, each
        // at the place of one that is missing.
        const MapFrameStats& shown = renderer.lastFrame();
        uncovered += std::max(0, shown.missingTiles - shown.scaledTiles);
        // A person steps far slower than the workers draw: the map is whole before the next.
        paintUntilWhole(renderer, target, kStart);
    }
    report(state, steps);
    state.counters["uncovered_tiles"] = uncovered;
}
BENCHMARK(BM_TyphoonPointStep)->Iterations(100)->Unit(benchmark::kMillisecond);

constexpr int kRadarFrames = 24;
constexpr qint64 kFrameStepS = 600;

// Rain radar frames ten minutes apart, named as the radar source names them.
std::optional<QList<WxFrame>> radarFrames() {
    QList<WxFrame> frames;
    const qint64 first = 1'719'792'000;
    for (int i = 0; i < kRadarFrames; ++i) {
        const qint64 at = first + i * kFrameStepS;
        frames.append(
            {.images = std::nullopt,
             .time = QDateTime::fromSecsSinceEpoch(at, QTimeZone::utc()),
             .tileSource =
                 QStringLiteral("wx-rainviewer-%1-%2").arg(at).arg(at, 12, 16, QLatin1Char('0')),
             .zoom = 7});
    }
    return frames;
}

// The page's overlay over the track map, fed by the tile stand-in through a real tile client.
struct PlayingOverlay {
    PlayingOverlay()
        : identity(tile_standin::TileStandinIdentity::throwaway()),
          tiles(identity),
          client(std::make_unique<TileClient>(
              Clock::system(), std::make_unique<NetworkHttpClient>(trust()),
              TileHosts{.jma = tiles.authority(), .radar = tiles.authority()}, cache.path())),
          layers([this]() -> TileClient& { return *client; }, map.scene, map.controller) {
        map.view.overlayKind = WxKind::radar;
        map.view.radarSource = WxRadarSource::rainViewer;
        map.view.framesSource = QStringLiteral("weather-rainviewer");
        map.view.frames = radarFrames();
    }
    QSslConfiguration trust() const {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates({identity.certificate});
        return configuration;
    }
    void show(int index) {
        map.view.frameIndex = index;
        layers.apply(typhoon_weather_overlay::overlayLayers(map.view, CloudPolicy{}));
    }
    // The tiles of a frame asked for and drawn, as a step of playback gives them time to be.
    void settle(int index) {
        const QString id = *(*map.view.frames)[index].tileSource;
        TileLayer* layer = layers.tiles() ? layers.tiles()->layerOf(id) : nullptr;
        while (layer != nullptr && !layer->isSettled()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
    }

    TyphoonMap map;
    QTemporaryDir cache;
    tile_standin::TileStandinIdentity identity;
    tile_standin::TileStandin tiles;
    std::unique_ptr<TileClient> client;
    TyphoonWeatherLayers layers;
};

// Playback of 24 radar frames: each step builds the overlay of the next frame and draws a frame,
// the frame after it starting to load unseen on the loop's next turn; between steps the next
// frame's tiles come in, as the 700 ms of a step allow.
void BM_TyphoonPlayingTileOverlay(benchmark::State& state) {
    application();
    PlayingOverlay overlay;
    overlay.map.warm(kStart);
    MapRenderer renderer(overlay.map.scene);
    QImage target = bench_map::frameTarget();
    overlay.show(0);
    overlay.settle(0);
    overlay.settle(1);
    // Play is pressed on the map as shown, its track's tiles made.
    paintFrame(renderer, target, kStart, true);
    paintUntilWhole(renderer, target, kStart);
    Timings steps;
    Timings turns;
    int shown = 0;
    for (auto _ : state) {
        shown = (shown + 1) % kRadarFrames;
        const Stopwatch watch;
        overlay.show(shown);
        paintFrame(renderer, target, kStart, true);
        steps.add(watch);
        // The loop's next turn, which starts the frame after it loading unseen.
        const Stopwatch turn;
        QCoreApplication::processEvents();
        turns.add(turn);
        overlay.settle((shown + 1) % kRadarFrames);
    }
    report(state, steps);
    state.counters["turn_p95_ms"] = bench_map::percentile(turns.wallMs, 0.95);
    state.counters["turn_cpu_p95_ms"] = bench_map::percentile(turns.cpuMs, 0.95);
    state.counters["tile_requests"] = double(overlay.tiles.requests().size());
}
BENCHMARK(BM_TyphoonPlayingTileOverlay)->Iterations(48)->Unit(benchmark::kMillisecond);

// A 960 × 720 cloud picture of one frame, PNG, as an image source sends it.
QByteArray cloudPicture(int frame) {
    QImage image(960, 720, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double value =
                0.5 + 0.3 * std::sin((x + 6 * frame) / 61.0) * std::sin((y - 2 * frame) / 43.0) +
                0.2 * std::sin((x + y + 9 * frame) / 97.0);
            line[x] = qRgba(255, 255, 255, std::clamp(int((value - 0.55) * 560), 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// 18 picture frames shown one after another, each decoded before the next is asked for: the
// longest time the UI loop went without turning.
void BM_TyphoonImageFramesUiLoop(benchmark::State& state) {
    application();
    TyphoonMap map;
    TyphoonWeatherLayers layers([]() -> TileClient& { std::abort(); }, map.scene, map.controller);
    QList<WxFrame> frames;
    for (int i = 0; i < 18; ++i) {
        frames.append({.images = QList{WxImage{cloudPicture(i), 0.0, 100.0, 45.0, 160.0}},
                       .time = QDateTime::fromSecsSinceEpoch(1'719'792'000 + i * kFrameStepS,
                                                             QTimeZone::utc())});
    }
    map.view.overlayKind = WxKind::satellite;
    map.view.satSource = WxSatSource::zjCloud;
    map.view.framesSource = QStringLiteral("weather-zj-cloud");
    map.view.frames = frames;
    double worstStall = 0.0;
    for (auto _ : state) {
        QElapsedTimer sinceTurn;
        QTimer turns;
        turns.setInterval(0);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            worstStall = std::max(worstStall, double(sinceTurn.nsecsElapsed()) / 1e6);
            sinceTurn.restart();
        });
        turns.start();
        sinceTurn.start();
        for (int i = 0; i < 18; ++i) {
            map.view.frameIndex = i;
            layers.apply(typhoon_weather_overlay::overlayLayers(map.view, CloudPolicy{}));
            while (layers.images().isDecoding()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            }
        }
        worstStall = std::max(worstStall, double(sinceTurn.nsecsElapsed()) / 1e6);
    }
    state.counters["max_ui_stall_ms"] = worstStall;
    state.counters["picture_kib"] = double(frames.front().images->front().bytes.size()) / 1024;
}
BENCHMARK(BM_TyphoonImageFramesUiLoop)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
