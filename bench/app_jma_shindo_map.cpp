// The JMA intensity database's station work: the automatic level and the stations to draw for
// an event of 2,000 stations (1,800 drawn), and one keystroke in the station picker over the
// 4,372 stations of JMA's station list (at most 300 rows listed).
// The event map's frames at 1920 × 1080: the stand-in's 2011-03-11 event (its VXSE53 sample's
// 2,400 stations, 2,180 of them placed by today's station list) drawn by the page's own marker
// builder, at the level the page picks (at most 600 badges) and with every class shown (1,800
// badges, the most the page draws). The figures to hold: p95 frame ≤ 8 ms in a steady pan, no
// frame of the scripted pan and zoom over 16 ms, a hover hit ≤ 1 ms. Run pinned, e.g.
// taskset -c 2 build/bench/bin/bench_app_jma_shindo_map.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "map/kit/layers/marker_layer.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/render/map_scene.h"
#include "services/products/jma_shindo/jma_shindo_wire.h"
#include "ui/jma_shindo/jma_shindo_map_markers.h"

#include "ui/jma_shindo/jma_shindo_map_stations.h"
#include "ui/jma_shindo/jma_shindo_multi_pick_dialog.h"

namespace {

using namespace varnek;

constexpr int kEventStations = 2'000;
constexpr int kListedStations = 4'372;
constexpr QStringView kStationCodes[] = {u"1", u"2", u"3", u"4", u"A", u"B", u"C", u"D", u"7"};

const QSize kShindoViewSize(1920, 1080);
// Tohoku and its coasts fill the view.
const MapCamera kShindoStart({38.3, 140.6}, 7.2, QSizeF(kShindoViewSize));

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_jma_shindo_map";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

JmaShindoDetail standinTohoku() {
    QFile file(QStringLiteral(VARNEK_STANDIN_PRODUCTS "/shindo.event.20110311144600.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const nlohmann::json product = nlohmann::json::parse(file.readAll().toStdString());
    return jma_shindo_wire::detailFromFeed(product.at("data"));
}

// The page's map layer at a level: badges, then the epicentres.
std::shared_ptr<MarkerLayer> shindoLayer(const JmaShindoDetail& detail, int level) {
    QList<MapMarker> markers =
        jma_shindo_map::stationMarkers(jma_shindo_map::visibleStations(detail, level));
    markers += jma_shindo_map::epicenterMarkers(detail.hypocenters, QStringLiteral("震央"));
    return std::make_shared<MarkerLayer>(std::move(markers));
}

double shindoPercentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

void reportShindoFrames(benchmark::State& state, const std::vector<double>& frameMs,
                        qsizetype badges) {
    state.counters["badges"] = double(badges);
    state.counters["p50_ms"] = shindoPercentile(frameMs, 0.5);
    state.counters["p95_ms"] = shindoPercentile(frameMs, 0.95);
    state.counters["max_ms"] = *std::max_element(frameMs.begin(), frameMs.end());
}

double timedShindoFrame(MapRenderer& renderer, QImage& target, const MapCamera& camera,
                        bool settled) {
    const auto start = std::chrono::steady_clock::now();
    {
        QPainter painter(&target);
        renderer.paint(painter, camera, MapRenderer::Mode::Async, settled);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The level the page picks after loading (0 for every class).
int shindoLevel(const JmaShindoDetail& detail, bool everyClass) {
    return everyClass ? 0 : jma_shindo_map::autoLevel(detail);
}

// Steady frames of a slow pan; range(0) 1 shows every class.
void BM_ShindoMapSteadyFrame(benchmark::State& state) {
    application();
    const JmaShindoDetail detail = standinTohoku();
    const int level = shindoLevel(detail, state.range(0) == 1);
    MapScene scene;
    scene.setBackground(QColor(0x12, 0x16, 0x1C));
    scene.setLayers(MapSlot::DetailProduct, {shindoLayer(detail, level)});
    MapRenderer renderer(scene);
    QImage target(kShindoViewSize, QImage::Format_ARGB32_Premultiplied);
    timedShindoFrame(renderer, target, kShindoStart, true);
    std::vector<double> frameMs;
    int frame = 0;
    for (auto _ : state) {
        const QPointF centre =
            kShindoStart.project(kShindoStart.center()) + QPointF(++frame % 40, 0);
        const MapCamera camera =
            kShindoStart.withCenterZoom(kShindoStart.unproject(centre), kShindoStart.zoom());
        frameMs.push_back(timedShindoFrame(renderer, target, camera, true));
    }
    reportShindoFrames(state, frameMs, jma_shindo_map::visibleStations(detail, level).size());
}
BENCHMARK(BM_ShindoMapSteadyFrame)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMillisecond);

// A scripted run with every class shown: a 600 px pan, a zoom from 7.2 to 10 and back out to
// 5, then settled frames.
void BM_ShindoMapPanAndZoom(benchmark::State& state) {
    application();
    const JmaShindoDetail detail = standinTohoku();
    std::vector<double> frameMs;
    for (auto _ : state) {
        MapScene scene;
        scene.setBackground(QColor(0x12, 0x16, 0x1C));
        scene.setLayers(MapSlot::DetailProduct, {shindoLayer(detail, 0)});
        MapRenderer renderer(scene);
        QImage target(kShindoViewSize, QImage::Format_ARGB32_Premultiplied);
        MapCamera camera = kShindoStart;
        for (int i = 0; i < 60; ++i) {
            camera = camera.withCenterZoom(
                camera.unproject(camera.project(camera.center()) + QPointF(10, 0)), camera.zoom());
            frameMs.push_back(timedShindoFrame(renderer, target, camera, true));
        }
        const LatLng centre = camera.center();
        for (int i = 1; i <= 40; ++i) {
            camera = camera.withCenterZoom(centre, 7.2 + 2.8 * i / 40);
            frameMs.push_back(timedShindoFrame(renderer, target, camera, false));
        }
        for (int i = 1; i <= 50; ++i) {
            camera = camera.withCenterZoom(centre, 10.0 - 5.0 * i / 50);
            frameMs.push_back(timedShindoFrame(renderer, target, camera, false));
        }
        for (int i = 0; i < 30; ++i) {
            frameMs.push_back(timedShindoFrame(renderer, target, camera, true));
        }
    }
    reportShindoFrames(state, frameMs, jma_shindo_map::visibleStations(detail, 0).size());
}
BENCHMARK(BM_ShindoMapPanAndZoom)->Iterations(1)->Unit(benchmark::kMillisecond);

// The tooltip under the pointer with every class shown, over badges and over empty sea.
void BM_ShindoMapHoverHit(benchmark::State& state) {
    application();
    const JmaShindoDetail detail = standinTohoku();
    const std::shared_ptr<MarkerLayer> layer = shindoLayer(detail, 0);
    const QList<JmaShindoStation> drawn = jma_shindo_map::visibleStations(detail, 0);
    std::vector<QPointF> points;
    for (qsizetype i = 0; i < drawn.size(); i += 97) {
        points.push_back(
            kShindoStart.latLngToScreen({drawn.at(i).latitude, drawn.at(i).longitude}));
    }
    points.emplace_back(1900, 20);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(layer->tooltipAt(kShindoStart, points[next++ % points.size()]));
    }
}
BENCHMARK(BM_ShindoMapHoverHit)->Unit(benchmark::kMicrosecond);

// Weak stations far outnumber strong ones, as in a large earthquake.
JmaShindoDetail largeEvent() {
    JmaShindoDetail detail;
    for (int i = 0; i < kEventStations; ++i) {
        const int strength = (i * i) % 97 < 60 ? 0 : (i * 7) % 9;
        detail.stations.append({QString::number(5'300'000 + i),
                                QStringLiteral("観測点"),
                                34.0 + (i % 50) * 0.05,
                                134.0 + (i / 50) * 0.05,
                                kStationCodes[strength].toString(),
                                {},
                                {},
                                i % 13});
    }
    return detail;
}

void BM_AutoLevelAndVisibleStations(benchmark::State& state) {
    const JmaShindoDetail detail = largeEvent();
    for (auto _ : state) {
        const int level = jma_shindo_map::autoLevel(detail);
        benchmark::DoNotOptimize(jma_shindo_map::visibleStations(detail, 0));
        benchmark::DoNotOptimize(jma_shindo_map::visibleStations(detail, level));
    }
}
BENCHMARK(BM_AutoLevelAndVisibleStations)->Unit(benchmark::kMillisecond);

void BM_StationPickerKeystroke(benchmark::State& state) {
    application();
    QList<JmaShindoPickItem> items;
    for (int i = 0; i < kListedStations; ++i) {
        items.append({QString::number(1'000'000 + i * 7), QStringLiteral("観測点%1町").arg(i)});
    }
    JmaShindoMultiPickDialog dialog(QStringLiteral("Station"), items, {});
    // Texts that match one station or none scan the whole list; the first 300 matches of a
    // common text end the search early.
    const QString texts[] = {QStringLiteral("観測点4371町"), QStringLiteral("札幌"),
                             QStringLiteral("町")};
    int next = 0;
    for (auto _ : state) {
        dialog.searchField()->setText(texts[next++ % 3]);
        benchmark::DoNotOptimize(dialog.listedItems().size());
    }
}
BENCHMARK(BM_StationPickerKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
