/*
 * Turns parsed GeoJSON into lists of points and answers geometric questions about them with plain
 * coordinate arithmetic. The readers nest: a geometry goes to ringsOf polygon by polygon, that
 * hands each ring to ringToLatLngs, and that each position to coordToLatLng, so a single bad
 * position throws out of the whole call and no partial result is returned. Simplification and the
 * ring test work directly in degrees, whereas the nearest-point search first scales longitudes to
 * the latitude of the point. No state is kept between calls.
 */
#include "geo_names/geo_utils.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace varnek::geo_utils {

namespace {

constexpr double kPi = 3.141592653589793;

// Squared distance from p to the segment a-b (not to its line), in square degrees. Squared,
// because the simplification only compares distances and runs this for every point of the
// shipped coastlines at every zoom of the start.
double squaredSegmentDistance(const LatLng& p, const LatLng& a, const LatLng& b) {
    const double dx = b.longitude - a.longitude;
    const double dy = b.latitude - a.latitude;
    double t = 0.0;
    // Coinciding ends would divide zero by zero, so t stays 0 and the distance is taken to a. That
    // happens for a line whose last point repeats its first: the first split is then at the point
    // farthest from the start.
    if (dx != 0.0 || dy != 0.0) {
        t = ((p.longitude - a.longitude) * dx + (p.latitude - a.latitude) * dy) /
            (dx * dx + dy * dy);
        // Beyond either end the nearest point is the end itself. With a = (0, 0), b = (10, 0) and
        // p = (12, 3), t is 1.2, cut to 1, and the result is 2 * 2 + 3 * 3 = 13.
        t = std::clamp(t, 0.0, 1.0);
    }
    const double ox = p.longitude - (a.longitude + t * dx);
    const double oy = p.latitude - (a.latitude + t * dy);
    return ox * ox + oy * oy;
}

struct FlatPoint {
    double x;
    double y;
};

// Keeps the order of the input, on which the outer-ring-first rule of Polygon rests.
QList<Ring> ringsOf(const nlohmann::json& polygon) {
    if (!polygon.is_array()) {
        throw std::invalid_argument("polygon coordinates are not a list of rings");
    }
    QList<Ring> rings;
    rings.reserve(qsizetype(polygon.size()));
    for (const nlohmann::json& ring : polygon) {
        rings.append(ringToLatLngs(ring));
    }
    return rings;
}

}  // namespace

std::vector<std::reference_wrapper<const nlohmann::json>> featuresOf(const nlohmann::json& json) {
    std::vector<std::reference_wrapper<const nlohmann::json>> features;
    if (!json.is_object()) {
        return features;
    }
    // find copes with a missing key; operator[] on a const object would be undefined behaviour
    // there.
    const auto list = json.find("features");
    if (list == json.end() || !list->is_array()) {
        return features;
    }
    features.reserve(list->size());
    for (const nlohmann::json& feature : *list) {
        // Other entries are skipped, so an index into the result need not match the index in the
        // JSON list.
        if (feature.is_object()) {
            features.emplace_back(feature);
        }
    }
    return features;
}

QList<Polygon> polygonsFromGeometry(std::string_view type, const nlohmann::json& coordinates) {
    QList<Polygon> polygons;
    if (coordinates.is_null()) {
        return polygons;
    }
    if (type == "Polygon") {
        polygons.append(ringsOf(coordinates));
    } else if (type == "MultiPolygon") {
        if (!coordinates.is_array()) {
            throw std::invalid_argument("multipolygon coordinates are not a list of polygons");
        }
        polygons.reserve(qsizetype(coordinates.size()));
        for (const nlohmann::json& polygon : coordinates) {
            polygons.append(ringsOf(polygon));
        }
    }
    return polygons;
}

QList<Ring> linesFromGeometry(std::string_view type, const nlohmann::json& coordinates) {
    QList<Ring> lines;
    if (coordinates.is_null()) {
        return lines;
    }
    if (type == "LineString") {
        lines.append(ringToLatLngs(coordinates));
    } else if (type == "MultiLineString") {
        if (!coordinates.is_array()) {
            throw std::invalid_argument("multilinestring coordinates are not a list of lines");
        }
        for (const nlohmann::json& line : coordinates) {
            lines.append(ringToLatLngs(line));
        }
    }
    return lines;
}

Ring ringToLatLngs(const nlohmann::json& positions) {
    if (!positions.is_array()) {
        throw std::invalid_argument("a ring is not a list of positions");
    }
    Ring ring;
    ring.reserve(qsizetype(positions.size()));
    for (const nlohmann::json& position : positions) {
        ring.append(coordToLatLng(position));
    }
    return ring;
}

LatLng coordToLatLng(const nlohmann::json& position) {
    // The order of the tests matters: the array and size checks guard the two element accesses
    // after them. Further numbers, such as a height, are accepted and ignored.
    if (!position.is_array() || position.size() < 2 || !position[0].is_number() ||
        !position[1].is_number()) {
        throw std::invalid_argument("a position is not [longitude, latitude]");
    }
    // The axes change places here: [139.7, 35.6] becomes latitude 35.6, longitude 139.7.
    return LatLng{position[1].get<double>(), position[0].get<double>()};
}

QList<LatLng> simplifyLine(const QList<LatLng>& points, double tolerance) {
    // `!(tolerance > 0)` also hands back the input for a NaN tolerance.
    if (points.size() < 3 || !(tolerance > 0)) {
        return points;
    }
    const double squaredTolerance = tolerance * tolerance;
    QList<LatLng> kept;
    kept.append(points.front());
    // Ranges wait on a stack, the later half below the earlier, so points are
    // appended in the order the recursive split would append them, without a
    // recursion as deep as the line is long.
    std::vector<std::pair<qsizetype, qsizetype>> pending{{0, points.size() - 1}};
    // The stack is last in, first out. With points 0 to 4 split at 2, (2, 4), the marker for 2 and
    // (0, 2) are pushed; (0, 2) is worked off first, then point 2 is appended, then (2, 4)
    // follows.
    while (!pending.empty()) {
        const auto [first, last] = pending.back();
        pending.pop_back();
        if (first < 0) {
            // A marker: the split point of an already divided range.
            kept.append(points[last]);
            continue;
        }
        // Stays -1 when the range has no inner points or all of them lie on the segment.
        qsizetype found = -1;
        double greatest = 0.0;
        for (qsizetype i = first + 1; i < last; ++i) {
            const double squared = squaredSegmentDistance(points[i], points[first], points[last]);
            if (squared > greatest) {
                greatest = squared;
                found = i;
            }
        }
        // A point exactly at the tolerance is dropped. A range that is not split adds nothing,
        // because its ends are appended by markers or by the lines before and after the loop.
        if (found >= 0 && greatest > squaredTolerance) {
            pending.emplace_back(found, last);
            pending.emplace_back(-1, found);
            pending.emplace_back(first, found);
        }
    }
    kept.append(points.back());
    return kept;
}

bool pointInRing(const LatLng& point, const Ring& ring) {
    const double x = point.longitude;
    const double y = point.latitude;
    bool inside = false;
    const qsizetype n = ring.size();
    // j trails i by one and starts at the last point, so the closing edge is tested too. If the
    // ring repeats its first point, that edge has no height and never counts; an empty ring gives
    // false.
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const double xi = ring[i].longitude;
        const double yi = ring[i].latitude;
        const double xj = ring[j].longitude;
        const double yj = ring[j].latitude;
        // The tiny term keeps a horizontal edge from dividing by zero; such an
        // edge never passes the first test anyway.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi + 1e-15) + xi) {
            // Each edge crossed east of the point flips the answer. For a square from 0 to 10 and
            // the point (5, 5), only the edge at x = 10 lies to the east, so one flip leaves it
            // inside.
            inside = !inside;
        }
    }
    return inside;
}

LatLng nearestPointOnRing(const LatLng& point, const Ring& ring) {
    if (ring.isEmpty()) {
        return point;
    }
    // Degrees of longitude shrink with the cosine of the latitude: at 60 degrees one counts half
    // as much as a degree of latitude. The whole ring uses the cosine at the point, which suits
    // nearby edges best.
    const double cosLat = std::cos(point.latitude * kPi / 180.0);
    const auto flat = [cosLat](const LatLng& p) {
        return FlatPoint{p.longitude * kPi / 180.0 * cosLat, p.latitude * kPi / 180.0};
    };
    const FlatPoint origin = flat(point);
    const auto squaredTo = [&origin](const FlatPoint& q) {
        const double dx = q.x - origin.x;
        const double dy = q.y - origin.y;
        return dx * dx + dy * dy;
    };
    LatLng best = ring.front();
    double bestDistance = std::numeric_limits<double>::infinity();
    const qsizetype n = ring.size();
    FlatPoint b = flat(ring.front());
    for (qsizetype i = 0; i < n; ++i) {
        const FlatPoint a = b;
        // The end of one edge becomes the start of the next, so it is not projected again; after
        // the last point the edge leads back to the first.
        b = flat(ring[i + 1 < n ? i + 1 : 0]);
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        // An edge without length, from a repeated point or a ring of one point, would divide zero
        // by zero below, so its point is compared directly.
        if (dx == 0.0 && dy == 0.0) {
            const double d = squaredTo(a);
            if (d < bestDistance) {
                bestDistance = d;
                best = ring[i];
            }
            continue;
        }
        const double t = std::clamp(
            ((origin.x - a.x) * dx + (origin.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        const FlatPoint q{a.x + t * dx, a.y + t * dy};
        const double d = squaredTo(q);
        if (d < bestDistance) {
            bestDistance = d;
            // Undoes flat: radians back to degrees, and the longitude also divided by the cosine
            // it was multiplied with.
            best = LatLng{q.y * 180.0 / kPi, q.x * 180.0 / kPi / cosLat};
        }
    }
    return best;
}

// Each limit belongs to the smaller radius: 5.0 gives 200 and 5.1 gives 400. A NaN magnitude fails
// every comparison and gets 1000.
double effectiveRadiusKm(double magnitude) {
    if (magnitude <= 4.5) {
        return 150;
    }
    if (magnitude <= 5) {
        return 200;
    }
    if (magnitude <= 6) {
        return 400;
    }
    if (magnitude <= 7) {
        return 700;
    }
    return 1000;
}

}  // namespace varnek::geo_utils
