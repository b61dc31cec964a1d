#pragma once

#include <QList>

#include <functional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "models/lat_lng.h"

// Geometry on latitude/longitude points that needs no map: reading GeoJSON,
// simplifying lines, ring tests and search radii. Longitude is x, latitude y.
namespace varnek::geo_utils {

// A list of points; it may or may not repeat its first point at the end.
using Ring = QList<LatLng>;
// The outer ring first, then the holes, as in GeoJSON.
using Polygon = QList<Ring>;

// The object entries of a FeatureCollection's "features" list, in order; empty
// for anything else. The references point into `json`.
std::vector<std::reference_wrapper<const nlohmann::json>> featuresOf(const nlohmann::json& json);

// "Polygon" gives one polygon, "MultiPolygon" one per member, any other type
// and null coordinates none. Throws std::invalid_argument for coordinates of
// another shape.
QList<Polygon> polygonsFromGeometry(std::string_view type, const nlohmann::json& coordinates);

// "LineString" gives one line, "MultiLineString" one per member, any other
// type and null coordinates none. Throws std::invalid_argument for coordinates
// of another shape.
QList<Ring> linesFromGeometry(std::string_view type, const nlohmann::json& coordinates);

// Positions are [longitude, latitude, ...]; anything else throws std::invalid_argument.
Ring ringToLatLngs(const nlohmann::json& positions);
LatLng coordToLatLng(const nlohmann::json& position);

// Ramer-Douglas-Peucker in plain degrees against segment distances; of equal
// distances the earliest point is kept. Fewer than 3 points or a tolerance
// not above 0 return `points` itself.
QList<LatLng> simplifyLine(const QList<LatLng>& points, double tolerance);

// Even-odd crossing test without wrapping at +-180: points on a western edge
// count as inside, on an eastern edge as outside.
bool pointInRing(const LatLng& point, const Ring& ring);

// The closest point of the closed ring, measured in a plane tangent at `point`;
// `point` itself for an empty ring. Of equal distances the earlier edge wins.
LatLng nearestPointOnRing(const LatLng& point, const Ring& ring);

// How far around an epicentre to look for places it affects, by magnitude.
double effectiveRadiusKm(double magnitude);

}  // namespace varnek::geo_utils
