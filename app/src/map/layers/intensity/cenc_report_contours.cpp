/*
 * Turns a report's isoseismal areas into coloured map polygons and wraps them in a layer, with one
 * flag choosing between the full and the subdued style.
 */
#include "map/layers/intensity/cenc_report_contours.h"

#include <algorithm>

#include "hazard/cenc_palette.h"
#include "map/kit/layers/polygon_layer.h"
#include "products/cenc_intensity_report.h"

namespace varnek {

namespace cenc_report_contours {

QList<MapPolygon> polygonsFor(const CencIntensityReport& report, bool subdued) {
    QList<MapPolygon> polygons;
    polygons.reserve(report.polygons.size());
    for (const CencIntensityPolygon& area : report.polygons) {
        // Degrees far outside the scale must not wrap around in the int.
        const int degree = static_cast<int>(std::clamp<qint64>(area.degree, 0, 12));
        const QColor tone = cenc_palette::cencToneForDegree(degree).fill;
        MapPolygon polygon;
        polygon.points.reserve(area.ring.size());
        for (const CencGeoPoint& point : area.ring) {
            polygon.points.append(LatLng{point.latitude, point.longitude});
        }
        polygon.color = tone;
        // Replaces the alpha of the tone, so fill and border share a colour and differ in opacity:
        // 0.16 and 0.65 when subdued, 0.3 and 0.95 otherwise.
        polygon.color.setAlphaF(subdued ? kSubduedFillOpacity : kFillOpacity);
        polygon.borderColor = tone;
        polygon.borderColor.setAlphaF(subdued ? kSubduedBorderOpacity : kBorderOpacity);
        polygon.borderStrokeWidth = subdued ? kSubduedBorderWidth : kBorderWidth;
        polygons.append(std::move(polygon));
    }
    return polygons;
}

}  // namespace cenc_report_contours

std::shared_ptr<PolygonLayer> cencReportContours(const CencIntensityReport& report, bool subdued) {
    QList<MapPolygon> polygons = cenc_report_contours::polygonsFor(report, subdued);
    // Callers must check for null. Each area gives a polygon even if its ring is empty, so only a
    // report with no areas ends here.
    if (polygons.isEmpty()) {
        return nullptr;
    }
    return std::make_shared<PolygonLayer>(std::move(polygons));
}

}  // namespace varnek
