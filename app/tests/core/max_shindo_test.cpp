/*
 * Checks how the strongest reading among stations is found and written. The summary takes the
 * largest intensity and the largest acceleration separately, so the two may come from different
 * stations. The other helpers split an intensity code into digit and sign and turn an acceleration
 * into display text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "models/station.h"
#include "support/qt_printers.h"
#include "ui/shindo/max_shindo.h"

namespace varnek {
namespace {

// Every station gets the same id, since only the two readings matter here.
Station reading(std::optional<double> shindo, std::optional<double> pga) {
    Station station;
    station.id = QStringLiteral("S");
    station.shindo = shindo;
    station.pga = pga;
    return station;
}

TEST(MaxShindo, SummaryNeedsAFiniteIntensityButTakesAccelerationFromEveryStation) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();

    EXPECT_EQ(max_shindo::summarizeMaxShindo({}), std::nullopt);
    EXPECT_EQ(max_shindo::summarizeMaxShindo({reading({}, 50.0), reading(nan, 80.0)}),
              std::nullopt);

    // The finite intensities are 2.0 and 4.1, so 4.1 wins. The usable accelerations are 10, 9000
    // and 120, so 9000 wins although its own station has no usable intensity.
    const std::optional<MaxShindoSummary> summary = max_shindo::summarizeMaxShindo({
        reading(2.0, 10.0),
        reading(inf, 9000.0),  // an infinite intensity is skipped, its pga is not
        reading(4.1, -5.0),    // a negative pga is no reading
        reading({}, 120.0),    // no intensity, still the largest pga
        reading(nan, nan),
    });
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->shindo, 4.1);
    EXPECT_EQ(summary->pga, 9000.0);

    // Both intensities are below zero, so a maximum that started from zero would give the wrong
    // answer. With no usable acceleration the summary still exists, but its pga is empty.
    const std::optional<MaxShindoSummary> noPga =
        max_shindo::summarizeMaxShindo({reading(-1.0, {}), reading(-2.0, -1.0)});
    ASSERT_TRUE(noPga.has_value());
    EXPECT_EQ(noPga->shindo, -1.0);
    EXPECT_EQ(noPga->pga, std::nullopt);
}

TEST(MaxShindo, SplitShindoCode) {
    struct Case {
        const char16_t* code;
        const char16_t* digit;
        const char16_t* sign;
    };
    // The sign comes back as U+2212, not the ASCII hyphen of the code. "1-" is shown as a plain 0,
    // and a suffix other than + or - is dropped.
    const Case cases[] = {
        {u"6-", u"6", u"\u2212"}, {u"5+", u"5", u"+"}, {u"7", u"7", u""},
        {u"1-", u"0", u""},       {u"", u"", u""},     {u"5弱", u"5", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.code).toStdString());
        const ShindoCodeParts parts = max_shindo::splitShindoCode(c.code);
        EXPECT_EQ(parts.digit, QString::fromUtf16(c.digit));
        EXPECT_EQ(parts.sign, QString::fromUtf16(c.sign));
    }
}

TEST(MaxShindo, FormatMaxAccel) {
    struct Case {
        std::optional<double> pga;
        const char* over;
        const char* text;
    };
    // The format is picked from the value before rounding: 99.96 keeps one decimal and becomes
    // "100.0", while 100.4 becomes "100". 979.5 rounds to 980 but gets no suffix, because the
    // suffix starts at a true 980. Larger values are capped at 980, and a "+" is attached without
    // the space that a word gets.
    const Case cases[] = {
        {{}, "以上", "—"},
        {std::nan(""), "以上", "—"},
        {std::numeric_limits<double>::infinity(), "以上", "—"},
        {-3.0, "以上", "0.0 gal"},
        {-0.0, "以上", "0.0 gal"},
        {12.34, "以上", "12.3 gal"},
        {99.96, "以上", "100.0 gal"},
        {100.4, "以上", "100 gal"},
        {979.5, "以上", "980 gal"},
        {980.0, "+", "980 gal+"},
        {1200.0, "以上", "980 gal 以上"},
        {1200.0, "이상", "980 gal 이상"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(max_shindo::formatMaxAccel(c.pga, QString::fromUtf8(c.over)),
                  QString::fromUtf8(c.text));
    }
}

}  // namespace
}  // namespace varnek
