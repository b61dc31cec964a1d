// Frames of the ShakeMap event map at 1920 × 1080, drawn as the page draws them: its 900 × 900
// raster in the page's image overlay, and above it the layers the page's builder makes of 0.5 MMI
// contours, 700 felt reports, 300 stations, a rupture polygon and the epicentre, over a basemap
// of generated street-like tiles (fetching them is app_tiles' work). The field is synthetic: the
// figures depend on sizes, not on values. The figures to hold: p95 frame ≤ 8 ms in a steady pan,
// no frame of the scripted pan and zoom over 16 ms, and after a switch to a cached metric its
// raster on the map in the next frame. Run pinned, e.g.
// taskset -c 2 build/bench/bin/bench_app_shakemap_map, and give the load average.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <qcoro/qcorotask.h>

#include "map/kit/layers/image_overlay.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "services/products/shakemap/shakemap_raster.h"
#include "support/map_frames.h"
#include "ui/shakemap/shakemap_map_layers.h"
#include "ui/shakemap/shakemap_map_state.h"

namespace {

using namespace varnek;
using namespace varnek::bench_map;

constexpr double kEpicentreLat = 38.3;
constexpr double kEpicentreLon = 142.4;
constexpr int kGridSide = 450;  // the raster doubles it: 900 × 900
constexpr double kGridHalfSpan = 4.0;
constexpr int kFeltReports = 700;
constexpr int kStations = 300;
const MapCamera kStart({kEpicentreLat, kEpicentreLon}, 7.0, QSizeF(kViewSize));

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

// The page's map over the generated basemap with its raster overlay and detail layers, for a
// state holding the packs of MMI and PGA.
struct ShakemapBenchMap : GeneratedBasemapMap {
    ShakemapBenchMap()
        : GeneratedBasemapMap(kStart, 2, 14, QColor(0xE0, 0xE0, 0xE0)),
          raster(scene, MapSlot::DetailRaster) {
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

    // Whether the raster on the map is the shown metric's.
    bool showsItsRaster() const {
        const MapLayerList& layers = scene.layers(MapSlot::DetailRaster);
        const auto* layer =
            layers.isEmpty() ? nullptr : dynamic_cast<const ImageOverlayLayer*>(layers[0].get());
        return layer != nullptr && !layer->images().isEmpty() &&
               layer->images()[0].image.cacheKey() == state.pack()->raster.image.cacheKey();
    }

    ShakemapMapState state;
    ImageOverlay raster;
};

// Steady frames of a slow pan east, 1 px a frame over 40 px, again and again.
void BM_ShakemapMapSteadyPan(benchmark::State& state) {
    application("bench_app_shakemap_map");
    measureSteadyPan<ShakemapBenchMap>(state, kStart);
}
BENCHMARK(BM_ShakemapMapSteadyPan)->Iterations(300)->Unit(benchmark::kMillisecond);

// A 600 px pan, a zoom in by 2.4 while it moves, then settled frames, on a fresh map each run.
void BM_ShakemapMapPanAndZoom(benchmark::State& state) {
    application("bench_app_shakemap_map");
    measurePanAndZoom<ShakemapBenchMap>(state, kStart);
}
BENCHMARK(BM_ShakemapMapPanAndZoom)->Iterations(1)->Unit(benchmark::kMillisecond);

// Switches between two cached metrics as the page does: the time until the new raster is on
// the map (raster_ms: within one 60 Hz frame, 16.7 ms, it is drawn in the next frame) and the
// first frame after it.
void BM_ShakemapMapCachedMetricSwitch(benchmark::State& state) {
    application("bench_app_shakemap_map");
    ShakemapBenchMap map;
    map.warm(kStart);
    MapRenderer renderer(map.scene);
    QImage target = frameTarget();
    settleFrames(renderer, target, kStart);
    std::vector<double> frameMs;
    std::vector<double> rasterMs;
    bool pga = false;
    for (auto _ : state) {
        pga = !pga;
        const auto start = std::chrono::steady_clock::now();
        map.show(pga ? ShakemapMetric::pga : ShakemapMetric::mmi);
        while (!map.showsItsRaster()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        }
        rasterMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        frameMs.push_back(timedFrame(renderer, target, kStart, true));
    }
    report(state, frameMs);
    state.counters["raster_p50_ms"] = percentile(rasterMs, 0.5);
    state.counters["raster_p95_ms"] = percentile(rasterMs, 0.95);
    state.counters["raster_max_ms"] = *std::max_element(rasterMs.begin(), rasterMs.end());
}
BENCHMARK(BM_ShakemapMapCachedMetricSwitch)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
