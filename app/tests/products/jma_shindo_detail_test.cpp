/*
 * Checks what JmaShindoDetail derives from its hypocentres and stations: counts per intensity
 * code, the strongest code, groups by prefecture, flags about the scale, and the bounding box.
 * Nearly all of it rests on one ranking of the codes, 1 2 3 4 5 A B 6 C D 7, which follows neither
 * the alphabet nor the numbers. Codes outside that ranking are kept but rank below it. Each test
 * builds its details directly from station() and needs no feed or clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "products/jma/jma_shindo_detail.h"

namespace varnek {
namespace {

using namespace Qt::StringLiterals;

// The defaults give an ordinary station with a valid position and no mark. A station with a mark
// is left out of the bounds, so only the bounds test passes one.
JmaShindoStation station(const QString& code, const QString& shindoChar, double latitude = 35.0,
                         double longitude = 135.0, const QString& mark = {}) {
    // Designated initialisers must follow the order in which the struct declares its fields.
    return {.code = code,
            .name = u"観測点"_s + code,
            .latitude = latitude,
            .longitude = longitude,
            .shindoChar = shindoChar,
            .label = shindoChar,
            .mark = mark};
}

QStringList codesOf(const JmaShindoCharCounts& counts) {
    QStringList codes;
    for (const auto& [code, count] : counts) {
        codes.append(code);
    }
    return codes;
}

// Weakest to strongest. A and B rank between 5 and 6, C and D between 6 and 7.
const QStringList kDatabaseCodes{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"A"_s,
                                 u"B"_s, u"6"_s, u"C"_s, u"D"_s, u"7"_s};

TEST(JmaShindoDetail, CountByCharListsEveryCodeThenOthersInOrderMet) {
    const JmaShindoCharCounts none = JmaShindoDetail{}.countByChar();
    EXPECT_EQ(codesOf(none), kDatabaseCodes);
    for (const auto& [code, count] : none) {
        EXPECT_EQ(count, 0) << code.toStdString();
    }

    // X is no database code and the empty text is none either; both are counted, after the known
    // ones.
    const JmaShindoDetail detail{
        .stations = {station(u"4510000"_s, u"X"_s), station(u"4510001"_s, u"B"_s),
                     station(u"4510002"_s, u""_s), station(u"4510003"_s, u"B"_s),
                     station(u"4510004"_s, u"X"_s)}};
    const JmaShindoCharCounts counts = detail.countByChar();
    EXPECT_EQ(codesOf(counts), (kDatabaseCodes + QStringList{u"X"_s, u""_s}));
    // Index 6 is B's place in the ranking. The eleven known codes fill 0 to 10 even when their
    // count is 0, so the others start at 11, in the order met: X, then the empty code.
    EXPECT_EQ(counts[6], (QPair<QString, qint64>{u"B"_s, 2}));
    EXPECT_EQ(counts[11], (QPair<QString, qint64>{u"X"_s, 2}));
    EXPECT_EQ(counts[12], (QPair<QString, qint64>{u""_s, 1}));
}

TEST(JmaShindoDetail, MaxCharFollowsTheDatabaseOrder) {
    // The station code plays no part in the maximum, so all stations share one.
    const auto maxOf = [](const QStringList& codes) {
        JmaShindoDetail detail;
        for (const QString& code : codes) {
            detail.stations.append(station(u"1000000"_s, code));
        }
        return detail.maxChar();
    };
    // 6 beats A although a letter sorts after a digit as text; in the next line C beats 6 in turn.
    EXPECT_EQ(maxOf({u"5"_s, u"A"_s, u"6"_s}), u"6"_s);
    EXPECT_EQ(maxOf({u"C"_s, u"6"_s, u"B"_s}), u"C"_s);
    EXPECT_EQ(maxOf({u"3"_s, u"Z"_s, u"D"_s, u"1"_s}), u"D"_s);
    // Unknown codes never become the maximum, not even when there is nothing else; the result is
    // then the same as without stations.
    EXPECT_EQ(maxOf({u"Z"_s, u""_s}), std::nullopt);
    EXPECT_EQ(maxOf({}), std::nullopt);
}

TEST(JmaShindoDetail, GroupsByPrefectureThenStrongerCodesFirst) {
    // The first two digits of a station code give the prefecture: 4510000 belongs to 45, 1010000
    // to 10. The stations are listed out of order on purpose.
    const JmaShindoDetail detail{
        .stations = {station(u"4510000"_s, u"4"_s), station(u"4520000"_s, u"B"_s),
                     station(u"1010000"_s, u"4"_s), station(u"4530000"_s, u"4"_s)}};
    const QList<JmaShindoPrefGroup> groups = detail.groupByPref();
    // A group is a pair of prefecture and intensity, so 45 appears twice, with B ahead of the
    // weaker 4.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].prefCode, u"10");
    EXPECT_EQ(groups[0].shindoChar, u"4");
    EXPECT_EQ(groups[0].prefName(), u"北海道");
    EXPECT_EQ(groups[1].prefCode, u"45");
    EXPECT_EQ(groups[1].shindoChar, u"B");
    EXPECT_EQ(groups[1].prefName(), u"愛知県");
    EXPECT_EQ(groups[2].shindoChar, u"4");
    // Stations keep their order within a group.
    EXPECT_EQ(groups[2].stations,
              (QList<JmaShindoStation>{detail.stations[0], detail.stations[3]}));
}

TEST(JmaShindoDetail, ShortCodesAndUnknownIntensityCodes) {
    const JmaShindoDetail detail{
        .stations = {station(u"453"_s, u"3"_s), station(u"4510000"_s, u"?"_s),
                     station(u"4510001"_s, u"1"_s), station(u"4510002"_s, u"7"_s)}};
    const QList<JmaShindoPrefGroup> groups = detail.groupByPref();
    ASSERT_EQ(groups.size(), 4);
    // The three-character code 453 yields no prefecture, not even 45. Its group has an empty code
    // and name and sorts first.
    EXPECT_EQ(groups[0].prefCode, u"");
    EXPECT_EQ(groups[0].prefName(), u"");
    EXPECT_EQ(groups[1].shindoChar, u"7");
    EXPECT_EQ(groups[2].shindoChar, u"1");
    EXPECT_EQ(groups[3].shindoChar, u"?");  // below every database code
}

TEST(JmaShindoDetail, PrefectureNames) {
    // 26 and 99 have no name in the table, so the code itself is returned.
    const std::pair<const char*, const char*> cases[] = {
        {"10", "北海道"}, {"35", "東京都"}, {"36", "神奈川県"},
        {"51", "京都府"}, {"52", "大阪府"}, {"77", "鹿児島県"},
        {"80", "沖縄県"}, {"26", "26"},     {"99", "99"},
    };
    for (const auto& [code, name] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(JmaShindoPrefGroup{.prefCode = QString::fromUtf8(code)}.prefName(),
                  QString::fromUtf8(name));
    }
}

TEST(JmaShindoDetail, MainSurveySevenAndOldScale) {
    // The event's maximum is 7 while the only station has D: the 7 cannot come from a station,
    // which is what sevenFromSurveyOnly() reports. main() is simply the first hypocentre.
    const JmaShindoEvent seven{.id = u"e"_s, .maxChar = u"7"_s};
    JmaShindoDetail detail{.hypocenters = {seven, JmaShindoEvent{.id = u"aftershock"_s}},
                           .stations = {station(u"1000000"_s, u"D"_s)}};
    EXPECT_EQ(detail.main(), seven);
    EXPECT_FALSE(detail.isEmpty());
    EXPECT_TRUE(detail.sevenFromSurveyOnly());
    EXPECT_FALSE(detail.hasOldScale());

    // One station with 7 now explains the maximum, so the flag turns off.
    detail.stations.append(station(u"1000001"_s, u"7"_s));
    EXPECT_FALSE(detail.sevenFromSurveyOnly());

    // Codes 5 and 6 without a letter mark the old scale; D and 7 do not.
    detail.stations.append(station(u"1000002"_s, u"5"_s));
    EXPECT_TRUE(detail.hasOldScale());

    EXPECT_EQ(JmaShindoDetail{}.main(), std::nullopt);
    EXPECT_TRUE(JmaShindoDetail{}.isEmpty());
    EXPECT_FALSE(JmaShindoDetail{}.sevenFromSurveyOnly());
    // Without a hypocentre there is no event maximum to explain, so the answer is false.
    EXPECT_FALSE(
        JmaShindoDetail{.stations = {station(u"1000000"_s, u"7"_s)}}.sevenFromSurveyOnly());
    EXPECT_TRUE(JmaShindoDetail{.stations = {station(u"1000000"_s, u"6"_s)}}.hasOldScale());
}

TEST(JmaShindoDetail, BoundsOfLocatedHypocentresAndInstrumentalStations) {
    // Nothing here counts: each hypocentre lacks one coordinate, and the station has a mark.
    const JmaShindoDetail nothing{
        .hypocenters = {JmaShindoEvent{.latitude = 34.6}, JmaShindoEvent{.longitude = 135.0}},
        .stations = {station(u"5300000"_s, u"7"_s, 34.7, 135.2, u"KOBE"_s)}};
    EXPECT_EQ(nothing.bounds(), std::nullopt);
    EXPECT_EQ(JmaShindoDetail{}.bounds(), std::nullopt);

    // The marked station at 30.0, 130.0 would stretch the box far to the south-west, but is
    // ignored. West 135.0 comes from the hypocentre, the other sides from the two unmarked
    // stations.
    const JmaShindoDetail detail{
        .hypocenters = {JmaShindoEvent{.latitude = 34.6, .longitude = 135.0}},
        .stations = {station(u"5300000"_s, u"7"_s, 30.0, 130.0, u"KOBE"_s),
                     station(u"5300001"_s, u"6"_s, 34.9, 135.4),
                     station(u"5300002"_s, u"5"_s, 34.2, 135.1)}};
    EXPECT_EQ(detail.bounds(), (JmaShindoBounds{34.2, 135.0, 34.9, 135.4}));

    // Unlike a missing coordinate, a NaN latitude is not skipped here: it spreads to both south
    // and north, while the longitudes still give a proper west and east.
    const JmaShindoDetail withNaN{
        .stations = {
            station(u"5300001"_s, u"6"_s, 34.9, 135.4),
            station(u"5300002"_s, u"5"_s, std::numeric_limits<double>::quiet_NaN(), 135.1)}};
    const std::optional<JmaShindoBounds> box = withNaN.bounds();
    ASSERT_TRUE(box.has_value());
    // NaN compares unequal even to itself, so the box cannot be checked with EXPECT_EQ as a whole.
    EXPECT_TRUE(std::isnan(box->south));
    EXPECT_TRUE(std::isnan(box->north));
    EXPECT_EQ(box->west, 135.1);
    EXPECT_EQ(box->east, 135.4);
}

}  // namespace
}  // namespace varnek
