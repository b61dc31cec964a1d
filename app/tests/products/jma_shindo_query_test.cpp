/*
 * Checks the search query as a value: copying it with some fields replaced, telling whether it is
 * limited to an area, and the names of its sort and count enums. kQuery is the constant original
 * for the copies. The copy tests compare whole queries, so a field that is lost or wrongly carried
 * over shows up as a difference.
 */
#include <gtest/gtest.h>

#include "products/jma/jma_shindo_query.h"

namespace varnek {
namespace {

using namespace Qt::StringLiterals;

// The lists and the polygon are filled so that a copy which drops or keeps the wrong one differs
// from the expected query.
const JmaShindoQuery kQuery{
    .from = QDateTime(QDate(1995, 1, 1), QTime(0, 0)),
    .to = QDateTime(QDate(1995, 12, 31), QTime(23, 59)),
    .minMag = 5.0,
    .maxMag = 9.9,
    .minDepth = 0,
    .maxDepth = 100,
    .epicenters = {u"大阪湾"_s},
    .prefectures = {u"28"_s},
    .cities = {u"2810000"_s},
    .stations = {u"5310000"_s},
    .obsInt = u"4"_s,
    .maxInt = u"A"_s,
    .sort = JmaShindoSort::maxIntensity,
    .comp = JmaShindoComp::monthly,
    .polygon = {{34.0, 135.0}, {35.0, 135.0}, {35.0, 136.0}},
};

TEST(JmaShindoQuery, CopyWithAlwaysDropsThePolygon) {
    JmaShindoQuery withoutPolygon = kQuery;
    withoutPolygon.polygon.clear();
    EXPECT_EQ(kQuery.copyWith(), withoutPolygon);
    // Naming a value equal to the present one still drops the polygon, so a caller who needs it
    // must set it again on the copy.
    EXPECT_EQ(kQuery.copyWith({.minMag = 5.0}), withoutPolygon);
}

TEST(JmaShindoQuery, CopyWithReplacesEachNamedValue) {
    const QDateTime later(QDate(2000, 1, 1), QTime(0, 0));
    // An empty list here is a replacement, not "leave unchanged". Designated initializers must
    // follow declaration order, which is alphabetical for these arguments and different for the
    // query itself.
    const JmaShindoQuery copy = kQuery.copyWith({.cities = QStringList{},
                                                 .comp = JmaShindoComp::yearly,
                                                 .epicenters = QStringList{u"x"_s},
                                                 .from = later,
                                                 .maxDepth = 700,
                                                 .maxInt = u"7"_s,
                                                 .maxMag = 8.0,
                                                 .minDepth = 10,
                                                 .minMag = 3.5,
                                                 .obsInt = u"1"_s,
                                                 .prefectures = QStringList{},
                                                 .sort = JmaShindoSort::oldest,
                                                 .stations = QStringList{},
                                                 .to = later.addDays(1)});
    // Prefectures, cities, stations and polygon are left out because the copy must have them
    // empty.
    const JmaShindoQuery expected{.from = later,
                                  .to = later.addDays(1),
                                  .minMag = 3.5,
                                  .maxMag = 8.0,
                                  .minDepth = 10,
                                  .maxDepth = 700,
                                  .epicenters = {u"x"_s},
                                  .obsInt = u"1"_s,
                                  .maxInt = u"7"_s,
                                  .sort = JmaShindoSort::oldest,
                                  .comp = JmaShindoComp::yearly};
    EXPECT_EQ(copy, expected);
    // The copy still names the epicenter "x", which does not count as an area.
    EXPECT_FALSE(copy.hasArea());
}

TEST(JmaShindoQuery, AreaMeansPrefecturesCitiesOrStations) {
    EXPECT_TRUE(kQuery.hasArea());
    EXPECT_FALSE(JmaShindoQuery{.epicenters = {u"大阪湾"_s}}.hasArea());
    EXPECT_TRUE(JmaShindoQuery{.prefectures = {u"28"_s}}.hasArea());
    EXPECT_TRUE(JmaShindoQuery{.cities = {u"2810000"_s}}.hasArea());
    EXPECT_TRUE(JmaShindoQuery{.stations = {u"5310000"_s}}.hasArea());
}

TEST(JmaShindoQuery, SortAndCompSendTheirValueNames) {
    EXPECT_EQ(enumName(JmaShindoSort::maxIntensity), u"maxIntensity");
    // auto is a C++ keyword, so the enumerator has another spelling than the name it is written
    // with.
    EXPECT_EQ(enumName(JmaShindoComp::automatic), u"auto");
    EXPECT_EQ(enumText(JmaShindoComp::automatic), u"JmaShindoComp.auto");
    EXPECT_EQ(enumFromName<JmaShindoComp>(u"yearly"), JmaShindoComp::yearly);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(enumValues<JmaShindoSort>(),
              (std::array{JmaShindoSort::newest, JmaShindoSort::oldest, JmaShindoSort::maxIntensity,
                          JmaShindoSort::magnitude}));
}

}  // namespace
}  // namespace varnek
