#pragma once

#include <optional>
#include <span>
#include <vector>

namespace varnek {

class GeoPolygon;

// The boxes of a list of polygons on a grid of whole degrees. A point is tried only against
// the polygons whose box shares its cell, in the order of the list, so the first polygon that
// holds a point is the one a scan of the whole list finds (a polygon never holds a point
// outside its box). The grid covers the coordinates lookups ask about, longitudes -360 to 360
// and latitudes -90 to 90; beyond them every polygon is a candidate. Immutable.
class PolygonGrid {
public:
    PolygonGrid() = default;  // of no polygons
    // Only the polygons' boxes are read; the grid keeps no reference to them.
    explicit PolygonGrid(const std::vector<const GeoPolygon*>& polygons);

    // Ascending indices into the list of the polygons whose box may hold the point.
    std::span<const int> candidates(double lon, double lat) const;

private:
    struct Cells {
        int firstColumn;
        int lastColumn;
        int firstRow;
        int lastRow;
    };
    // The cells a polygon's box covers within the range, none when it covers none.
    std::optional<Cells> cellsOf(const GeoPolygon& polygon) const;

    double m_minLon = 0.0;
    double m_minLat = 0.0;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<int> m_starts;   // per cell, row by row, where its indices start; then the end
    std::vector<int> m_indices;  // the cells' polygon indices
    std::vector<int> m_all;      // every index, for points beyond the covered range
};

}  // namespace varnek
