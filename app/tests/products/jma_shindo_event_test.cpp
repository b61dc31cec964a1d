/*
 * Checks how an event value turns its optional fields into what is shown: old or new scale,
 * magnitude and time texts, the short form of the maximum class and its palette tone. The tests
 * build events with designated initializers that set just the field under test, leaving the others
 * at their defaults. kKobe is the shared constant sample, used where several filled fields must
 * work together.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include <limits>

#include "products/jma/jma_shindo_codes.h"
#include "products/jma/jma_shindo_event.h"
#include "theme/jma_palette.h"

namespace varnek {
namespace {

using namespace Qt::StringLiterals;

// No zone is passed, so Qt marks the value as local time while its fields hold Japan's wall clock.
QDateTime jst(int year, int month, int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

const JmaShindoEvent kKobe{.id = u"19950117054652"_s,
                           .timeJst = jst(1995, 1, 17, 5, 46, 52),
                           .name = u"大阪湾"_s,
                           .latitude = 34.5983,
                           .longitude = 135.035,
                           .depthRaw = u"16 km"_s,
                           .magnitude = 7.3,
                           .maxChar = u"7"_s,
                           .maxLabel = u"震度7"_s};

TEST(JmaShindoEvent, OldScaleEndsAtTheFirstOfOctober1996) {
    struct Case {
        std::optional<QDateTime> time;
        bool oldScale;
    };
    // 23:59:59 on 30 September and the following midnight are one second apart and fall on
    // different sides. An absent time counts as the new scale.
    const Case cases[] = {
        {jst(1996, 9, 30, 23, 59, 59), true},
        {jst(1996, 10, 1, 0, 0), false},
        {jst(1923, 9, 1, 11, 58), true},
        {jst(2011, 3, 11, 14, 46), false},
        // Only the calendar fields count, whatever zone the time is marked with.
        {QDateTime(QDate(1996, 9, 30), QTime(23, 59), QTimeZone::utc()), true},
        {QDateTime(QDate(1996, 10, 1), QTime(0, 0), QTimeZone::utc()), false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        // Dereferencing an empty optional is undefined, so the case without a time needs its own
        // trace text.
        SCOPED_TRACE(c.time ? c.time->toString(Qt::ISODate).toStdString() : "no time");
        EXPECT_EQ(JmaShindoEvent{.timeJst = c.time}.isOldScale(), c.oldScale);
    }
    EXPECT_EQ(kJmaShindoNewScaleSince, QDateTime(QDate(1996, 10, 1), QTime(0, 0)));
}

TEST(JmaShindoEvent, MagnitudeTextKeepsOneDecimal) {
    // Zero and negative magnitudes are real values, so testing the number for truth would lose
    // M0.0. NaN is treated like an absent magnitude.
    const std::pair<std::optional<double>, const char*> cases[] = {
        {6.3, "M6.3"},   {7.0, "M7.0"},          {0.0, "M0.0"},
        {-0.5, "M-0.5"}, {std::nullopt, "不明"}, {std::numeric_limits<double>::quiet_NaN(), "不明"},
    };
    for (const auto& [magnitude, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(JmaShindoEvent{.magnitude = magnitude}.magnitudeText(), QString::fromUtf8(text));
    }
}

TEST(JmaShindoEvent, TimeTextsFallBackToTheId) {
    // The seconds are cut, not rounded: 05:46:52 gives 05:46, not 05:47.
    EXPECT_EQ(kKobe.dateText(), u"1995/01/17 05:46");
    EXPECT_EQ(kKobe.fullTimeText(), u"1995/01/17 05:46:52");
    const JmaShindoEvent untimed{.id = u"ev-1"_s};
    EXPECT_EQ(untimed.dateText(), u"ev-1");
    EXPECT_EQ(untimed.fullTimeText(), u"ev-1");
}

TEST(JmaShindoEvent, MaxShortAndTextForm) {
    // Undivided 5 and 6 keep their digit, A to D become the weak and strong halves, and an unknown
    // code passes through unchanged.
    const std::pair<std::optional<QString>, const char*> cases[] = {
        {u"1"_s, "1"},   {u"4"_s, "4"}, {u"5"_s, "5"},       {u"A"_s, "5弱"},
        {u"B"_s, "5強"}, {u"6"_s, "6"}, {u"C"_s, "6弱"},     {u"D"_s, "6強"},
        {u"7"_s, "7"},   {u"X"_s, "X"}, {std::nullopt, "-"},
    };
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(JmaShindoEvent{.maxChar = code}.maxShort(), QString::fromUtf8(text));
    }
    EXPECT_EQ(kKobe.toString(), u"JmaShindoEvent(19950117054652, 大阪湾, M7.3, 震度7)");
}

TEST(JmaShindoEvent, DatabaseCodesTakeThePaletteTones) {
    const std::pair<const char*, const char16_t*> cases[] = {
        {"1", u"1"},  {"2", u"2"},  {"3", u"3"},  {"4", u"4"},  {"5", u"5-"}, {"A", u"5-"},
        {"B", u"5+"}, {"6", u"6-"}, {"C", u"6-"}, {"D", u"6+"}, {"7", u"7"},
    };
    for (const auto& [code, toneCode] : cases) {
        SCOPED_TRACE(code);
        const JmaShindoEvent event{.maxChar = QString::fromUtf8(code)};
        EXPECT_EQ(event.maxTone(), jma_palette::kJmaToneByCode.find(toneCode));
        // If the palette had no such tone, both sides above would be null and still equal, so the
        // null check is needed too.
        EXPECT_NE(event.maxTone(), nullptr);
    }
    EXPECT_EQ(jmaShindoTone(u"A"), jmaShindoTone(u"5"));
    // "5-" is a palette code, not a database code, so it finds no tone here.
    for (const std::optional<QStringView> other :
         {std::optional<QStringView>(u"0"), std::optional<QStringView>(u"5-"),
          std::optional<QStringView>(u""), std::optional<QStringView>()}) {
        EXPECT_EQ(jmaShindoTone(other), nullptr);
    }
    EXPECT_EQ(JmaShindoEvent{}.maxTone(), nullptr);
}

}  // namespace
}  // namespace varnek
