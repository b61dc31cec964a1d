#pragma once

namespace varnek {

// A latitude/longitude box in degrees; west may exceed east only for boxes that
// the caller builds across the antimeridian itself.
struct LatLngBounds {
    double south = 0.0;
    double west = 0.0;
    double north = 0.0;
    double east = 0.0;

    friend bool operator==(const LatLngBounds&, const LatLngBounds&) = default;
};

}  // namespace varnek
