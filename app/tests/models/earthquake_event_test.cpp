/*
 * Checks what is derived from an earthquake event: the shindo text and colour, the warning and
 * assumed-hypocentre flags, the place name, partial copies and the filters for active events. One
 * builder supplies a fully dated and located event, and each test changes just the fields that its
 * rule reads. Tables hold the rules with many edge cases, and their order does not matter because
 * every row builds its own event.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geo_names/event_place_name.h"
#include "hazard/shindo_display.h"
#include "models/earthquake_event.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Leaves kind, condition, isEew, cancelled and regionId at their defaults; a test that depends on
// one of them sets it itself.
EarthquakeEvent quake(const char* maxShindo, std::optional<double> estimate = std::nullopt) {
    EarthquakeEvent event;
    event.id = QStringLiteral("20240101161010");
    event.originTime = QStringLiteral("2024-01-01T07:10:10.000Z");
    event.reportTime = QStringLiteral("2024-01-01T07:10:30.000Z");
    event.hypoCenter = QString::fromUtf8("石川県能登地方");
    event.latitude = 37.5;
    event.longitude = 137.3;
    event.depthKm = 10.0;
    event.magnitude = 7.6;
    event.maxShindo = QString::fromUtf8(maxShindo);
    event.maxEstimatedIntensity = estimate;
    event.source = QStringLiteral("JMA");
    event.reportNum = 1;
    return event;
}

// The event's own text wins when there is one, and an empty text or "-" falls back to the rounded
// estimate. The colour then follows from the text shown: 3.2 becomes "3" and takes the colour of
// class 3, while a text outside the palette gets #444444.
TEST(EarthquakeEvent, ShindoDisplayFallsBackToTheRoundedEstimate) {
    struct Case {
        const char* maxShindo;
        std::optional<double> estimate;
        const char* text;
        const char* color;
    };
    const Case cases[] = {
        {"5+", {}, "5+", "#FF3B4D"},         {"0", {}, "0", "#8CEBFF"},
        {"5弱", {}, "5弱", "#444444"},  // not a class code of the palette
        {"-", 4.5, "5", "#444444"},     // 4.5 rounds away from zero; "5" has no colour
        {"", 3.2, "3", "#E5F400"},           {"-", 0.4, "0", "#8CEBFF"},
        {"-", -0.4, "0", "#8CEBFF"},  // never "-0"
        {"-", -1.5, "-2", "#444444"},        {"-", {}, "-", "#444444"},
        {"-", std::nan(""), "-", "#444444"},  // an unknown estimate is no estimate
        {"-", kInfinity, "-", "#444444"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ShindoDisplay display = shindoDisplay(quake(c.maxShindo, c.estimate));
        EXPECT_EQ(display.text, QString::fromUtf8(c.text));
        EXPECT_EQ(display.color, QString::fromUtf8(c.color));
    }
}

// Either spelling of the warning kind is enough, even with class 3 or none. Otherwise the class
// decides: 5- and 5弱 count, and so does a plain 4.5, while 4 and text that is no class do not.
TEST(EarthquakeEvent, WarningByKindOrByClassFiveMinus) {
    struct Case {
        const char* kind;
        const char* maxShindo;
        bool warning;
    };
    const Case cases[] = {
        {"警報", "3", true},  {"警报", "-", true},  {"予報", "5-", true}, {"予報", "5弱", true},
        {"予報", "4", false}, {"予報", "-", false}, {"", "7", true},      {"", "4.5", true},
        {"", "", false},      {"", "abc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.maxShindo);
        EarthquakeEvent event = quake(c.maxShindo);
        event.kind = QString::fromUtf8(c.kind);
        EXPECT_EQ(event.isWarningEew(), c.warning);
    }
}

TEST(EarthquakeEvent, PlumOnlyForAnAssumedHypocentre) {
    EarthquakeEvent event = quake("4");
    EXPECT_FALSE(event.isPlum());
    event.condition = QString::fromUtf8("仮定震源要素");
    EXPECT_TRUE(event.isPlum());
    // This text is the tail of the assumed-hypocentre text, so a search for the shorter words
    // would wrongly match both.
    event.condition = QString::fromUtf8("震源要素");
    EXPECT_FALSE(event.isPlum());
}

TEST(EarthquakeEvent, CopyWithReplacesOnlyWhatIsGiven) {
    // Starts from a region of 551 so that a later change to 0 can be told apart from a field left
    // out.
    const EarthquakeEvent original = quake("4", 4.2).copyWith({.regionId = 551});
    EXPECT_EQ(original.regionId, 551);

    const EarthquakeEvent same = original.copyWith({});
    EXPECT_EQ(same, original);
    EXPECT_NE(&same, &original);

    // Designated initialisers must follow the order in which the fields are declared, so a new one
    // has to be put in its place, not just at the end.
    const EarthquakeEvent renamed = original.copyWith({
        .hypoCenter = QString::fromUtf8("能登半島沖"),
        .maxShindo = QStringLiteral("6+"),
        .warnRegionCount = 3,
        .isEew = true,
        .regionId = 0,
        .sourceHypoCenter = original.hypoCenter,
    });
    EXPECT_EQ(renamed.hypoCenter, QString::fromUtf8("能登半島沖"));
    EXPECT_EQ(renamed.sourceHypoCenter, original.hypoCenter);
    EXPECT_EQ(renamed.maxShindo, u"6+");
    EXPECT_EQ(renamed.warnRegionCount, 3);
    EXPECT_TRUE(renamed.isEew);
    // Zero is a given value and replaces 551; only an omitted field keeps the old one.
    EXPECT_EQ(renamed.regionId, 0);
    // Left out: kept, so an estimate cannot be cleared.
    EXPECT_EQ(renamed.maxEstimatedIntensity, 4.2);
    EXPECT_EQ(renamed.id, original.id);
    EXPECT_EQ(renamed.reportNum, original.reportNum);
}

// The builder sets no region, so the name is the source text in the default language and in
// English alike.
TEST(EarthquakeEvent, PlaceNameIsTheSourceTextWithoutANamedRegion) {
    const EarthquakeEvent event = quake("4");
    EXPECT_EQ(placeName(event), event.hypoCenter);
    EXPECT_EQ(placeName(event, QStringLiteral("en")), event.hypoCenter);
}

TEST(EarthquakeEvent, ActiveEarlyWarningsAndTheDisplayedList) {
    EarthquakeEvent eew = quake("4");
    eew.isEew = true;
    EarthquakeEvent cancelled = eew;
    cancelled.cancelled = true;
    const EarthquakeEvent report = quake("3");

    EXPECT_TRUE(models::isActiveEewEvent(eew));
    EXPECT_FALSE(models::isActiveEewEvent(cancelled));
    EXPECT_FALSE(models::isActiveEewEvent(report));
    // One active warning anywhere in the list is enough, here the last of three.
    EXPECT_TRUE(models::hasActiveEewEvent({report, cancelled, eew}));
    EXPECT_FALSE(models::hasActiveEewEvent({report, cancelled}));
    EXPECT_FALSE(models::hasActiveEewEvent({}));

    const QList<EarthquakeEvent> active{report, eew, cancelled};
    EXPECT_EQ(models::displayedActiveEvents(active, true), active);
    // The filter looks at isEew alone: the ordinary report drops out, the cancelled warning stays,
    // and the order is kept.
    EXPECT_EQ(models::displayedActiveEvents(active, false),
              (QList<EarthquakeEvent>{eew, cancelled}));
}

}  // namespace
}  // namespace varnek
