#pragma once

#include <nlohmann/json_fwd.hpp>

#include <vector>

namespace varnek {

// A polygon with holes in degrees: ring 0 is the outer boundary, every further
// ring a hole. Rings are flat lon0, lat0, lon1, lat1, ... sequences and close
// implicitly. Immutable; the box of ring 0 is computed once.
class GeoPolygon {
public:
    // Throws std::invalid_argument for a polygon without rings or a ring with
    // an odd number of values.
    explicit GeoPolygon(std::vector<std::vector<double>> rings);

    // Reads an array of rings, each an array of numbers; throws
    // std::invalid_argument for anything else.
    static GeoPolygon fromJson(const nlohmann::json& rings);

    // Even-odd containment in ring 0 and in none of the holes. A NaN
    // coordinate is never contained.
    bool contains(double lon, double lat) const;

    const std::vector<std::vector<double>>& rings() const { return m_rings; }
    double minLon() const { return m_minLon; }
    double maxLon() const { return m_maxLon; }
    double minLat() const { return m_minLat; }
    double maxLat() const { return m_maxLat; }

private:
    std::vector<std::vector<double>> m_rings;
    double m_minLon;
    double m_maxLon;
    double m_minLat;
    double m_maxLat;
};

}  // namespace varnek
