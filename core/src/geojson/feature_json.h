/*
 * Declares how positions, geometries, features and collections are read from JSON: the first two
 * through readers with code of their own, the last two through tables that tie member names to
 * struct fields.
 */
#pragma once

#include <tuple>

#include "geojson/feature.h"
#include "json/schema.h"

namespace varnek_core::json {

template <>
struct Reader<geojson::Position> {
    static geojson::Position read(const Value& value);
};

// {"type": "Point", "coordinates": ...} with the type before or after the
// coordinates, or ["Point", coordinates].
template <>
struct Reader<geojson::Geometry> {
    static geojson::Geometry read(const Value& value);
};

template <>
struct RecordSchema<geojson::Feature> {
    static constexpr std::string_view name = "Feature";
    // A feature's "type" is not a field here, so the record does not keep it.
    static constexpr auto fields = std::make_tuple(field("properties", &geojson::Feature::properties),
                                                   field("geometry", &geojson::Feature::geometry));
};

template <>
struct RecordSchema<geojson::FeatureCollection> {
    static constexpr std::string_view name = "FeatureCollection";
    static constexpr auto fields =
        std::make_tuple(field("features", &geojson::FeatureCollection::features));
};

}  // namespace varnek_core::json
