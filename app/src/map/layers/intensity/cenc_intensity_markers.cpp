/*
 * Makes one map marker per station of a CENC intensity report. The stations are sorted by reading,
 * then each reading is turned into a whole degree, which sets the badge and its size, and into a
 * tooltip that keeps the finer value. The drawing itself is left to the badge, called from the
 * marker's paint function.
 */
#include "map/layers/intensity/cenc_intensity_markers.h"

#include <algorithm>
#include <cmath>

#include "hazard/cenc_palette.h"
#include "map/layers/intensity/intensity_badge.h"
#include "products/cenc_intensity_report.h"

namespace varnek {

namespace cenc_intensity_markers {

int degreeOf(double intensity) {
    // NaN and far-off readings land on the scale's ends instead of in undefined casts.
    if (!(intensity >= 1.0)) {
        return 1;
    }
    // Capped before the cast, so even an infinite reading becomes 12. 4.6 gives 5, and 13.2 gives
    // 12.
    return static_cast<int>(std::min(std::round(intensity), 12.0));
}

QString stationTooltip(const CencStationIntensity& station, TextLanguage language) {
    static constexpr LocalizedText kInstrumental{u" · 仪器烈度 ", u" · Instrumental intensity ",
                                                 u" · 計器烈度 ", u" · 계기 진도 "};
    // Rounded separately from the badge, so the two can seem to differ: 4.46 reads "4.5" here on a
    // badge of degree 4.
    return station.station + kInstrumental.in(language).toString() +
           QString::number(station.intensity, 'f', 1);
}

}  // namespace cenc_intensity_markers

QList<MapMarker> cencIntensityMarkers(TextLanguage language, const CencIntensityReport* report) {
    if (report == nullptr || report->stations.isEmpty()) {
        return {};
    }
    // A copy, because the report is const and keeps its own order.
    QList<CencStationIntensity> stations = report->stations;
    std::stable_sort(stations.begin(), stations.end(),
                     [](const CencStationIntensity& a, const CencStationIntensity& b) {
                         // An unreadable intensity sorts first, keeping the order strict.
                         const auto key = [](double v) { return std::isnan(v) ? -HUGE_VAL : v; };
                         return key(a.intensity) < key(b.intensity);
                     });
    QList<MapMarker> markers;
    markers.reserve(stations.size());
    for (const CencStationIntensity& station : stations) {
        const IntensityBadge badge{cenc_intensity_markers::degreeOf(station.intensity),
                                   cenc_intensity_markers::stationTooltip(station, language)};
        // The size follows the degree, not the raw reading, so stations with equal badges are
        // equally large.
        const double size = cenc_palette::cencIconSize(badge.degree);
        // The paint function captures the badge by value, as it can be called long after this
        // loop's variable is gone.
        markers.append(
            {LatLng{station.latitude, station.longitude}, QSizeF(size, size),
             [badge](QPainter& painter, const QRectF& box) { badge.paint(painter, box); },
             badge.tooltip});
    }
    return markers;
}

}  // namespace varnek
