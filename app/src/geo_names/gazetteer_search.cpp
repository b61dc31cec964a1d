/*
 * Answers point queries by scanning the gazetteer data from start to end. Containment lookups go
 * through firstContaining(); searches for near lines and polygons build a SearchBox from a limit
 * in kilometres, skip what it misses and measure the rest with geo_measure. The best distance
 * starts at the limit and shrinks, so only a strictly nearer object replaces the current one.
 * Returned pointers refer into the Data argument, which must outlive them unchanged.
 */
#include "geo_names/gazetteer_search.h"

#include <algorithm>
#include <cmath>

#include "geo_names/geo_measure.h"

namespace varnek::gazetteer {

namespace {

// Both values lie slightly below the 111.32 and 110.57 km per degree used by ringDistanceKm(),
// which makes the margins in degrees a little wider than the limit.
constexpr double kKmPerDegreeMargin = 111.0;
constexpr double kKmPerDegreeLatitude = 110.0;

constexpr double kBoundaryLimitKm = 150.0;
constexpr double kFaultLimitKm = 15.0;
constexpr double kCoastLimitKm = 250.0;
constexpr double kCountyLimitKm = 60.0;

// The search box of one nearest-object search around a point.
struct SearchBox {
    double lon;
    double lat;
    double lonMargin;
    double latMargin;

    // At latitude 60 with a 60 km limit the margins are 60 / (0.5 * 111) = 1.08 degrees of
    // longitude and 60 / 110 = 0.55 of latitude.
    SearchBox(double lat_, double lon_, double limitKm)
        : lon(lon_),
          lat(lat_),
          lonMargin(limitKm / (geo_measure::latitudeFactor(lat_) * kKmPerDegreeMargin)),
          latMargin(limitKm / kKmPerDegreeLatitude) {}

    template <typename Boxed>
    bool misses(const Boxed& boxed) const {
        // A polygon with an empty outer ring has an inverted infinite box, so it counts as missed
        // here.
        return lon < boxed.minLon() - lonMargin || lon > boxed.maxLon() + lonMargin ||
               lat < boxed.minLat() - latMargin || lat > boxed.maxLat() + latMargin;
    }
};

// Lines keep their box in fields; this gives them the polygon's accessors.
struct LineBox {
    const Line& line;
    double minLon() const { return line.minLon; }
    double maxLon() const { return line.maxLon; }
    double minLat() const { return line.minLat; }
    double maxLat() const { return line.maxLat; }
};

// Distance to an open line, or nothing when its widened box misses the point.
std::optional<double> lineDistanceKm(const Line& line, const SearchBox& box) {
    if (box.misses(LineBox{line})) {
        return std::nullopt;
    }
    // The false keeps the line open; otherwise an edge from its last point back to its first would
    // be measured too.
    return geo_measure::ringDistanceKm(line.coordinates, box.lon, box.lat, false);
}

// Nearest ring 0 among polygons, or limitKm when none is strictly nearer.
double nearestOuterRingKm(const std::vector<GeoPolygon>& polygons, const SearchBox& box,
                          double bestKm) {
    for (const GeoPolygon& polygon : polygons) {
        if (box.misses(polygon)) {
            continue;
        }
        // Holes are ignored. front() relies on the GeoPolygon constructor rejecting a polygon
        // without rings.
        bestKm = std::min(
            bestKm, geo_measure::ringDistanceKm(polygon.rings().front(), box.lon, box.lat, true));
    }
    return bestKm;
}

template <typename Item>
const Item* firstContaining(const std::vector<Item>& items, double lat, double lon) {
    for (const Item& item : items) {
        for (const GeoPolygon& polygon : item.polygons) {
            // Items may overlap, in which case their order in the data decides. contains() takes
            // longitude first, unlike the functions here.
            if (polygon.contains(lon, lat)) {
                return &item;
            }
        }
    }
    return nullptr;
}

int sectorPart(double value, double min, double span) {
    // Splits the span into thirds, with both inner borders counted as middle. With min 10 and span
    // 6, 11 gives -1, 12 gives 0 and 15 gives 1; the clamp treats a value outside the box as lying
    // on its edge.
    const double f = std::clamp((value - min) / span, 0.0, 1.0);
    if (f > 0.6666666666666666) {
        return 1;
    }
    return f >= 0.3333333333333333 ? 0 : -1;
}

// The result is in squared degrees without longitude scaling, so it serves only for comparison. It
// is 0 inside the box.
double squaredDistanceToBox(const GeoPolygon& polygon, double lat, double lon) {
    const double dx = lon < polygon.minLon()   ? polygon.minLon() - lon
                      : lon > polygon.maxLon() ? lon - polygon.maxLon()
                                               : 0.0;
    const double dy = lat < polygon.minLat()   ? polygon.minLat() - lat
                      : lat > polygon.maxLat() ? lat - polygon.maxLat()
                                               : 0.0;
    return dx * dx + dy * dy;
}

const GeoPolygon* sectorPolygon(const Admin1& area, double lat, double lon) {
    for (const GeoPolygon& polygon : area.polygons) {
        if (polygon.contains(lon, lat)) {
            return &polygon;
        }
    }
    // No polygon holds the point, so the nearest box stands in. The result is null only for an
    // area without polygons.
    const GeoPolygon* nearest = nullptr;
    double nearestDistance = 0.0;
    for (const GeoPolygon& polygon : area.polygons) {
        const double distance = squaredDistanceToBox(polygon, lat, lon);
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = &polygon;
            nearestDistance = distance;
        }
    }
    return nearest;
}

}  // namespace

std::optional<Boundary> nearestBoundary(const Data& data, double lat, double lon) {
    const SearchBox box(lat, lon, kBoundaryLimitKm);
    const Line* best = nullptr;
    double bestKm = kBoundaryLimitKm;
    for (const Line& line : data.plateLines) {
        // A missed box gives nullopt and a line that is too short gives infinity; neither can
        // become the best.
        if (const auto km = lineDistanceKm(line, box); km && *km < bestKm) {
            best = &line;
            bestKm = *km;
        }
    }
    if (best == nullptr) {
        return std::nullopt;
    }
    return Boundary{best->plateA, best->plateB, bestKm};
}

const Fault* nearestFault(const Data& data, double lat, double lon) {
    const SearchBox box(lat, lon, kFaultLimitKm);
    const Fault* best = nullptr;
    double bestKm = kFaultLimitKm;
    for (const Fault& fault : data.faults) {
        for (const Line& line : fault.lines) {
            // A fault is as near as the nearest of its lines.
            if (const auto km = lineDistanceKm(line, box); km && *km < bestKm) {
                best = &fault;
                bestKm = *km;
            }
        }
    }
    return best;
}

std::optional<Coast> nearestCoast(const Data& data, double lat, double lon) {
    const SearchBox box(lat, lon, kCoastLimitKm);
    std::optional<Coast> best;
    double bestKm = kCoastLimitKm;
    for (const Admin1& area : data.admin1) {
        // The distance is to the ring itself, so a point inside an area gets the distance to its
        // border, not zero. Passing bestKm in means that an unchanged return value signals no
        // nearer ring.
        const double km = nearestOuterRingKm(area.polygons, box, bestKm);
        if (km < bestKm) {
            best = Coast{&area, km};
            bestKm = km;
        }
    }
    return best;
}

const Cn* nearestCounty(const Data& data, double lat, double lon) {
    const SearchBox box(lat, lon, kCountyLimitKm);
    const Cn* best = nullptr;
    double bestKm = kCountyLimitKm;
    for (const Cn& county : data.cn) {
        const double km = nearestOuterRingKm(county.polygons, box, bestKm);
        if (km < bestKm) {
            best = &county;
            bestKm = km;
        }
    }
    return best;
}

const Place* nearestPlace(const Data& data, double lat, double lon, double limitKm) {
    const double latitudeWindow = limitKm / kKmPerDegreeLatitude;
    const Place* best = nullptr;
    double bestKm = limitKm;
    for (const Place& place : data.places) {
        // A cheap test before the trigonometry. One degree of latitude is about 111.2 km in
        // haversineKm(), so dividing by 110 drops no place within the limit. Longitude is left to
        // haversineKm(), which also handles pairs across the 180th meridian.
        if (std::abs(place.lat - lat) > latitudeWindow) {
            continue;
        }
        const double km = geo_measure::haversineKm(lat, lon, place.lat, place.lon);
        if (km < bestKm) {
            best = &place;
            bestKm = km;
        }
    }
    return best;
}

const Admin1* findAdmin1(const Data& data, double lat, double lon) {
    return firstContaining(data.admin1, lat, lon);
}

const Cn* findCounty(const Data& data, double lat, double lon) {
    return firstContaining(data.cn, lat, lon);
}

const Sea* findSea(const Data& data, double lat, double lon) {
    return firstContaining(data.seas, lat, lon);
}

const Feature* featureAt(const Data& data, double lat, double lon) {
    return firstContaining(data.features, lat, lon);
}

std::optional<Sector> sectorOf(const Admin1& area, double lat, double lon, double thresholdKm) {
    const GeoPolygon* polygon = sectorPolygon(area, lat, lon);
    if (polygon == nullptr) {
        return std::nullopt;
    }
    const double spanLon = polygon->maxLon() - polygon->minLon();
    const double spanLat = polygon->maxLat() - polygon->minLat();
    // The negated form also rejects NaN spans, and an empty outer ring fails because its spans are
    // negative infinity.
    if (!(spanLon > 0.0 && spanLon <= 180.0) || !(spanLat > 0.0)) {
        return std::nullopt;
    }
    constexpr double kRadiansPerDegree = 0.017453292519943295;
    const double heightKm = 110.57 * spanLat;
    const double widthKm =
        111.32 * spanLon *
        std::cos((polygon->maxLat() + polygon->minLat()) / 2.0 * kRadiansPerDegree);
    // Each axis is judged alone. With a threshold of 100 km, a one-degree box centred on latitude
    // 40.5 is 110.6 km high but only 84.6 km wide, so it gets a north-south part while eastWest
    // stays 0.
    const bool tall = thresholdKm <= heightKm;
    const bool wide = thresholdKm <= widthKm;
    if (!tall && !wide) {
        return std::nullopt;
    }
    return Sector{tall ? sectorPart(lat, polygon->minLat(), spanLat) : 0,
                  wide ? sectorPart(lon, polygon->minLon(), spanLon) : 0};
}

}  // namespace varnek::gazetteer
