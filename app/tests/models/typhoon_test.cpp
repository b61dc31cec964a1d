/*
 * Checks small typhoon rules: reading a number from an id, telling proper names from a
 * placeholder, showing times at UTC+8, and finding the extremes of the wind radii and the last
 * track point.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "products/typhoon.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

TEST(Typhoon, BriefNumberFromASixCharacterId) {
    struct Case {
        const char* id;
        std::optional<int> number;
    };
    // The id must be six characters long and its last two must read as a number above zero. A sign
    // gets through the parse, so +3 gives 3, while -3 fails for being negative.
    const Case cases[] = {
        {"202403", 3}, {"202421", 21},  {"202400", {}}, {"2024-3", {}}, {"2024+3", 3},
        {"20243", {}}, {"2024033", {}}, {"2024ab", {}}, {"2024 3", {}}, {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TyphoonBrief brief;
        brief.id = QString::fromUtf8(c.id);
        EXPECT_EQ(brief.number(), c.number);
    }
}

TEST(Typhoon, NamedUnlessEmptyOrATropicalDepression) {
    TyphoonBrief brief;
    EXPECT_FALSE(brief.isNamed());
    brief.name = QString::fromUtf8("热带低压");
    EXPECT_FALSE(brief.isNamed());
    brief.name = QString::fromUtf8("山猫");
    EXPECT_TRUE(brief.isNamed());
}

TEST(Typhoon, FormatBeijingAddsEightHours) {
    const QDateTime utc(QDate(2024, 7, 1), QTime(20, 30), QTimeZone::utc());
    EXPECT_EQ(typhoon::formatBeijing(utc), u"07-02 04:30");
    EXPECT_EQ(typhoon::formatBeijing(utc, true), u"2024-07-02 04:30");
    // Conversion starts from the instant, not the clock face: 23:05 at UTC+9 is 14:05 UTC, which
    // is 22:05 in Beijing.
    const QDateTime tokyo(QDate(2024, 12, 31), QTime(23, 5), QTimeZone(9 * 3600));
    EXPECT_EQ(typhoon::formatBeijing(tokyo, true), u"2024-12-31 22:05");
}

TEST(Typhoon, WindRadiiExtremesAndLatestPoint) {
    const WindRadii radii{120, 80, 200, 60};
    EXPECT_EQ(radii.max(), 200);
    EXPECT_EQ(radii.min(), 60);

    Typhoon track;
    TyphoonPoint first;
    first.grade = TyphoonGrade::ts;
    TyphoonPoint second;
    second.grade = TyphoonGrade::superTy;
    track.points = {first, second};
    EXPECT_EQ(track.latest().grade, TyphoonGrade::superTy);
    EXPECT_EQ(enumFromName<TyphoonGrade>(u"superTy"), TyphoonGrade::superTy);
    EXPECT_EQ(enumFromName<TyphoonGrade>(u"SuperTY"), std::nullopt);
}

}  // namespace
}  // namespace varnek
