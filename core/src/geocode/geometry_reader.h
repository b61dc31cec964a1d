#pragma once

#include <string_view>
#include <vector>

#include "geocode/region_feature.h"
#include "json/value.h"

// Lenient reading of GeoJSON polygons from the generic JSON tree: whatever
// cannot be used is skipped, nothing is an error.
namespace varnek_core::geocode {

// The member of an object (the last one when the key repeats, as a map would
// hold it); null when absent or when the value is not an object.
const json::Value* member(const json::Value& object, std::string_view key);

// The rings of a polygon's "coordinates" value (absent: null). Positions that are
// not arrays of two leading numbers are skipped, and so are rings left empty.
std::vector<Ring> coords_to_rings(const json::Value* coordinates);

// The polygons of a "Polygon" or "MultiPolygon" geometry, each with at least one
// ring; none for every other geometry.
std::vector<Polygon> extract_polygons(const json::Value& geometry);

}  // namespace varnek_core::geocode
