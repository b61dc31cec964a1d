// Frames of the CENC intensity map at 1920 × 1080: a report of 12 isoseismal areas (degrees 4
// to 9, two lobes each, 120-point rings) and 400 station markers, drawn as the page lays them
// (its contour layer, then the epicentre and the stations' markers) over a basemap of
// generated street-like tiles. The figures to hold: p95 frame ≤ 8 ms in a steady pan and no
// frame of the scripted pan and zoom over 16 ms. Run pinned, e.g.
// taskset -c 2 build/bench/bin/bench_app_cenc_map.

#include <benchmark/benchmark.h>

#include <cmath>

#include "map/kit/layers/marker_layer.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "map/layers/epicentre_icon.h"
#include "map/layers/intensity/cenc_intensity_markers.h"
#include "map/layers/intensity/cenc_report_contours.h"
#include "products/cenc_intensity_report.h"
#include "support/map_frames.h"

namespace {

using namespace varnek;
using namespace varnek::bench_map;

constexpr double kEpicentreLat = 28.5;
constexpr double kEpicentreLon = 87.45;
constexpr int kRingPoints = 120;
constexpr int kStations = 400;

// A wavy ellipse of the given half axes (degrees) around a point.
QList<CencGeoPoint> lobe(double lat, double lon, double halfLat, double halfLon) {
    QList<CencGeoPoint> ring;
    for (int step = 0; step <= kRingPoints; ++step) {
        const double angle = 2 * M_PI * step / kRingPoints;
        const double wave = 1 + 0.08 * std::sin(5 * angle);
        ring.append(
            {lon + halfLon * wave * std::cos(angle), lat + halfLat * wave * std::sin(angle)});
    }
    return ring;
}

CencIntensityReport benchReport() {
    CencIntensityReport report;
    report.eventId = 1;
    report.description = QStringLiteral("bench");
    for (int degree = 4; degree <= 9; ++degree) {
        const double scale = 1.6 - 0.25 * (degree - 4);
        report.polygons.append({degree, lobe(kEpicentreLat, kEpicentreLon, scale, scale * 0.7)});
        report.polygons.append(
            {degree, lobe(kEpicentreLat - scale * 0.5, kEpicentreLon + scale * 0.6, scale * 0.4,
                          scale * 0.3)});
    }
    for (int i = 0; i < kStations; ++i) {
        const double angle = i * 2.399963;  // the golden angle spreads them evenly
        const double distance = 2.6 * std::sqrt((i + 0.5) / kStations);
        report.stations.append(
            {QStringLiteral("ST%1").arg(i), kEpicentreLon + distance * std::cos(angle),
             kEpicentreLat + distance * 0.8 * std::sin(angle), 9.0 - 2.5 * distance});
    }
    return report;
}

const MapCamera kStart({kEpicentreLat, kEpicentreLon}, 7.2, QSizeF(kViewSize));

struct CencMap : GeneratedBasemapMap {
    CencMap() : GeneratedBasemapMap(kStart, 3, 15, Qt::black) {
        const CencIntensityReport report = benchReport();
        scene.setLayers(MapSlot::CencContours, {cencReportContours(report, false)});
        QList<MapMarker> markers{MapMarker{.point = {kEpicentreLat, kEpicentreLon},
                                           .size = {40, 40},
                                           .paint = paintEpicentreIcon}};
        markers += cencIntensityMarkers(TextLanguage::zh, &report);
        scene.setLayers(MapSlot::CencMarkers, {std::make_shared<MarkerLayer>(markers)});
    }
};

// Steady frames of a slow pan.
void BM_CencMapSteadyFrame(benchmark::State& state) {
    application("bench_app_cenc_map");
    measureSteadyPan<CencMap>(state, kStart);
}
BENCHMARK(BM_CencMapSteadyFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

// A scripted run: a 600 px pan, a zoom from 7.2 to 9.6 (new tile zooms coming in), then
// settled frames.
void BM_CencMapPanAndZoom(benchmark::State& state) {
    application("bench_app_cenc_map");
    measurePanAndZoom<CencMap>(state, kStart);
}
BENCHMARK(BM_CencMapPanAndZoom)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
