// The early-warning panel with three active events: a JMA warning of class 5+,
// a forecast and a drill, the warning shown. A second view shows the narrow
// sidebar with the most badges and the longest lines, where text must wrap
// rather than be cut off.

#include <QSize>

#include "gallery_registry.h"
#include "models/earthquake_event.h"
#include "ui/eew/eew_panel.h"

namespace varnek::gallery {
namespace {

QList<EarthquakeEvent> sampleEvents() {
    EarthquakeEvent warning;
    warning.id = QStringLiteral("20240101161018");
    warning.originTime = QStringLiteral("2024-01-01T07:10:09.000Z");
    warning.reportTime = QStringLiteral("2024-01-01T07:10:28.000Z");
    warning.hypoCenter = QStringLiteral("石川県能登地方");
    warning.regionId = 390;
    warning.latitude = 37.5;
    warning.longitude = 137.2;
    warning.depthKm = 10;
    warning.magnitude = 7.4;
    warning.maxEstimatedIntensity = 5.3;
    warning.maxShindo = QStringLiteral("5+");
    warning.warnRegionCount = 12;
    warning.source = QStringLiteral("JMA");
    warning.reportNum = 5;
    warning.kind = QStringLiteral("警報");
    warning.isEew = true;

    EarthquakeEvent forecast;
    forecast.id = QStringLiteral("20240101160842");
    forecast.originTime = QStringLiteral("2024-01-01T07:08:30.000Z");
    forecast.reportTime = QStringLiteral("2024-01-01T07:08:52.000Z");
    forecast.hypoCenter = QStringLiteral("日向灘");
    forecast.regionId = 791;
    forecast.latitude = 32.0;
    forecast.longitude = 132.1;
    forecast.depthKm = 30.25;
    forecast.magnitude = 5.1;
    forecast.maxEstimatedIntensity = 3.6;
    forecast.maxShindo = QStringLiteral("4");
    forecast.source = QStringLiteral("JMA");
    forecast.reportNum = 3;
    forecast.kind = QStringLiteral("予報");
    forecast.isEew = true;

    EarthquakeEvent drill;
    drill.id = QStringLiteral("drill-0001");
    drill.originTime = QStringLiteral("2024-01-01T07:09:50.000Z");
    drill.reportTime = QStringLiteral("2024-01-01T07:10:00.000Z");
    drill.hypoCenter = QStringLiteral("千葉県北西部");
    drill.regionId = 341;
    drill.latitude = 35.7;
    drill.longitude = 140.1;
    drill.depthKm = 60;
    drill.magnitude = 6.0;
    drill.maxEstimatedIntensity = 4.8;
    drill.maxShindo = QStringLiteral("5-");
    drill.source = QStringLiteral("演练");
    drill.reportNum = 1;
    drill.kind = QStringLiteral("予報");
    drill.isEew = true;

    return {warning, forecast, drill};
}

// A cancelled final PLUM warning with every badge, then a determination.
QList<EarthquakeEvent> crowdedEvents() {
    EarthquakeEvent lifted;
    lifted.id = QStringLiteral("20240101161502");
    lifted.originTime = QStringLiteral("2024-01-01T07:14:58.000Z");
    lifted.hypoCenter = QStringLiteral("能登半島沖");
    lifted.regionId = 495;
    lifted.latitude = 37.6;
    lifted.longitude = 137.4;
    lifted.depthKm = 10.5;
    lifted.magnitude = 5.25;
    lifted.maxShindo = QStringLiteral("-");
    lifted.maxEstimatedIntensity = 5.6;
    lifted.source = QStringLiteral("JMA");
    lifted.reportNum = 12;
    lifted.kind = QStringLiteral("警報");
    lifted.condition = QStringLiteral("仮定震源要素");
    lifted.finalMessage = QStringLiteral("最終報");
    lifted.cancelled = true;
    lifted.isEew = true;

    EarthquakeEvent determined;
    determined.id = QStringLiteral("20240101161230");
    determined.originTime = QStringLiteral("2024-01-01T07:12:30.000Z");
    determined.hypoCenter = QStringLiteral("茨城県南部");
    determined.regionId = 301;
    determined.latitude = 36.1;
    determined.longitude = 140.0;
    determined.depthKm = 50;
    determined.magnitude = 4.6;
    determined.maxShindo = QStringLiteral("4");
    determined.source = QStringLiteral("JMA");
    determined.isEew = false;

    return {lifted, determined};
}

const GalleryRegistration kNarrow{
    QStringLiteral("eew_panel_narrow"), QSize(320, 820), [](const GalleryContext& context) {
        return std::make_unique<EewPanel>(crowdedEvents(), 320, context.clock);
    }};

const GalleryRegistration kRegistration{
    QStringLiteral("eew_panel"), QSize(360, 760), [](const GalleryContext& context) {
        return std::make_unique<EewPanel>(sampleEvents(), 360, context.clock);
    }};

}  // namespace
}  // namespace varnek::gallery
