#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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
    return std::move(writer).text();
}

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

// The culling part of a frame alone: feature boxes, one index per layer and
// its query, for the share the grid index takes.
void BM_FrameCulling(benchmark::State& state) {
    const geo::GeoBounds visible = view_at(state).geo_bounds(map::render::kCullMargin);
    for (auto _ : state) {
        for (const SceneLayer& layer : world_scene().layers) {
            std::vector<geo::GeoBounds> boxes;
            boxes.reserve(layer.features.size());
            for (const FeatureGeometry& feature : layer.features) {
                boxes.push_back(feature.bounds());
            }
            const auto found = map::spatial::GridIndex::build(boxes).query(visible);
            benchmark::DoNotOptimize(found.data());
        }
    }
}
BENCHMARK(BM_FrameCulling)->Arg(2)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond);

// The export end to end: reading the scene's JSON, rendering, writing commands.
void BM_RenderFrameExport(benchmark::State& state) {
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

}  // namespace
