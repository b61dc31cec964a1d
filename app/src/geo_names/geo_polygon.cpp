/*
 * Holds a polygon with holes and tests whether a point lies in it. fromJson() checks the value
 * types and hands the rings to the constructor, which checks their shape and computes the box of
 * the outer ring. contains() then tests the box, the outer ring and the holes in turn, so most of
 * the work is avoided for distant points.
 */
#include "geo_names/geo_polygon.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace varnek {

namespace {

// Even-odd rule over one flat ring; the edge from the last point to the first
// is the first one tested.
bool ringContains(const std::vector<double>& ring, double lon, double lat) {
    const std::size_t points = ring.size() / 2;
    bool inside = false;
    // For an empty ring points - 1 wraps around, but the loop body never runs, so j is not used.
    for (std::size_t i = 0, j = points - 1; i < points; j = i++) {
        const double xi = ring[2 * i];
        const double yi = ring[2 * i + 1];
        const double xj = ring[2 * j];
        const double yj = ring[2 * j + 1];
        // The half-open test counts a vertex shared by a rising pair of edges once. It also skips
        // horizontal edges, so yj - yi is never zero below.
        if ((lat < yi) != (lat < yj)) {
            const double x = (xj - xi) * (lat - yi) / (yj - yi) + xi;
            // Only crossings east of the point count; an odd number means inside.
            if (lon < x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

}  // namespace

GeoPolygon::GeoPolygon(std::vector<std::vector<double>> rings)
    : m_rings(std::move(rings)),
      m_minLon(std::numeric_limits<double>::infinity()),
      m_maxLon(-std::numeric_limits<double>::infinity()),
      m_minLat(std::numeric_limits<double>::infinity()),
      m_maxLat(-std::numeric_limits<double>::infinity()) {
    if (m_rings.empty()) {
        throw std::invalid_argument("polygon without rings");
    }
    for (const std::vector<double>& ring : m_rings) {
        if (ring.size() % 2 != 0) {
            throw std::invalid_argument("ring with an odd number of coordinates");
        }
    }
    // Holes do not affect the box. An empty outer ring leaves it inverted and infinite, so
    // contains() rejects every ordinary point.
    const std::vector<double>& outer = m_rings.front();
    for (std::size_t i = 0; i + 1 < outer.size(); i += 2) {
        m_minLon = std::min(m_minLon, outer[i]);
        m_maxLon = std::max(m_maxLon, outer[i]);
        m_minLat = std::min(m_minLat, outer[i + 1]);
        m_maxLat = std::max(m_maxLat, outer[i + 1]);
    }
}

GeoPolygon GeoPolygon::fromJson(const nlohmann::json& rings) {
    if (!rings.is_array()) {
        throw std::invalid_argument("polygon is not an array of rings");
    }
    std::vector<std::vector<double>> built;
    built.reserve(rings.size());
    for (const nlohmann::json& ring : rings) {
        if (!ring.is_array()) {
            throw std::invalid_argument("ring is not an array");
        }
        std::vector<double>& coordinates = built.emplace_back();
        coordinates.reserve(ring.size());
        for (const nlohmann::json& value : ring) {
            if (!value.is_number()) {
                throw std::invalid_argument("coordinate is not a number");
            }
            coordinates.push_back(value.get<double>());
        }
    }
    // An empty array or an odd number of values passes the loop above and is rejected by the
    // constructor.
    return GeoPolygon(std::move(built));
}

bool GeoPolygon::contains(double lon, double lat) const {
    // NaN passes these comparisons, but then crosses no edge in ringContains() and ends up
    // outside.
    if (lon < m_minLon || lon > m_maxLon || lat < m_minLat || lat > m_maxLat) {
        return false;
    }
    if (m_rings.front().empty() || !ringContains(m_rings.front(), lon, lat)) {
        return false;
    }
    return std::none_of(m_rings.begin() + 1, m_rings.end(), [&](const std::vector<double>& hole) {
        return !hole.empty() && ringContains(hole, lon, lat);
    });
}

}  // namespace varnek
