#pragma once

// Great-circle helpers on a sphere of the Earth's mean radius. Unlike the rest of
// the core these take latitude first in each pair.
namespace varnek_core::geo::distance {

inline constexpr double kEarthDiameterM = 12742017.6;

// Haversine distance in metres.
double haversine_m(double lat1, double lon1, double lat2, double lon2);

// The same distance in kilometres.
double haversine_km(double lat1, double lon1, double lat2, double lon2);

// Initial bearing from the first point to the second, degrees clockwise from
// north in [0, 360); 0 from a point to itself.
double bearing_deg(double lat1, double lon1, double lat2, double lon2);

}  // namespace varnek_core::geo::distance
