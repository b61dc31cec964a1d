/*
 * Pins the JMA intensity colours and the ways of reaching them. One ordered array of tones is the
 * reference: the maps keyed by code must agree with it, and the lookups by code, by measured value
 * and by whole level must each land on the right entry. The inputs sit on thresholds, beyond both
 * ends of the scale and on codes that look plausible but do not exist.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/qt_printers.h"
#include "theme/jma_palette.h"

namespace varnek {
namespace {

using jma_palette::kJmaTones;

// A row's position is its rank, so rows must stay in order from weakest to strongest. The sizes
// are asserted equal first because the loop indexes both tables with the same i.
TEST(JmaPalette, TonesAreThePrintedTable) {
    struct Row {
        const char* code;
        const char* label;
        const char* fill;
        const char* ink;
        double badgeSize;
        double borderWidth;
    };
    const Row rows[] = {
        {"1-", "0", "#8CEBFF", "#07141A", 21, 1.0},   {"1", "1", "#36C8FF", "#06121A", 22, 1.1},
        {"2", "2", "#006BFF", "#FFFFFF", 23, 1.25},   {"3", "3", "#E5F400", "#111500", 24, 1.4},
        {"4", "4", "#FFC000", "#1A1000", 25, 1.6},    {"5-", "5弱", "#FF7A00", "#1A0A00", 26, 1.8},
        {"5+", "5強", "#FF3B4D", "#170002", 27, 2.0}, {"6-", "6弱", "#D1008F", "#FFFFFF", 28, 2.2},
        {"6+", "6強", "#8A00FF", "#FFFFFF", 29, 2.5}, {"7", "7", "#5F00A8", "#FFFFFF", 31, 2.8},
    };
    ASSERT_EQ(std::size(rows), kJmaTones.size());
    for (std::size_t i = 0; i < kJmaTones.size(); ++i) {
        const JmaColorTone& tone = kJmaTones[i];
        const Row& row = rows[i];
        SCOPED_TRACE(row.code);
        EXPECT_EQ(tone.code, QString::fromUtf8(row.code));
        EXPECT_EQ(tone.label, QString::fromUtf8(row.label));
        EXPECT_EQ(tone.fill, QColor(QString::fromUtf8(row.fill)));
        EXPECT_EQ(tone.fill.alpha(), 255);
        EXPECT_EQ(tone.ink, QColor(QString::fromUtf8(row.ink)));
        // Compared as text, so the case of the digits counts: #8cebff would pass the QColor
        // comparison above but fail here.
        EXPECT_EQ(tone.fillHex.toString(), QString::fromUtf8(row.fill));
        EXPECT_EQ(tone.rank, int(i));
        EXPECT_EQ(tone.badgeSize, row.badgeSize);
        EXPECT_EQ(tone.borderWidth, row.borderWidth);
    }
}

// The two colour maps hold the ten tone codes plus "0", hence 11 entries against 10 in the tone
// map. "0" must also come first when the hex map is iterated.
TEST(JmaPalette, ColourMapsStartWithZeroSharingTheFillOfOneMinus) {
    ASSERT_EQ(jma_palette::kJmaToneByCode.size(), 10U);
    ASSERT_EQ(jma_palette::kJmaColorHexByCode.size(), 11U);
    ASSERT_EQ(jma_palette::kJmaColorByCode.size(), 11U);
    EXPECT_EQ(jma_palette::kJmaColorHexByCode.begin()->first, u"0");
    EXPECT_EQ(jma_palette::kJmaColorHexByCode.find(u"0")->toString(), u"#8CEBFF");
    EXPECT_EQ(*jma_palette::kJmaColorByCode.find(u"0"), kJmaTones[0].fill);
    for (const JmaColorTone& tone : kJmaTones) {
        SCOPED_TRACE(tone.code.toString().toStdString());
        EXPECT_EQ(jma_palette::kJmaToneByCode.find(tone.code)->label, tone.label);
        EXPECT_EQ(*jma_palette::kJmaColorHexByCode.find(tone.code), tone.fillHex);
        EXPECT_EQ(*jma_palette::kJmaColorByCode.find(tone.code), tone.fill);
    }
    // Keys match exactly. A bare "5" has no entry because that degree is split into "5-" and "5+",
    // and "5弱" is a label, not a code.
    for (const char16_t* unknown : {u"5", u"", u"-", u"5弱"}) {
        EXPECT_EQ(jma_palette::kJmaToneByCode.find(unknown), nullptr);
        EXPECT_EQ(jma_palette::kJmaColorHexByCode.find(unknown), nullptr);
    }
}

// The tone map has no entry for "0", so this function has to supply the "1-" tone itself. Other
// unknown codes give null, which callers must check.
TEST(JmaPalette, ToneForCodeTreatsZeroAsOneMinus) {
    ASSERT_NE(jma_palette::jmaToneForCode(u"0"), nullptr);
    EXPECT_EQ(jma_palette::jmaToneForCode(u"0")->code, u"1-");
    EXPECT_EQ(jma_palette::jmaToneForCode(u"1-")->code, u"1-");
    EXPECT_EQ(jma_palette::jmaToneForCode(u"6+")->label, u"6強");
    EXPECT_EQ(jma_palette::jmaToneForCode(u"5"), nullptr);
    EXPECT_EQ(jma_palette::jmaToneForCode(u"5弱"), nullptr);
}

// Lower bounds are inclusive: 0.49 is still "1-" while 0.5 is already "1". From 4.5 up the steps
// are half a degree wide, so 4.5 gives "5-", 5.0 "5+", 5.5 "6-", 6.0 "6+" and 6.5 "7".
TEST(JmaPalette, ToneForValueLadder) {
    struct Case {
        double value;
        const char16_t* code;
    };
    const Case cases[] = {
        {-3.0, u"1-"},
        {0.49, u"1-"},
        {0.5, u"1"},
        {1.49, u"1"},
        {2.5, u"3"},
        {4.49, u"4"},
        {4.5, u"5-"},
        {4.99, u"5-"},
        {5.0, u"5+"},
        {5.5, u"6-"},
        {6.0, u"6+"},
        {6.49, u"6+"},
        {6.5, u"7"},
        {9.0, u"7"},
        // Not a number passes every threshold: callers filter unknown values.
        {std::nan(""), u"7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(jma_palette::jmaToneForValue(c.value).code, QStringView(c.code));
    }
}

// A level counts tones and is not a measured intensity. Level 5 is the tone of rank 5, "5-",
// whereas the value 5.0 gives "5+" in the test above. Levels below 0 end at "1-" and those above 9
// at "7".
TEST(JmaPalette, ToneForApproximateLevelClampsBothEnds) {
    struct Case {
        qint64 level;
        const char16_t* code;
    };
    const Case cases[] = {
        {-3, u"1-"}, {0, u"1-"}, {1, u"1"},  {4, u"4"}, {5, u"5-"},
        {6, u"5+"},  {7, u"6-"}, {8, u"6+"}, {9, u"7"}, {12, u"7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(jma_palette::jmaToneForApproximateLevel(c.level).code, QStringView(c.code));
    }
}

TEST(JmaPalette, ColorHexByCodeIsUpperCaseHexOfTheClassFills) {
    EXPECT_EQ(jma_palette::kJmaColorHexByCode.find(u"0")->toString(), u"#8CEBFF");
    EXPECT_EQ(jma_palette::kJmaColorHexByCode.find(u"2")->toString(), u"#006BFF");
    EXPECT_EQ(jma_palette::kJmaColorHexByCode.find(u"6-")->toString(), u"#D1008F");
    EXPECT_EQ(jma_palette::kJmaColorHexByCode.find(u"5"), nullptr);
}

}  // namespace
}  // namespace varnek
