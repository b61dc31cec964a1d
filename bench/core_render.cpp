/*
 * Times the map renderer on whole scenes, both as direct C++ calls and through the export that
 * takes the scene and the viewport as JSON. One scene is synthetic, built once and shared by the
 * frame, culling and export benchmarks; the other joins real land outlines with generated stations
 * and wave circles. Both reach the export through the same hand-written scene writer, whose text
 * is prepared before the timed loop. The culling benchmark repeats the box and index steps alone,
 * to be compared with the full frame.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "core_assets.h"
#include "geojson/feature.h"
#include "json/number_pair.h"
#include "json/schema.h"
#include "map/render.h"
#include "map/scene_json.h"
#include "map/spatial.h"
#include "map/viewport_json.h"
#include "synthetic_coastline.h"
#include "varnek_core.h"

namespace {

using namespace varnek_core;
using map::scene::FeatureGeometry;
using map::scene::SceneLayer;
using map::scene::SceneLayerKind;

// One layer of about 10,000 vertices drawn as the given shape.
SceneLayer make_layer(SceneLayerKind kind, int shape, unsigned seed) {
    // Shape 0 makes one line feature per coastline, 1 one closed polygon per coastline, and any
    // other value one point feature per vertex. The layers thus have similar vertex counts but
    // very different feature counts: a point layer has about 10,000 features.
    SceneLayer layer;
    layer.id = "layer" + std::to_string(seed);
    layer.kind = kind;
    layer.style.fill = "#336699";
    layer.indexed = true;
    const std::vector<geo::Line> lines = varnek_bench::synthetic_coastline(10'000, seed);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const geo::Line& line = lines[i];
        switch (shape) {
            case 0:
                layer.features.push_back({FeatureGeometry::LineString{line}});
                break;
            case 1: {
                geo::Line ring = line;
                // The ring is closed by repeating its first point, which needs a line that is not
                // empty. Pushing an element of the same vector is allowed even when the push
                // reallocates.
                ring.push_back(ring.front());
                layer.features.push_back({FeatureGeometry::Polygon{{ring}}});
                break;
            }
            default:
                for (const geo::LonLat& point : line) {
                    layer.features.push_back({FeatureGeometry::Point{point}});
                }
        }
    }
    return layer;
}

// About 100,000 vertices in 10 layers: coasts, boundaries, faults and contours as
// lines, land and tsunami areas as polygons, stations and epicentres as points.
const map::scene::MapScene& world_scene() {
    static const map::scene::MapScene scene = [] {
        map::scene::MapScene made;
        const std::pair<SceneLayerKind, int> layers[] = {
            {SceneLayerKind::background, 1}, {SceneLayerKind::background, 0},
            {SceneLayerKind::boundary, 0},   {SceneLayerKind::fault, 0},
            {SceneLayerKind::tsunami, 1},    {SceneLayerKind::wave, 1},
            {SceneLayerKind::contour, 0},    {SceneLayerKind::station, 2},
            {SceneLayerKind::epicenter, 2},  {SceneLayerKind::label, 2},
        };
        // Seeds run from 1 to 10, one per layer, which also gives the layers the distinct ids
        // "layer1" to "layer10".
        unsigned seed = 1;
        for (const auto& [kind, shape] : layers) {
            made.layers.push_back(make_layer(kind, shape, seed++));
        }
        return made;
    }();
    return scene;
}

void write_points(json::Writer& writer, const geo::Line& line) {
    writer.begin_array();
    for (const geo::LonLat& point : line) {
        json::write_number_pair(writer, point.lon, point.lat);
    }
    writer.end_array();
}

// The scene's JSON form, as a caller of the export sends it.
std::string scene_json(const map::scene::MapScene& scene) {
    // Calls to the writer must nest as the JSON does: a key comes directly before its value, and
    // what is begun last is ended first. A field added to the scene's form has to be written here
    // too, since this function spells the fields out by hand.
    json::Writer writer;
    writer.begin_object();
    writer.key("layers");
    writer.begin_array();
    for (const SceneLayer& layer : scene.layers) {
        writer.begin_object();
        writer.key("id");
        writer.string(layer.id);
        writer.key("kind");
        json::write(writer, layer.kind);
        writer.key("style");
        json::write(writer, layer.style);
        writer.key("indexed");
        writer.boolean(layer.indexed);
        writer.key("features");
        writer.begin_array();
        for (const FeatureGeometry& feature : layer.features) {
            writer.begin_object();
            writer.key("type");
            // Coordinates gain one level of nesting per shape: a point is one pair, a line an
            // array of pairs, a polygon an array of rings. The last branch takes whatever is
            // neither point nor line as a polygon, and std::get throws if it is not, so a new
            // shape needs its own branch.
            if (const auto* point = std::get_if<FeatureGeometry::Point>(&feature.shape)) {
                writer.string("point");
                writer.key("coordinates");
                json::write_number_pair(writer, point->coordinates.lon, point->coordinates.lat);
            } else if (const auto* line =
                           std::get_if<FeatureGeometry::LineString>(&feature.shape)) {
                writer.string("line_string");
                writer.key("coordinates");
                write_points(writer, line->coordinates);
            } else {
                writer.string("polygon");
                writer.key("coordinates");
                writer.begin_array();
                for (const geo::Line& ring :
                     std::get<FeatureGeometry::Polygon>(feature.shape).coordinates) {
                    write_points(writer, ring);
                }
                writer.end_array();
            }
            writer.end_object();
        }
        writer.end_array();
        writer.end_object();
    }
    writer.end_array();
    writer.end_object();
    // The writer is given up here as an rvalue, so nothing may use it after this.
    return std::move(writer).text();
}

// The benchmark's first argument is the zoom; size and centre stay fixed, so figures for different
// arguments differ by zoom alone.
map::render::Viewport view_at(benchmark::State& state) {
    return {1280, 800, 135, 35, static_cast<double>(state.range(0))};
}

void BM_RenderFrame(benchmark::State& state) {
    const map::render::Viewport viewport = view_at(state);
    std::size_t commands = 0;
    for (auto _ : state) {
        const auto result = map::render::frame(world_scene(), viewport);
        commands = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_RenderFrame)->Arg(2)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond);

// The culling part of a frame alone: feature boxes, one index over every
// layer and its query, for the share the grid index takes.
void BM_FrameCulling(benchmark::State& state) {
    // The box is worked out once, ahead of the timing, with the renderer's own cull margin, so the
    // query covers the same area as a frame of this view.
    const geo::GeoBounds visible = view_at(state).geo_bounds(map::render::kCullMargin);
    for (auto _ : state) {
        // The boxes are gathered anew in each iteration because that work is part of what is
        // measured. They run on across the layers, so a position in this list counts features over
        // the whole scene, not within one layer.
        std::vector<geo::GeoBounds> boxes;
        for (const SceneLayer& layer : world_scene().layers) {
            for (const FeatureGeometry& feature : layer.features) {
                boxes.push_back(feature.bounds());
            }
        }
        const auto found = map::spatial::GridIndex::build(boxes).query(visible);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_FrameCulling)->Arg(2)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond);

// The export end to end: reading the scene's JSON, rendering, writing commands.
void BM_RenderFrameExport(benchmark::State& state) {
    // The scene text is static, so it is written once even when the library calls this function
    // several times to settle the iteration count.
    static const std::string scene_text = scene_json(world_scene());
    const std::string viewport_text = json::write_document(view_at(state));
    for (auto _ : state) {
        char* result = varnek_render_frame(scene_text.data(), scene_text.size(),
                                           viewport_text.data(), viewport_text.size());
        benchmark::DoNotOptimize(result);
        varnek_free_string(result);
    }
    state.counters["scene_bytes"] = static_cast<double>(scene_text.size());
}
BENCHMARK(BM_RenderFrameExport)->Arg(5)->Unit(benchmark::kMillisecond);

// The countries of Natural Earth at 1:50 m as one polygon feature per part.
SceneLayer land_layer() {
    SceneLayer layer;
    layer.id = "land";
    layer.kind = SceneLayerKind::background;
    layer.style.fill = "#3b4a63";
    layer.style.stroke = "#5c6f8f";
    layer.style.stroke_width = 1.0;
    // Only x and y are carried over, as longitude and latitude.
    const auto to_line = [](const std::vector<geojson::Position>& ring) {
        geo::Line line;
        line.reserve(ring.size());
        for (const geojson::Position& position : ring) {
            line.push_back({position.x, position.y});
        }
        return line;
    };
    // Rings keep their order, which in GeoJSON means the outer ring first and then the holes.
    const auto add_polygon = [&](const std::vector<std::vector<geojson::Position>>& rings) {
        FeatureGeometry::Polygon polygon;
        for (const auto& ring : rings) {
            polygon.coordinates.push_back(to_line(ring));
        }
        layer.features.push_back({std::move(polygon)});
    };
    for (const geojson::Feature& feature :
         geojson::parse_feature_collection(read_asset("Resource/SEKAI.geo.json"))) {
        // Features without a geometry are skipped, and geometries other than the two polygon kinds
        // add nothing.
        if (!feature.geometry) {
            continue;
        }
        if (const auto* polygon =
                std::get_if<geojson::Geometry::Polygon>(&feature.geometry->shape)) {
            add_polygon(polygon->coordinates);
        } else if (const auto* multi =
                       std::get_if<geojson::Geometry::MultiPolygon>(&feature.geometry->shape)) {
            // Parts become features of their own, so a country of three islands gives three
            // features with three small boxes instead of one box around them all.
            for (const auto& part : multi->coordinates) {
                add_polygon(part);
            }
        }
    }
    return layer;
}

// Observation stations scattered over Japan.
SceneLayer station_layer(std::size_t count) {
    SceneLayer layer;
    layer.id = "stations";
    layer.kind = SceneLayerKind::station;
    layer.style.fill = "#ffd000";
    layer.style.stroke = "#000000";
    layer.style.point_radius = 3.0;
    // The fixed seed gives the same stations in every run of one build, so figures can be
    // compared.
    std::mt19937 random(4372);
    std::uniform_real_distribution<double> lon(129.0, 146.0);
    std::uniform_real_distribution<double> lat(31.0, 45.5);
    for (std::size_t i = 0; i < count; ++i) {
        // Values in braces are evaluated from left to right, so the longitude is drawn first; as
        // plain function arguments the two draws could come in either order.
        layer.features.push_back({FeatureGeometry::Point{{lon(random), lat(random)}}});
    }
    return layer;
}

geo::Line ground_circle(double lon, double lat, double radius_m) {
    geo::Line ring;
    const double dlat = radius_m / map::render::kMetresPerDegreeLat;
    // A degree of longitude shrinks with the cosine of the latitude, so the same distance spans
    // more degrees: at 60 degrees north dlon is twice dlat. The formula fails at the poles, where
    // the cosine reaches zero.
    const double dlon =
        radius_m / (std::cos(lat * std::numbers::pi / 180.0) * map::render::kMetresPerDegreeLat);
    // The loop includes 64, so the 65th point comes back to the first, up to rounding, and closes
    // the ring.
    for (int i = 0; i <= 64; ++i) {
        const double theta = i / 64.0 * 2.0 * std::numbers::pi;
        ring.push_back({lon + std::cos(theta) * dlon, lat + std::sin(theta) * dlat});
    }
    return ring;
}

// The P and S fronts of two earthquakes.
SceneLayer wave_layer() {
    SceneLayer layer;
    layer.id = "waves";
    layer.kind = SceneLayerKind::wave;
    layer.style.stroke = "#ff4040";
    layer.style.stroke_width = 2.0;
    layer.style.dash = std::vector<double>{6.0, 4.0};
    // Each centre gets two single-ring polygons, the faster P front at 180 km and the S front at
    // 105 km, four features in all.
    for (const auto& [lon, lat] : {std::pair{142.4, 38.1}, std::pair{135.2, 33.6}}) {
        layer.features.push_back({FeatureGeometry::Polygon{{ground_circle(lon, lat, 180'000)}}});
        layer.features.push_back({FeatureGeometry::Polygon{{ground_circle(lon, lat, 105'000)}}});
    }
    return layer;
}

// What a full-HD map of Japan sends: the world's land, 2,000 stations and the
// wave fronts of two earthquakes, end to end through the export. Run on its own
// for a fresh process's figure:
//   bench_core_render --benchmark_filter=BM_RenderWorldLandExport
void BM_RenderWorldLandExport(benchmark::State& state) {
    // The scene, its files and its JSON are all dealt with before the loop; only the export call
    // and the release of its answer are timed.
    map::scene::MapScene scene;
    scene.layers.push_back(land_layer());
    scene.layers.push_back(station_layer(2000));
    scene.layers.push_back(wave_layer());
    const std::string scene_text = scene_json(scene);
    const std::string viewport_text =
        json::write_document(map::render::Viewport{1920, 1080, 137.0, 37.0, 5.0});
    for (auto _ : state) {
        char* result = varnek_render_frame(scene_text.data(), scene_text.size(),
                                           viewport_text.data(), viewport_text.size());
        benchmark::DoNotOptimize(result);
        varnek_free_string(result);
    }
    state.counters["scene_kB"] = static_cast<double>(scene_text.size()) / 1024.0;
}
BENCHMARK(BM_RenderWorldLandExport)->Unit(benchmark::kMillisecond);

}  // namespace
