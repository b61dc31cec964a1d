/*
 * Checks the rules that decide which stations the map draws and which box the camera fits, without
 * any page or feed. Details are built in memory, autoLevel() picks the lowest level that keeps the
 * count within the limit, visibleStations() filters, caps and sorts for that level, and fitBox()
 * spans the drawn stations and the hypocentres. fitMargin() gives the widening of a box side from
 * its span.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/qt_printers.h"
#include "ui/jma_shindo/jma_shindo_map_stations.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

namespace map = jma_shindo_map;

// The code here is the intensity class, used as its label as well. The station's own code is 53
// followed by the zIndex.
JmaShindoStation station(const QString& code, double latitude, double longitude,
                         const QString& mark = {}, qint64 zIndex = 0) {
    return {u"53"_s + QString::number(zIndex),
            u"観測点"_s,
            latitude,
            longitude,
            code,
            code,
            mark,
            zIndex};
}

JmaShindoDetail stationsOf(const QString& code, int count) {
    JmaShindoDetail detail;
    for (int i = 0; i < count; ++i) {
        detail.stations.append(station(code, 35.0, 135.0, {}, i));
    }
    return detail;
}

JmaShindoEvent hypocenter(double latitude, double longitude) {
    JmaShindoEvent event;
    event.id = u"e"_s;
    event.latitude = latitude;
    event.longitude = longitude;
    return event;
}

// 600 stations still fit at level 0, and one more moves to level 1. With 700 stations of class 7
// no level is low enough in number, so the search ends at the top level, 10.
TEST(JmaShindoMapStations, TheAutomaticLevelDrawsNoMoreThanSixHundred) {
    EXPECT_EQ(map::autoLevel(stationsOf(u"1"_s, 600)), 0);
    EXPECT_EQ(map::autoLevel(stationsOf(u"1"_s, 601)), 1);
    EXPECT_EQ(map::autoLevel(stationsOf(u"7"_s, 700)), 10);
    EXPECT_EQ(map::autoLevel(JmaShindoDetail{}), 0);
    // A code outside the scale counts nowhere.
    JmaShindoDetail odd = stationsOf(u"1"_s, 600);
    odd.stations.append(station(u"X"_s, 35.0, 135.0));
    EXPECT_EQ(map::autoLevel(odd), 0);
}

// The survey point is the 601st station and raises the level to 1, but it is not drawn. The box
// ignores its position at 10° N and covers only 35 to 36° N and 135 to 136° E.
TEST(JmaShindoMapStations, SurveyPointsAreCountedButNeitherDrawnNorFitted) {
    JmaShindoDetail detail = stationsOf(u"1"_s, 600);
    detail.stations.append(station(u"7"_s, 10.0, 100.0, u"KOBE"_s));
    detail.stations.append(station(u"X"_s, 11.0, 101.0));
    EXPECT_EQ(map::autoLevel(detail), 1);
    EXPECT_EQ(map::visibleStations(detail, 0).size(), 600);
    EXPECT_TRUE(map::visibleStations(detail, 1).isEmpty());
    detail.hypocenters.append(hypocenter(36.0, 136.0));
    const std::optional<JmaShindoBounds> box = map::fitBox(detail, 0);
    ASSERT_TRUE(box);
    EXPECT_EQ(*box, (JmaShindoBounds{35.0, 135.0, 36.0, 136.0}));
}

TEST(JmaShindoMapStations, OfTwoThousandOnlyTheStrongestEighteenHundredAreDrawnWeakestFirst) {
    JmaShindoDetail detail;
    for (int i = 0; i < 2000; ++i) {
        // Gives 1000 stations of class 1, 500 of A and 500 of 3. The limit of 1800 drops 200 of
        // the weakest, which leaves 800 of class 1.
        const QString code = i % 2 == 0 ? u"1"_s : (i % 4 == 1 ? u"A"_s : u"3"_s);
        // The zIndex falls as i grows, so the ascending order checked below can only come from
        // sorting.
        detail.stations.append(station(code, 35.0, 135.0, {}, 2000 - i));
    }
    const QList<JmaShindoStation> drawn = map::visibleStations(detail, 0);
    ASSERT_EQ(drawn.size(), 1800);
    EXPECT_EQ(drawn.front().shindoChar, u"1");
    EXPECT_EQ(drawn.back().shindoChar, u"A");
    EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(),
                            [](const JmaShindoStation& s) { return s.shindoChar == u"1"_s; }),
              800);
    for (qsizetype i = 1; i < drawn.size(); ++i) {
        if (drawn[i].shindoChar == drawn[i - 1].shindoChar) {
            ASSERT_LT(drawn[i - 1].zIndex, drawn[i].zIndex) << i;
        }
    }
    EXPECT_GT(drawn.size(), map::kManyDrawnStations);
}

TEST(JmaShindoMapStations, HypocentresAloneAreFittedAndAnUnreadableBoxIsNot) {
    JmaShindoDetail detail;
    EXPECT_FALSE(map::fitBox(detail, 0));
    detail.hypocenters = {hypocenter(37.5, 137.2), hypocenter(37.0, 137.5)};
    EXPECT_EQ(map::fitBox(detail, 0), (JmaShindoBounds{37.0, 137.2, 37.5, 137.5}));
    // One drawn station without a usable latitude spoils the whole box, so there is none at all
    // rather than one from the remaining points.
    detail.stations.append(station(u"3"_s, std::nan(""), 135.0));
    EXPECT_FALSE(map::fitBox(detail, 0));
    // The margin is 8 % of the span, held between 0.05 and 2.0: a span of 0.1 gives 0.008 and is
    // raised to 0.05, 10 gives 0.8, and 100 gives 8 and is cut to 2.0.
    EXPECT_DOUBLE_EQ(map::fitMargin(0.1), 0.05);
    EXPECT_DOUBLE_EQ(map::fitMargin(10.0), 0.8);
    EXPECT_DOUBLE_EQ(map::fitMargin(100.0), 2.0);
}

}  // namespace
}  // namespace varnek
