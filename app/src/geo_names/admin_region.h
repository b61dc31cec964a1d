#pragma once

#include <QString>

#include "geo_names/geo_utils.h"
#include "models/lat_lng.h"

namespace varnek {

// One early-warning administrative region, or one part of a region of several parts.
struct AdminRegion {
    QString id;
    QString name;
    geo_utils::Polygon rings;  // outer ring first, then holes
    LatLng center;             // middle of the outer ring's box
    double radiusKm = 0.0;     // half the box's WGS-84 diagonal, rounded to whole km first
};

}  // namespace varnek
