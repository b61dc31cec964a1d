/*
 * Parses the intensity map of one event and derives its summary values. Reading goes from the
 * report down through polygons and stations, and a member that fails its check ends the whole
 * read. Afterwards the bounds walk ring points and stations, while the strongest degree and the
 * degree list share one traversal, so both count a station by the same rounded degree.
 */
#include "products/cenc_intensity_report.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/json/json_members.h"
#include "io/number_text.h"

namespace varnek {
namespace {

using json_members::Json;

constexpr double kLowestStationDegree = 1.0;
constexpr double kHighestStationDegree = 12.0;

CencGeoPoint readRingPoint(const Json& point) {
    // Elements after the first two are ignored, so a point that carries a third value is still
    // accepted.
    if (!point.is_array() || point.size() < 2) {
        throw FormatError("ring point is not [longitude, latitude]");
    }
    return {json_members::numberValue(point[0], "ring longitude"),
            json_members::numberValue(point[1], "ring latitude")};
}

CencIntensityPolygon readPolygon(const Json& json) {
    using namespace json_members;
    requireObject(json, "polygon");
    CencIntensityPolygon polygon;
    polygon.degree = requireInteger(json, "degree");
    requireNumber(json, "threshold");  // checked, not kept
    requireNumber(json, "areaKm2");    // checked, not kept
    for (const Json& point : requireArray(json, "ring")) {
        polygon.ring.append(readRingPoint(point));
    }
    return polygon;
}

CencStationIntensity readStation(const Json& json) {
    using namespace json_members;
    requireObject(json, "station");
    CencStationIntensity station;
    station.station = requireText(json, "station");
    station.longitude = requireNumber(json, "longitude");
    station.latitude = requireNumber(json, "latitude");
    station.intensity = requireNumber(json, "intensity");
    // Checked, not kept.
    requireText(json, "town");
    optionalNumber(json, "distanceKm");
    optionalNumber(json, "pga");
    optionalNumber(json, "pgv");
    return station;
}

// Every polygon degree and every station's degree; a station without a
// numeric intensity has no degree.
void forEachDegree(const CencIntensityReport& report, const std::function<void(qint64)>& visit) {
    // Polygon degrees pass through as read; only station values are rounded and clamped.
    for (const CencIntensityPolygon& polygon : report.polygons) {
        visit(polygon.degree);
    }
    for (const CencStationIntensity& station : report.stations) {
        // A NaN would survive both round and clamp, and casting it to an integer is undefined.
        if (!std::isnan(station.intensity)) {
            // Rounding comes before clamping and the cast last, so the value already lies within 1
            // to 12 when converted: 5.5 gives 6, 0.3 rounds to 0 and is lifted to 1, 12.7 rounds
            // to 13 and is cut to 12.
            visit(static_cast<qint64>(std::clamp(std::round(station.intensity),
                                                 kLowestStationDegree, kHighestStationDegree)));
        }
    }
}

}  // namespace

QString CencGeoPoint::toString() const {
    return u'(' + numberText(longitude) + QStringLiteral(", ") + numberText(latitude) + u')';
}

CencIntensityReport CencIntensityReport::fromFeed(const nlohmann::json& json) {
    using namespace json_members;
    requireObject(json, "CENC intensity report");
    CencIntensityReport report;
    optionalInteger(json, "publishedAt");  // checked, not kept
    report.eventId = requireInteger(json, "eventId");
    report.description = requireText(json, "description");
    requireNumber(json, "productId");  // checked, not kept
    for (const Json& polygon : requireArray(json, "polygons")) {
        report.polygons.append(readPolygon(polygon));
    }
    for (const Json& station : requireArray(json, "stations")) {
        report.stations.append(readStation(station));
    }
    return report;
}

bool CencIntensityReport::isEmpty() const {
    return polygons.isEmpty() && description.isEmpty() && stations.isEmpty();
}

std::optional<CencGeoBounds> CencIntensityReport::bounds() const {
    if (polygons.isEmpty() && stations.isEmpty()) {
        return std::nullopt;
    }
    // Starts inside out, with south above north and west beyond east, so that the first point sets
    // all four sides: latitude 30.5 lowers south from 90 and raises north from -90.
    CencGeoBounds box{90.0, 180.0, -90.0, -180.0};
    // Plain comparisons: a NaN coordinate widens nothing.
    const auto widen = [&box](double longitude, double latitude) {
        if (latitude < box.south) {
            box.south = latitude;
        }
        // Not an else branch: the first point has to move both the lower and the upper side.
        if (latitude > box.north) {
            box.north = latitude;
        }
        if (longitude < box.west) {
            box.west = longitude;
        }
        if (longitude > box.east) {
            box.east = longitude;
        }
    };
    for (const CencIntensityPolygon& polygon : polygons) {
        for (const CencGeoPoint& point : polygon.ring) {
            widen(point.longitude, point.latitude);
        }
    }
    for (const CencStationIntensity& station : stations) {
        widen(station.longitude, station.latitude);
    }
    // A pair of sides still inverted means that no usable coordinate reached it, for example when
    // the only polygons have empty rings.
    if (box.north >= box.south && box.east >= box.west) {
        return box;
    }
    return std::nullopt;
}

qint64 CencIntensityReport::maxDegree() const {
    qint64 strongest = 0;
    forEachDegree(*this, [&strongest](qint64 degree) { strongest = std::max(strongest, degree); });
    return strongest;
}

QList<qint64> CencIntensityReport::degrees() const {
    QList<qint64> distinct;
    forEachDegree(*this, [&distinct](qint64 degree) {
        // The linear search stays cheap for stations, which add at most twelve different values.
        if (!distinct.contains(degree)) {
            distinct.append(degree);
        }
    });
    std::sort(distinct.begin(), distinct.end(), std::greater<>());
    return distinct;
}

}  // namespace varnek
