#pragma once

#include <vector>

// Distances and directions for naming places near an epicentre.
namespace varnek::geo_measure {

// Great-circle distance on a sphere of 6371 km.
double haversineKm(double lat1, double lon1, double lat2, double lon2);

// Initial bearing from point 1 to point 2, 0 <= b < 360 degrees.
double bearing(double lat1, double lon1, double lat2, double lon2);

// Distance from (lon, lat) to a flat lon, lat, ... sequence in a local flat
// projection around the point; a closed ring also has its closing edge. Open
// lines of fewer than two points and empty rings are infinitely far.
double ringDistanceKm(const std::vector<double>& coordinates, double lon, double lat,
                      bool closed = true);

// cos(latitude), kept away from zero, for widening search boxes.
double latitudeFactor(double lat);

}  // namespace varnek::geo_measure
