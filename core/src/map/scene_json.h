#pragma once

#include <array>
#include <tuple>
#include <utility>

#include "geo/lon_lat_json.h"
#include "json/direct_reader.h"
#include "json/schema.h"
#include "map/scene.h"

namespace varnek_core::json {

template <>
struct EnumSchema<map::scene::SceneLayerKind> {
    using Kind = map::scene::SceneLayerKind;
    static constexpr std::array<std::pair<std::string_view, Kind>, 9> variants{{
        {"background", Kind::background},
        {"boundary", Kind::boundary},
        {"fault", Kind::fault},
        {"tsunami", Kind::tsunami},
        {"wave", Kind::wave},
        {"contour", Kind::contour},
        {"station", Kind::station},
        {"epicenter", Kind::epicenter},
        {"label", Kind::label},
    }};
};

// A kind is its name, or an object with that name as its only member holding null.
template <>
struct Reader<map::scene::SceneLayerKind> {
    static map::scene::SceneLayerKind read(const Value& value);
};

template <>
struct RecordSchema<map::scene::LayerStyle> {
    using LayerStyle = map::scene::LayerStyle;
    static constexpr std::string_view name = "LayerStyle";
    static constexpr auto fields = std::make_tuple(
        field("stroke", &LayerStyle::stroke), field("stroke_width", &LayerStyle::stroke_width),
        field("fill", &LayerStyle::fill), field("fill_opacity", &LayerStyle::fill_opacity),
        field("point_radius", &LayerStyle::point_radius), field("dash", &LayerStyle::dash),
        field("text_size", &LayerStyle::text_size));
};

// {"type": "point", "coordinates": [lon, lat]} with the type before or after the
// coordinates, or ["point", [lon, lat]].
template <>
struct Reader<map::scene::FeatureGeometry> {
    static map::scene::FeatureGeometry read(const Value& value);
};

// The object form with its type before its coordinates; every other form is
// left to the tree reader.
template <>
struct DirectReader<map::scene::FeatureGeometry> {
    static void read(direct::Cursor& cursor, map::scene::FeatureGeometry& out);
};

// {"type": ..., "coordinates": ...}
template <>
struct ValueWriter<map::scene::FeatureGeometry> {
    static void write(Writer& writer, const map::scene::FeatureGeometry& value);
};

template <>
struct RecordSchema<map::scene::SceneLayer> {
    using SceneLayer = map::scene::SceneLayer;
    static constexpr std::string_view name = "SceneLayer";
    static constexpr auto fields = std::make_tuple(
        field("id", &SceneLayer::id), field("kind", &SceneLayer::kind),
        field("style", &SceneLayer::style), field("features", &SceneLayer::features),
        field("indexed", &SceneLayer::indexed), field("min_zoom", &SceneLayer::min_zoom),
        field("max_zoom", &SceneLayer::max_zoom));
};

template <>
struct RecordSchema<map::scene::MapScene> {
    static constexpr std::string_view name = "MapScene";
    static constexpr auto fields = std::make_tuple(field("layers", &map::scene::MapScene::layers));
};

}  // namespace varnek_core::json
