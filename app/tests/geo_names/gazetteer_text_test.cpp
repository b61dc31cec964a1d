/*
 * Pins down the text rules for place names in Chinese, Japanese, English and Korean: shortening
 * names, adding sectors and directions, joining parts and putting extras in brackets. Expected
 * strings are written out in full because brackets, separators and word order differ by language.
 * compose works to a length limit, 38 code points in the Chinese cases, and gives up extras by
 * rank until the text fits, except that a fault stays whatever the length.
 */
#include <gtest/gtest.h>

#include "geo_names/gazetteer_text.h"

namespace varnek::gazetteer {
namespace {

TEST(GazetteerText, ComposeDropsFeatureThenPlateButNeverAFault) {
    const QString base = QStringLiteral("四川省汶川县");  // 6 code points
    // The number ranks an extra for dropping, lowest first, while the order in the list is the
    // order in the text: the feature ranks 1 yet is printed between the fault and the plate.
    const std::vector<Extra> extras{{3, QStringLiteral("龙门山断裂带")},
                                    {1, QStringLiteral("青藏高原东缘横断山脉地区")},
                                    {2, QStringLiteral("欧亚与印度板块交界")}};
    // All three: 6 + 1 + 6 + 1 + 12 + 1 + 9 + 1 = 37, within 38.
    EXPECT_EQ(compose(kZh, base, extras),
              QStringLiteral(
                  "四川省汶川县（龙门山断裂带，青藏高原东缘横断山脉地区，欧亚与印度板块交界）"));

    // With all three extras this would be 18 + 31 = 49. Dropping the feature and its comma takes
    // 13 off, and 36 fits.
    const QString longBase = QStringLiteral("四川省阿坝藏族羌族自治州汶川县映秀镇");  // 18
    EXPECT_EQ(
        compose(kZh, longBase, extras),
        QStringLiteral("四川省阿坝藏族羌族自治州汶川县映秀镇（龙门山断裂带，欧亚与印度板块交界）"));
    // Now 23 + 31 = 54; without the feature 41 is still too long, so the plate goes as well and 31
    // remains.
    const QString longerBase = longBase + QStringLiteral("漩口镇附近");  // 23
    EXPECT_EQ(compose(kZh, longerBase, extras), longerBase + QStringLiteral("（龙门山断裂带）"));
    // The base alone has 37 code points and the fault brings it to 45, over the limit, yet the
    // fault is kept.
    const QString longestBase = longerBase + QStringLiteral("一二三四五六七八九十甲乙丙丁");
    EXPECT_EQ(compose(kZh, longestBase, extras), longestBase + QStringLiteral("（龙门山断裂带）"));
    EXPECT_EQ(compose(kEn, QStringLiteral("Solomon Sea"), {}), QStringLiteral("Solomon Sea"));
}

TEST(GazetteerText, ComposeCountsSurrogatePairsOnce) {
    // 35 ideographs outside the BMP (70 UTF-16 units) and "（甲）" fit the limit of 38.
    QString base;
    for (int i = 0; i < 35; ++i) {
        base += QString::fromUcs4(U"\U00020000", 1);
    }
    EXPECT_EQ(codePointCount(base), 35);
    // 35 + 3 = 38 just fits. One more character makes 39, and then the brackets vanish together
    // with the extra.
    EXPECT_EQ(compose(kZh, base, {{1, QStringLiteral("甲")}}), base + QStringLiteral("（甲）"));
    EXPECT_EQ(compose(kZh, base, {{1, QStringLiteral("甲乙")}}), base);
}

TEST(GazetteerText, ExtrasPerLanguage) {
    const QStringList extras{QStringLiteral("a"), QStringLiteral("b")};
    // Chinese and Japanese use full-width brackets without a space but differ in the separator;
    // English and Korean share the ASCII form.
    EXPECT_EQ(withExtras(kZh, QStringLiteral("X"), extras), QStringLiteral("X（a，b）"));
    EXPECT_EQ(withExtras(kJa, QStringLiteral("X"), extras), QStringLiteral("X（a、b）"));
    EXPECT_EQ(withExtras(kEn, QStringLiteral("X"), extras), QStringLiteral("X (a, b)"));
    EXPECT_EQ(withExtras(kKo, QStringLiteral("X"), extras), QStringLiteral("X (a, b)"));
}

TEST(GazetteerText, ShortNames) {
    // The short form is found by country code and applies to English here; the Japanese name of
    // the same country passes through unchanged.
    EXPECT_EQ(shortCountry(QStringLiteral("AE"), QStringLiteral("United Arab Emirates"), kEn),
              QStringLiteral("UAE"));
    EXPECT_EQ(shortCountry(QStringLiteral("AE"), QStringLiteral("アラブ首長国連邦"), kJa),
              QStringLiteral("アラブ首長国連邦"));
    EXPECT_EQ(shortCountry(QStringLiteral("CL"), QStringLiteral("Chile"), kEn),
              QStringLiteral("Chile"));

    const Names aysen{QStringLiteral("艾森将军卡洛斯·伊瓦涅斯大区"), QStringLiteral("Aysén"),
                      QStringLiteral("アイセン"), QStringLiteral("아이센 주")};
    EXPECT_EQ(shortAdmin(aysen, kZh), QStringLiteral("艾森大区"));
    EXPECT_EQ(shortAdmin(aysen, kEn), QStringLiteral("Aysén"));  // empty table cell

    // A trailing remark is cut in either bracket width, along with a space before it.
    const Names remark{QStringLiteral("某地（旧称）"), QStringLiteral("Somewhere (old name)"),
                       QStringLiteral("某所 （旧）"), QStringLiteral("어딘가(옛)")};
    EXPECT_EQ(shortAdmin(remark, kZh), QStringLiteral("某地"));
    EXPECT_EQ(shortAdmin(remark, kEn), QStringLiteral("Somewhere"));
    EXPECT_EQ(shortAdmin(remark, kJa), QStringLiteral("某所"));
    EXPECT_EQ(shortAdmin(remark, kKo), QStringLiteral("어딘가"));

    // The Chinese form loses the part after the hyphen but keeps the ending 自治共和国. The English
    // form keeps its hyphen and loses the words "Regional Corporation".
    const Names compound{QStringLiteral("卡拉恰伊-切尔克斯自治共和国"),
                         QStringLiteral("Karachay-Cherkess Regional Corporation"),
                         {},
                         {}};
    EXPECT_EQ(shortAdmin(compound, kZh), QStringLiteral("卡拉恰伊自治共和国"));
    EXPECT_EQ(shortAdmin(compound, kEn), QStringLiteral("Karachay-Cherkess"));
    // A short compound is left whole, so the hyphen alone does not trigger the cut.
    const Names shortCompound{QStringLiteral("甲-乙省"), {}, {}, {}};
    EXPECT_EQ(shortAdmin(shortCompound, kZh), QStringLiteral("甲-乙省"));

    EXPECT_EQ(shortSea(QStringLiteral("North Pacific Ocean"), kEn),
              QStringLiteral("North Pacific"));
    // "Ocean" is dropped after "North Pacific" but not from the bare "Pacific Ocean", and not when
    // the language is Chinese.
    EXPECT_EQ(shortSea(QStringLiteral("Pacific Ocean"), kEn), QStringLiteral("Pacific Ocean"));
    EXPECT_EQ(shortSea(QStringLiteral("South Atlantic Ocean"), kZh),
              QStringLiteral("South Atlantic Ocean"));
}

TEST(GazetteerText, SectorsDirectionsAndJoins) {
    // The first number is north (1) or south (-1), the second east (1) or west (-1), so {1, -1} is
    // north-west.
    EXPECT_EQ(sectorText({1, 1}, kZh), QStringLiteral("东北部"));
    EXPECT_EQ(sectorText({-1, -1}, kJa), QStringLiteral("南西部"));
    EXPECT_EQ(sectorText({0, 0}, kEn), QStringLiteral("Central"));
    EXPECT_EQ(sectorText({1, -1}, kKo), QStringLiteral("북서부"));

    // Each of the eight directions spans 45 degrees around its centre and includes its lower
    // bound: 22.5 is already NE, and 337.5 wraps round to N.
    const struct {
        double bearing;
        const char* en;
    } directions[] = {{0, "N"},      {22.4, "N"}, {22.5, "NE"}, {90, "E"},   {180, "S"},
                      {247.4, "SW"}, {270, "W"},  {337.5, "N"}, {359.9, "N"}};
    for (const auto& d : directions) {
        SCOPED_TRACE(d.bearing);
        EXPECT_EQ(direction(kEn, d.bearing), QString::fromUtf8(d.en));
    }
    EXPECT_EQ(direction(kKo, 135), QStringLiteral("남동쪽"));

    // Equal names are written once, and an empty second part leaves the first without a separator.
    EXPECT_EQ(joinHead(kJa, QStringLiteral("チリ"), QStringLiteral("チリ")),
              QStringLiteral("チリ"));
    EXPECT_EQ(joinHead(kKo, QStringLiteral("칠레"), QString()), QStringLiteral("칠레"));
    EXPECT_EQ(withSector(QString(), QStringLiteral("北部"), kZh), QString());
    EXPECT_EQ(withSector(QStringLiteral("Alaska"), QStringLiteral("Northern"), kEn),
              QStringLiteral("Northern Alaska"));
    EXPECT_TRUE(redundant(QStringLiteral("Valparaíso"), QStringLiteral("Valparaíso Region")));
    // An empty name is not redundant, although an empty string is contained in any text.
    EXPECT_FALSE(redundant(QString(), QStringLiteral("x")));
}

}  // namespace
}  // namespace varnek::gazetteer
