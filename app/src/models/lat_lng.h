#pragma once

namespace varnek {

// A geographic point in degrees.
struct LatLng {
    double latitude = 0.0;
    double longitude = 0.0;

    friend bool operator==(const LatLng&, const LatLng&) = default;
};

}  // namespace varnek
