/*
 * Supplies the colours of typhoon grades and agencies, the outline of a wind circle, and the track
 * point nearest to a position. The functions are independent of each other and keep no state. The
 * outline follows geodesics on the WGS84 ellipsoid, whereas the nearest-point search uses a flat
 * approximation measured in degrees.
 */
#include "hazard/typhoon_style.h"

#include <GeographicLib/Geodesic.hpp>

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "hazard/palette_color.h"

namespace varnek::typhoon_style {
namespace {

constexpr int kBearingStepDegrees = 6;

constexpr std::array<std::pair<QStringView, QRgb>, 5> kAgencyColors{{
    {u"中国", 0xFF0000},
    {u"中国香港", 0xFE9104},
    {u"日本", 0x2BBE00},
    {u"中国台湾", 0xFF00FF},
    {u"美国", 0x11F7F7},
}};
constexpr QRgb kOtherAgencyColor = 0xB0BEC5;

}  // namespace

QColor typhoonGradeColor(TyphoonGrade grade) {
    // There is no default case, so a compiler can warn when a new grade is not handled here;
    // unknown falls through to grey.
    switch (grade) {
        case TyphoonGrade::td:
            return opaqueColor(0x51FB52);
        case TyphoonGrade::ts:
            return opaqueColor(0x588AF6);
        case TyphoonGrade::sts:
            return opaqueColor(0xECF309);
        case TyphoonGrade::ty:
            return opaqueColor(0xFB9C04);
        case TyphoonGrade::sty:
            return opaqueColor(0xFA83F6);
        case TyphoonGrade::superTy:
            return opaqueColor(0xFF0000);
        case TyphoonGrade::unknown:
            break;
    }
    return opaqueColor(0x9E9E9E);
}

QColor typhoonAgencyColor(QStringView agency) {
    for (const auto& [name, rgb] : kAgencyColors) {
        // The whole name must match, so "中国香港" does not take the colour of "中国".
        if (name == agency) {
            return opaqueColor(rgb);
        }
    }
    return opaqueColor(kOtherAgencyColor);
}

QList<LatLng> windCirclePolygon(const LatLng& center, const WindRadii& radii) {
    // Quadrants clockwise from north; the feed's order (ne, se, nw, sw) differs.
    const std::array<double, 4> quadrantRadiiKm{radii.ne, radii.se, radii.sw, radii.nw};
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    QList<LatLng> outline;
    // With a step of 6 each quadrant has 15 steps and 16 points, since both of its edges are
    // included: 64 points in all.
    outline.reserve(4 * (90 / kBearingStepDegrees + 1));
    const auto addPoint = [&](int bearing, double radiusKm) {
        using GeographicLib::Geodesic;
        LatLng point;
        double azimuth = 0;  // the outputs below are not asked for
        double distance = 0;
        double reducedLength = 0;
        double scaleForward = 0;
        double scaleBackward = 0;
        double area = 0;
        // The false argument makes the next value a distance in metres rather than an arc length,
        // hence the factor 1000. LONG_UNROLL keeps longitudes from wrapping: a circle centred near
        // 179 runs on to 181 instead of jumping to -179, so the outline stays in one piece.
        wgs84.GenDirect(center.latitude, center.longitude, bearing, false, radiusKm * 1000.0,
                        Geodesic::LATITUDE | Geodesic::LONGITUDE | Geodesic::LONG_UNROLL,
                        point.latitude, point.longitude, azimuth, distance, reducedLength,
                        scaleForward, scaleBackward, area);
        outline.append(point);
    };
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const int start = quadrant * 90;
        const int end = start + 90;
        const double radiusKm = quadrantRadiiKm[static_cast<std::size_t>(quadrant)];
        for (int bearing = start; bearing < end; bearing += kBearingStepDegrees) {
            addPoint(bearing, radiusKm);
        }
        // Closes the quadrant on its far edge with its own radius. The next quadrant starts on the
        // same bearing with its radius, so unequal quadrants are joined by a straight radial step.
        // A radius of 0 puts the quadrant's points on the centre.
        addPoint(end, radiusKm);
    }
    return outline;
}

std::optional<qsizetype> nearestTyphoonPoint(const QList<TyphoonPoint>& track,
                                             const LatLng& position, double maxDegrees) {
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees, 2 degrees of
    // longitude count as 1.
    const double k = std::abs(std::cos(position.latitude * std::numbers::pi / 180.0));
    std::optional<qsizetype> best;
    double bestDistance = maxDegrees;
    for (qsizetype i = 0; i < track.size(); ++i) {
        const LatLng& point = track[i].position;
        const double dLat = point.latitude - position.latitude;
        double dLon = std::abs(point.longitude - position.longitude);
        // Takes the short way round the globe: 179.5 and -179.5 differ by 359, which becomes 1.
        if (dLon > 180.0) {
            dLon = 360.0 - dLon;
        }
        const double scaledLon = dLon * k;
        const double distance = std::sqrt(dLat * dLat + scaledLon * scaledLon);
        // The limit itself is included, and of equally near points the later one in the track
        // wins. A NaN distance fails the comparison and is never chosen.
        if (distance <= bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace varnek::typhoon_style
