// Frames of the ShakeMap event map at 1920 × 1080, drawn as the page draws them: its 900 × 900
// raster in the page's image overlay, and above it the layers the page's builder makes of 0.5 MMI
// contours, 700 felt reports, 300 stations, a rupture polygon and the epicentre, over a basemap
// of generated tiles (fetching them is app_tiles' work). The field is synthetic: the figures
// depend on sizes, not on values. The figures to hold: p95 frame ≤ 8 ms in a steady pan, no
// frame of the scripted pan and zoom over 16 ms, and after a switch to a cached metric its
// raster on the map in the next frame. Run
// pinned, e.g. taskset -c 2 build/bench/bin/bench_app_shakemap_map, and give the load average.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <qcoro/qcorotask.h>

#include "map/kit/layers/image_overlay.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/tiles/tile_image.h"
#include "map/kit/tiles/tile_layer.h"
#include "map/kit/widget/map_controller.h"
#include "services/products/shakemap/shakemap_raster.h"
#include "ui/shakemap/shakemap_map_layers.h"
#include "ui/shakemap/shakemap_map_state.h"

namespace {

using namespace varnek;

const QSize kView(1920, 1080);
constexpr double kEpicentreLat = 38.3;
constexpr double kEpicentreLon = 142.4;
constexpr int kGridSide = 450;  // the raster doubles it: 900 × 900
constexpr double kGridHalfSpan = 4.0;
constexpr int kFeltReports = 700;
constexpr int kStations = 300;
const MapCamera kStart({kEpicentreLat, kEpicentreLon}, 7.0, QSizeF(kView));

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_shakemap_map";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// A basemap tile painted from its address: sea, a coast band and a grid of roads.
class BenchTile final : public TileImage {
public:
    explicit BenchTile(TileCoordinates tile) : m_tile(tile.wrapped()) {}
    bool sameImage(const TileImage& other) const override {
        const auto* bench = dynamic_cast<const BenchTile*>(&other);
        return bench != nullptr && bench->m_tile == m_tile;
    }
    size_t hash() const override { return qHash(m_tile); }
    QCoro::Task<TileImageLoad> load() const override {
        QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xAA, 0xD3, 0xDF));
        QPainter painter(&image);
        const int shift = (m_tile.x * 11 + m_tile.y * 5) % 80;
        painter.fillRect(QRect(0, shift, 256, 256 - shift), QColor(0xF2, 0xEF, 0xE9));
        painter.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), 3));
        for (int at = shift % 41; at < 256; at += 41) {
            painter.drawLine(at, shift, at, 256);
            painter.drawLine(0, at, 256, at);
        }
        co_return TileImageLoad{image, {}};
    }

private:
    TileCoordinates m_tile;
};

class BenchTiles final : public TileProvider {
public:
    std::shared_ptr<const TileImage> imageFor(TileCoordinates tile) const override {
        return std::make_shared<BenchTile>(tile);
    }
};

double distanceDeg(double lat, double lon) {
    return std::hypot(lat - kEpicentreLat, (lon - kEpicentreLon) * 0.78);
}

double mmiAt(double lat, double lon) {
    return std::max(1.0, 8.6 - 2.2 * std::log1p(distanceDeg(lat, lon) / 0.3));
}

ShakemapGrid grid(ShakemapMetric metric) {
    ShakemapGrid made{metric,
                      kGridSide,
                      kGridSide,
                      kEpicentreLon - kGridHalfSpan,
                      kEpicentreLon + kGridHalfSpan,
                      kEpicentreLat - kGridHalfSpan,
                      kEpicentreLat + kGridHalfSpan,
                      {}};
    made.values.resize(qsizetype(kGridSide) * kGridSide);
    for (int row = 0; row < kGridSide; ++row) {
        for (int column = 0; column < kGridSide; ++column) {
            const double mmi =
                mmiAt(made.south + row * made.dLat(), made.west + column * made.dLon());
            // The other metrics as natural logarithms of g, rising with MMI.
            made.values[qsizetype(row) * kGridSide + column] =
                float(metric == ShakemapMetric::mmi ? mmi : (mmi - 9.0) * 0.9);
        }
    }
    return made;
}

// The circle where the field equals mmi.
ShakemapContour contour(double mmi) {
    const double radius = 0.3 * std::expm1((8.6 - mmi) / 2.2);
    QList<LatLng> ring;
    for (int step = 0; step <= 180; ++step) {
        const double angle = 2 * M_PI * step / 180;
        ring.append({kEpicentreLat + radius * std::sin(angle),
                     kEpicentreLon + radius * std::cos(angle) / 0.78});
    }
    return {mmi, {ring}};
}

ShakemapStation station(int index, ShakemapStationKind kind, double spread) {
    const double angle = index * 2.399963;  // spread evenly around the epicentre
    const double distance = spread * std::sqrt(index + 0.5);
    ShakemapStation made;
    made.id = QStringLiteral("S%1").arg(index);
    made.kind = kind;
    made.latitude = kEpicentreLat + distance * std::sin(angle);
    made.longitude = kEpicentreLon + distance * std::cos(angle);
    made.mmi = mmiAt(made.latitude, made.longitude);
    made.flagged = index % 17 == 0;
    return made;
}

// The grid and its raster decoded, as the page keeps them.
ShakemapGridPack pack(ShakemapMetric metric) {
    ShakemapGrid made = grid(metric);
    QList<EncodedOverlayImage> encoded{{renderShakemapRaster(ShakemapRasterJob::fromGrid(made)).png,
                                        {made.south, made.west, made.north, made.east}}};
    QList<MapOverlayImage> decoded = QCoro::waitFor(decodeOverlayImages(std::move(encoded)));
    return {std::move(made), decoded.value(0)};
}

// The page's map: its scene and controller, basemap, raster overlay and detail layers, for a
// state holding the packs of MMI and PGA.
struct ShakemapBenchMap {
    ShakemapBenchMap()
        : controller(kStart, 2, 14),
          tiles(scene, controller,
                TileLayerOptions{.provider = std::make_shared<BenchTiles>(),
                                 .minZoom = 2,
                                 .maxZoom = 14,
                                 .minNativeZoom = 2,
                                 .maxNativeZoom = 14}),
          raster(scene, MapSlot::DetailRaster) {
        scene.setBackground(QColor(0xE0, 0xE0, 0xE0));
        controller.setViewSize(QSizeF(kView), 1.0);
        scene.setLayers(MapSlot::StreetBasemap, {tiles.drawing()});
        for (double mmi = 2.0; mmi <= 8.0; mmi += 0.5) {
            state.contours.append(contour(mmi));
        }
        for (int i = 0; i < kFeltReports; ++i) {
            state.stations.append(station(i, ShakemapStationKind::macroseismic, 0.1));
        }
        for (int i = 0; i < kStations; ++i) {
            state.stations.append(station(i, ShakemapStationKind::seismic, 0.2));
        }
        state.rupture.polygons = {{{38.9, 142.9}, {37.7, 142.2}, {37.6, 142.6}, {38.8, 143.3}}};
        for (const ShakemapMetric metric : {ShakemapMetric::mmi, ShakemapMetric::pga}) {
            state.packs.insert(ShakemapMapState::packKey(metric, false), pack(metric));
        }
        show(ShakemapMetric::mmi);
    }

    // What the page does for a metric whose pack is cached: its layers built again and its
    // decoded raster handed to the overlay.
    void show(ShakemapMetric metric) {
        state.metric = metric;
        scene.setLayers(MapSlot::DetailProduct,
                        shakemap_map_layers::build(state, {QStringLiteral("Epicentre")}, {}));
        raster.showDecoded({state.pack()->raster}, 1.0);
    }

    void moveTo(const MapCamera& camera) {
        controller.move(camera.center(), camera.zoom());
        QCoreApplication::processEvents();
    }

    // Until the tiles and the raster are in and the renderer draws whole frames.
    void settle(MapRenderer& renderer, QImage& target, const MapCamera& camera) {
        moveTo(camera);
        for (int frame = 0; frame < 1'000; ++frame) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QPainter painter(&target);
            renderer.paint(painter, camera, MapRenderer::Mode::Async, true);
            if (tiles.isSettled() && !raster.isDecoding() && isWhole(renderer.lastFrame())) {
                return;
            }
        }
    }

    ShakemapMapState state;
    MapScene scene;
    MapController controller;
    TileLayer tiles;
    ImageOverlay raster;
};

double frameMs(MapRenderer& renderer, QImage& target, const MapCamera& camera, bool settled) {
    const auto start = std::chrono::steady_clock::now();
    {
        QPainter painter(&target);
        renderer.paint(painter, camera, MapRenderer::Mode::Async, settled);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[size_t(share * double(values.size() - 1))];
}

void count(benchmark::State& state, const std::vector<double>& frames) {
    state.counters["p50_ms"] = percentile(frames, 0.5);
    state.counters["p95_ms"] = percentile(frames, 0.95);
    state.counters["max_ms"] = *std::max_element(frames.begin(), frames.end());
}

MapCamera panned(const MapCamera& from, double pixels) {
    return from.withCenterZoom(from.unproject(from.project(from.center()) + QPointF(pixels, 0)),
                               from.zoom());
}

QImage target() {
    QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

// The map with its renderer and frame, settled at the start.
struct SettledMap {
    SettledMap() { map.settle(renderer, image, kStart); }

    QApplication& app = application();  // before any object of the map
    ShakemapBenchMap map;
    MapRenderer renderer{map.scene};
    QImage image = target();
};

// Steady frames of a slow pan east, 1 px a frame over 40 px, again and again.
void BM_ShakemapMapSteadyPan(benchmark::State& state) {
    SettledMap settled;
    std::vector<double> frames;
    int frame = 0;
    for (auto _ : state) {
        const MapCamera camera = panned(kStart, ++frame % 40);
        settled.map.moveTo(camera);
        frames.push_back(frameMs(settled.renderer, settled.image, camera, true));
    }
    count(state, frames);
}
BENCHMARK(BM_ShakemapMapSteadyPan)->Iterations(300)->Unit(benchmark::kMillisecond);

// A 600 px pan, a zoom in by 2.4 while it moves, then settled frames, on a fresh map each run.
void BM_ShakemapMapPanAndZoom(benchmark::State& state) {
    std::vector<double> frames;
    for (auto _ : state) {
        SettledMap settled;
        MapCamera camera = kStart;
        const auto frame = [&](bool zoomSettled) {
            settled.map.moveTo(camera);
            frames.push_back(frameMs(settled.renderer, settled.image, camera, zoomSettled));
        };
        for (int i = 0; i < 60; ++i) {
            camera = panned(camera, 10);
            frame(true);
        }
        const LatLng centre = camera.center();
        for (int i = 1; i <= 40; ++i) {
            camera = camera.withCenterZoom(centre, kStart.zoom() + 2.4 * i / 40);
            frame(false);
        }
        for (int i = 0; i < 30; ++i) {
            frame(true);
        }
    }
    count(state, frames);
}
BENCHMARK(BM_ShakemapMapPanAndZoom)->Iterations(1)->Unit(benchmark::kMillisecond);

// Switches between two cached metrics as the page does: the time until the new raster is on
// the map (raster_ms: within one 60 Hz frame, 16.7 ms, it is drawn in the next frame) and the
// first frame after it.
void BM_ShakemapMapCachedMetricSwitch(benchmark::State& state) {
    SettledMap settled;
    ShakemapBenchMap& map = settled.map;
    std::vector<double> frames;
    std::vector<double> rasterMs;
    bool pga = false;
    for (auto _ : state) {
        pga = !pga;
        const auto start = std::chrono::steady_clock::now();
        map.show(pga ? ShakemapMetric::pga : ShakemapMetric::mmi);
        while (map.raster.isDecoding()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        }
        rasterMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        frames.push_back(frameMs(settled.renderer, settled.image, kStart, true));
    }
    count(state, frames);
    state.counters["raster_p95_ms"] = percentile(rasterMs, 0.95);
    state.counters["raster_max_ms"] = *std::max_element(rasterMs.begin(), rasterMs.end());
}
BENCHMARK(BM_ShakemapMapCachedMetricSwitch)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
