#pragma once

#include <optional>

#include "geo_names/gazetteer_data.h"

// Lookups in the gazetteer around one point (lon already within -180..180).
// Nearest-object searches skip objects whose box, widened by the search margin,
// misses the point, and keep the first of equally near objects.
namespace varnek::gazetteer {

struct Coast {
    const Admin1* area = nullptr;
    double distanceKm = 0.0;
};

struct Boundary {
    QString plateA;
    QString plateB;
    double distanceKm = 0.0;
};

// North-south and east-west parts of a sector: 1 north/east, 0 middle,
// -1 south/west.
struct Sector {
    int northSouth = 0;
    int eastWest = 0;
};

std::optional<Boundary> nearestBoundary(const Data& data, double lat, double lon);
const Fault* nearestFault(const Data& data, double lat, double lon);
std::optional<Coast> nearestCoast(const Data& data, double lat, double lon);
const Cn* nearestCounty(const Data& data, double lat, double lon);
const Place* nearestPlace(const Data& data, double lat, double lon, double limitKm);

const Admin1* findAdmin1(const Data& data, double lat, double lon);
const Cn* findCounty(const Data& data, double lat, double lon);
const Sea* findSea(const Data& data, double lat, double lon);
const Feature* featureAt(const Data& data, double lat, double lon);

// The part of the area the point lies in, judged on the box of the area's
// polygon holding the point (else the polygon with the nearest box); nothing
// when that box is smaller than thresholdKm both ways.
std::optional<Sector> sectorOf(const Admin1& area, double lat, double lon, double thresholdKm);

}  // namespace varnek::gazetteer
