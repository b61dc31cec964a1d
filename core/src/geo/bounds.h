#pragma once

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

}  // namespace varnek_core::geo
