#pragma once

#include "models/lat_lng.h"

namespace varnek {

// A geographic box by its south-west and north-east corners, in degrees.
struct LatLngBounds {
    LatLng southWest;
    LatLng northEast;

    friend bool operator==(const LatLngBounds&, const LatLngBounds&) = default;
};

}  // namespace varnek
