// The early-warning panel with three active events: a JMA warning of class 5+,
// a forecast and a drill, the warning shown. A second view shows the narrow
// sidebar with the most badges and the longest lines, where text must wrap
// rather than be cut off.

#include <QSize>

#include "gallery_registry.h"
#include "models/earthquake_event.h"
#include "support/samples/sample_eew.h"
#include "ui/eew/eew_panel.h"

namespace varnek::gallery {
namespace {

// Builds two fixed sets of earthquake events and registers an early-warning panel for each.
// panelEvents supplies the ordinary view and crowdedEvents the narrow one, and each factory passes
// its list, a width and the context's clock to EewPanel. Most events come from the SampleEew
// builder, whose calls override single values; one is filled in field by field. The times are
// constants, so what the panel shows depends on them and on the gallery's clock, not on the day it
// runs.
QList<EarthquakeEvent> panelEvents() {
    // No at() call here, so the place stays the builder's default. The class text and the number
    // agree: 5.3 lies between 5.0 and 5.5, which is 5+ on the JMA scale.
    const EarthquakeEvent warning = testing::SampleEew(QStringLiteral("20240101161018"),
                                                       QStringLiteral("2024-01-01T07:10:09.000Z"),
                                                       QStringLiteral("2024-01-01T07:10:28.000Z"))
                                        .region(390)
                                        .magnitude(7.4)
                                        .shindo(QStringLiteral("5+"), 5.3)
                                        .warnRegions(12)
                                        .report(5);
    // The depth of 30.25 km has a fraction on purpose of variety in the digits shown, unlike the
    // drill's plain 60.
    const EarthquakeEvent forecast = testing::SampleEew(QStringLiteral("20240101160842"),
                                                        QStringLiteral("2024-01-01T07:08:30.000Z"),
                                                        QStringLiteral("2024-01-01T07:08:52.000Z"))
                                         .at(QStringLiteral("日向灘"), 32.0, 132.1, 30.25)
                                         .region(791)
                                         .magnitude(5.1)
                                         .shindo(QStringLiteral("4"), 3.6)
                                         .report(3)
                                         .forecast();
    // Built like a forecast; what sets the drill apart is its source text and its id.
    const EarthquakeEvent drill =
        testing::SampleEew(QStringLiteral("drill-0001"), QStringLiteral("2024-01-01T07:09:50.000Z"),
                           QStringLiteral("2024-01-01T07:10:00.000Z"))
            .at(QStringLiteral("千葉県北西部"), 35.7, 140.1, 60)
            .region(341)
            .magnitude(6.0)
            .shindo(QStringLiteral("5-"), 4.8)
            .source(QStringLiteral("演练"))
            .forecast();
    // The warning stands first in the list, ahead of the forecast and the drill.
    return {warning, forecast, drill};
}

// A cancelled final PLUM warning with every badge, then a determination.
QList<EarthquakeEvent> crowdedEvents() {
    // Not const, as the fields below are set after the builder is done. The third argument is
    // empty, so this event lacks the second time the others have. Its class text is a dash
    // although the number is 5.6, so the two do not agree here.
    EarthquakeEvent lifted =
        testing::SampleEew(QStringLiteral("20240101161502"),
                           QStringLiteral("2024-01-01T07:14:58.000Z"), QString())
            .at(QStringLiteral("能登半島沖"), 37.6, 137.4, 10.5)
            .region(495)
            .magnitude(5.25)
            .shindo(QStringLiteral("-"), 5.6)
            .report(12);
    lifted.condition = QStringLiteral("仮定震源要素");
    lifted.finalMessage = QStringLiteral("最終報");
    lifted.cancelled = true;

    // Made without the builder, so every field not set here keeps the default of EarthquakeEvent.
    EarthquakeEvent determined;
    determined.id = QStringLiteral("20240101161230");
    // In UTC: 07:12:30 is 16:12:30 in Japan, nine hours ahead, and those are the last six digits
    // of the id.
    determined.originTime = QStringLiteral("2024-01-01T07:12:30.000Z");
    determined.hypoCenter = QStringLiteral("茨城県南部");
    determined.regionId = 301;
    determined.latitude = 36.1;
    determined.longitude = 140.0;
    determined.depthKm = 50;
    determined.magnitude = 4.6;
    determined.maxShindo = QStringLiteral("4");
    determined.source = QStringLiteral("JMA");
    // Marks this entry as a determination, so the list mixes both kinds of event.
    determined.isEew = false;

    return {lifted, determined};
}

// The width is given twice, to the view and to the panel; change both together, or the panel will
// be laid out for another width than the one painted.
const GalleryRegistration kEewPanelNarrow{
    QStringLiteral("eew_panel_narrow"), QSize(320, 820), [](const GalleryContext& context) {
        return std::make_unique<EewPanel>(crowdedEvents(), 320, context.clock);
    }};

// The same pairing of widths holds here, with 360 in both places.
const GalleryRegistration kEewPanel{
    QStringLiteral("eew_panel"), QSize(360, 760), [](const GalleryContext& context) {
        return std::make_unique<EewPanel>(panelEvents(), 360, context.clock);
    }};

}  // namespace
}  // namespace varnek::gallery
