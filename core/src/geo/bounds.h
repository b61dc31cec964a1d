#pragma once

#include <variant>
#include <vector>

#include "geo/lon_lat.h"

namespace varnek_core::geo {

// A normalised Web-Mercator rectangle, top-left corner first.
struct WorldRect {
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
};

// A longitude/latitude box in degrees. A box whose minimum exceeds its maximum
// stands for "nothing"; nothing here normalises or rejects such a box.
struct GeoBounds {
    double min_lon = 0.0;
    double min_lat = 0.0;
    double max_lon = 0.0;
    double max_lat = 0.0;

    // The inverted world box (180, 90, -180, -90) that every box built from
    // points starts at, so a box of no point keeps it and meets nothing.
    static constexpr GeoBounds empty() { return {180.0, 90.0, -180.0, -90.0}; }

    // Widens the box to take in the point. A NaN component is skipped; the other
    // component still counts.
    constexpr void include(double lon, double lat) {
        if (lon < min_lon)
            min_lon = lon;
        if (lon > max_lon)
            max_lon = lon;
        if (lat < min_lat)
            min_lat = lat;
        if (lat > max_lat)
            max_lat = lat;
    }

    // Whether the boxes meet; touching edges count, and a NaN edge never meets.
    constexpr bool meets(const GeoBounds& other) const {
        return min_lon <= other.max_lon && min_lat <= other.max_lat && other.min_lon <= max_lon &&
               other.min_lat <= max_lat;
    }

    // The box of the normalised world rectangle with top-left (x0, y0) and
    // bottom-right (x1, y1).
    static GeoBounds from_world(double x0, double y0, double x1, double y1);

    // The box as a normalised world rectangle (latitudes clamped to the
    // projection's limit).
    WorldRect to_world() const;

    friend bool operator==(const GeoBounds&, const GeoBounds&) = default;
};

// Widens box by every point held in nested lists of points (lines, rings,
// polygons). A point type is taken in by an include_point(box, point) overload
// in its own namespace.
template <class T>
void include_points(GeoBounds& box, const std::vector<T>& items) {
    for (const T& item : items) {
        include_points(box, item);
    }
}

template <class Point>
void include_points(GeoBounds& box, const Point& point) {
    include_point(box, point);
}

inline void include_point(GeoBounds& box, const LonLat& point) {
    box.include(point.lon, point.lat);
}

// The box of a geometry held as a variant of shapes that each keep their points
// in a member `coordinates`, grown from the inverted world box.
template <class... Shapes>
GeoBounds coordinates_bounds(const std::variant<Shapes...>& shape) {
    GeoBounds box = GeoBounds::empty();
    std::visit([&](const auto& held) { include_points(box, held.coordinates); }, shape);
    return box;
}

}  // namespace varnek_core::geo
