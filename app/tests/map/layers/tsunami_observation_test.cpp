/*
 * Checks the path from tide-gauge readings to what the map draws, for coastal pillars as well as
 * offshore gauges and estimated coasts. The first cases call the pure functions that merge
 * stations, build the offshore model and match coast names, and one paints dashes straight onto a
 * small image. The fixture cases then publish bulletins, let the layers objects fill their map
 * slots and read pixels back from a rendered frame. Expected colours come from the same palette
 * and painter constants that the drawing uses, while heights and counts are written out as
 * numbers.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <limits>

#include "hazard/tsunami_palette.h"
#include "map/layers/tsunami/offshore_observation_painter.h"
#include "map/layers/tsunami/tsunami_observation_layers.h"
#include "map/layers/tsunami/tsunami_offshore_layers.h"
#include "tsunami_map_fixture.h"

namespace varnek {
namespace {

using testing::TsunamiMapFixture;
using tsunami_observation_layers::coastalTsunamiStations;
using tsunami_offshore_layers::buildOffshoreObservationModel;
using tsunami_offshore_layers::matchesEstimatedCoast;

// A height that is present but not a number, which is a different input from an empty optional.
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

// The name doubles as the code and the area is fixed, so a merged station's key reads like
// "A|宮古|宮古".
TsunamiStationInfo gauge(const QString& name, std::optional<double> maxHeight,
                         bool offshore = false) {
    TsunamiStationInfo station;
    station.name = name;
    station.code = name;
    station.areaCode = QStringLiteral("A");
    station.maxHeight = maxHeight;
    station.offshore = offshore;
    return station;
}

// The source matters: the merge test changes it to "JMA" and expects that report to be left out.
TsunamiAlert report(QString eventId, QList<TsunamiStationInfo> stations) {
    TsunamiAlert alert;
    alert.source = QStringLiteral("JMA XML");
    alert.eventId = std::move(eventId);
    alert.stations = std::move(stations);
    return alert;
}

QColor pillarAccent(int rank) {
    return tsunami_palette::tsunamiAccentForRank(rank);
}

// For 宮古 the readings are 0.5, then 0.5 again with a condition text, then 0.4: the second replaces
// the first because it is equal and later, and the third is lower and loses.
TEST(CoastalTsunamiStations, KeepsTheHighestReadingAndTheLaterOfEquals) {
    TsunamiStationInfo laterEqual = gauge(QStringLiteral("宮古"), 0.5);
    laterEqual.currentCondition = QStringLiteral("later");
    TsunamiAlert otherAgency = report(QStringLiteral("X"), {gauge(QStringLiteral("東京"), 1.0)});
    otherAgency.source = QStringLiteral("JMA");
    TsunamiAlert cancelled = report(QStringLiteral("Y"), {gauge(QStringLiteral("境"), 1.0)});
    cancelled.cancelled = true;
    const auto stations = coastalTsunamiStations({
        report(QStringLiteral("1"),
               {gauge(QStringLiteral("宮古"), 0.5), gauge(QStringLiteral("鮎川"), 0.0),
                gauge(QStringLiteral("沖"), 2.0, true)}),
        report(QStringLiteral("2"), {laterEqual, gauge(QStringLiteral("鮎川"), std::nullopt),
                                     gauge(QStringLiteral("大船渡"), std::nullopt)}),
        report(QStringLiteral("3"),
               {gauge(QStringLiteral("大船渡"), std::nullopt), gauge(QStringLiteral("大船渡"), 0.1),
                gauge(QStringLiteral("宮古"), 0.4)}),
        otherAgency,
        cancelled,
    });
    // Keys come out in character-code order. 沖 is missing because it is offshore, 東京 because of
    // its report's source and 境 because its report is cancelled.
    ASSERT_EQ(stations.keys(),
              (QStringList{QStringLiteral("A|大船渡|大船渡"), QStringLiteral("A|宮古|宮古"),
                           QStringLiteral("A|鮎川|鮎川")}));
    EXPECT_EQ(stations.value(QStringLiteral("A|宮古|宮古")).currentCondition, u"later");
    // Zero counts as a reading, so the later entry without a height does not displace it.
    EXPECT_EQ(stations.value(QStringLiteral("A|鮎川|鮎川")).maxHeight, 0.0);
    // Any height beats none: two empty entries come before the 0.1.
    EXPECT_EQ(stations.value(QStringLiteral("A|大船渡|大船渡")).maxHeight, 0.1);
}

TEST(OffshoreObservationModel, ReadingsTextsAndEstimatedCoasts) {
    auto withText = [](TsunamiStationInfo station) {
        station.maxHeightCondition = QStringLiteral("観測中");
        return station;
    };
    TsunamiStationInfo current = gauge(QStringLiteral("e"), std::nullopt, true);
    // With no maximum height the current one is used, and 15 m is capped to the 12 m expected for
    // "e" below.
    current.currentHeight = 15.0;
    TsunamiAlert bulletin =
        report(QStringLiteral("1"), {gauge(QStringLiteral("a"), 0.3, true),
                                     withText(gauge(QStringLiteral("b"), std::nullopt, true)),
                                     withText(gauge(QStringLiteral("c"), -1.0, true)),
                                     gauge(QStringLiteral("d"), kNoNumber, true), current,
                                     gauge(QStringLiteral("coastal"), 1.0)});
    // Names are trimmed, the blank one is dropped, and the Forecast area is not an estimated
    // coast.
    bulletin.areas = {
        TsunamiAreaInfo{.name = QStringLiteral(" 岩手県 "),
                        .section = QStringLiteral("Estimation")},
        TsunamiAreaInfo{.name = QStringLiteral("宮城県"), .section = QStringLiteral("Estimation")},
        TsunamiAreaInfo{.name = QStringLiteral(" "), .section = QStringLiteral("Estimation")},
        TsunamiAreaInfo{.name = QStringLiteral("福島県"), .section = QStringLiteral("Forecast")}};
    const OffshoreObservationModel model = buildOffshoreObservationModel({bulletin});

    const QColor grey = QColor::fromRgba(OffshoreObservationPainter::kNoReadingColor);
    // The flag is true where a condition text stands in for a missing height. The coastal gauge
    // has no mark at all.
    const QList<OffshoreObservationMark> expected{
        {QStringLiteral("a"), 0.3, false, pillarAccent(2)},
        {QStringLiteral("b"), 0.0, true, grey},
        {QStringLiteral("c"), 0.0, true, grey},   // negative: no reading
        {QStringLiteral("d"), 0.0, false, grey},  // no number and no text: a plain ring
        {QStringLiteral("e"), 12.0, false, pillarAccent(4)},
    };
    // Whole lists are compared, so an extra or reordered mark fails too.
    EXPECT_EQ(model.marks, expected);
    // The names are sorted: 宮城県 comes first although the bulletin lists 岩手県 before it.
    EXPECT_EQ(model.estimatedNames,
              (QStringList{QStringLiteral("宮城県"), QStringLiteral("岩手県")}));
}

TEST(OffshoreObservationModel, EstimatedNamesOfTwoCharactersOrMoreMatchEitherWay) {
    const QStringList estimated{QStringLiteral("岩"), QStringLiteral("宮城"),
                                QStringLiteral("福島県沿岸")};
    // The empty name needs its own rule, because an empty string is contained in every other
    // string and would match them all.
    const std::vector<std::pair<QString, bool>> cases{
        {QStringLiteral("岩手県"), false},  // only the one-character name lies in it
        {QStringLiteral("宮城県"), true},   // contains "宮城"
        {QStringLiteral("宮城"), true},     // equals it
        {QStringLiteral("福島県"), true},   // lies in "福島県沿岸"
        {QString(), false},
    };
    for (const auto& [name, matches] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(matchesEstimatedCoast(name, estimated), matches);
    }
}

// A dash is 7 px and a gap 6 px, so dashes start at 0, 13 and 26, and the last one is cut to 4 px
// by the line's end at 30. The second line, 0.4 px long, leaves no white pixel.
TEST(OffshoreObservationPainter, DashesRestartEveryDashPlusGap) {
    QImage image(40, 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        // Flat caps keep each dash at its exact length; square or round ones would eat into the
        // gaps. At y 1.5 a pen 1 px wide fills just the middle row, the one read below.
        painter.setPen(QPen(Qt::white, 1.0, Qt::SolidLine, Qt::FlatCap));
        OffshoreObservationPainter::dashedLine(painter, {0.0, 1.5}, {30.0, 1.5});
        OffshoreObservationPainter::dashedLine(painter, {35.0, 1.5}, {35.4, 1.5});
    }
    QString row;
    for (int x = 0; x < 40; ++x) {
        row += image.pixelColor(x, 1) == Qt::white ? u'#' : u'.';
    }
    EXPECT_EQ(row, QStringLiteral("#######......#######......####.........."));
}

class TsunamiObservationLayersTest : public TsunamiMapFixture {
protected:
    const MapLayerList& pillars() const { return scene.layers(MapSlot::TsunamiObservation); }
    // The highest row of the column above a station that is not background.
    static int topOfColumn(const QImage& image, const QPointF& foot) {
        // The scan starts a row below the foot and goes up at most 200 px, more than the tallest
        // bar of 108 px. It remembers the last row that is not black instead of stopping at the
        // first black one, so a dark row inside a bar does not end it. An entirely black column
        // returns the starting row.
        const int x = static_cast<int>(foot.x());
        int top = static_cast<int>(foot.y()) + 1;
        for (int y = top; y > foot.y() - 200 && y >= 0; --y) {
            if (image.pixelColor(x, y) != Qt::black) {
                top = y;
            }
        }
        return top;
    }
};

TEST_F(TsunamiObservationLayersTest, PillarsRiseNinePixelsPerMetreInTheColourOfTheirRank) {
    struct Case {
        const char* name;
        std::optional<double> height;
        int rank;
        double drawnPx;
    };
    // Drawn height is metres times 9, held between 5 px and 108 px: 0.29 m would give 2.61 and is
    // raised to 5, 3 m gives 27, and 15 m counts as 12. The pair 0.29 and 0.3 sits on either side
    // of a rank limit, and a station without a height gets the lowest rank and the shortest bar.
    const std::vector<Case> cases{
        {"宮古", 0.29, 1, 5.0}, {"大船渡", 0.3, 2, 5.0},  {"小名浜", 1.0, 3, 9.0},
        {"鮎川", 3.0, 4, 27.0}, {"東京", 15.0, 4, 108.0}, {"小田原", std::nullopt, 1, 5.0},
    };
    QList<TsunamiStationInfo> stations;
    for (const Case& c : cases) {
        stations.append(gauge(QString::fromUtf8(c.name), c.height));
    }
    // A name given with inner spaces is found without them.
    stations[1].name = QStringLiteral(" 大 船渡");
    setBulletins({report(QStringLiteral("1"), stations)});
    TsunamiObservationLayers layers(tsunamiContext());
    const QImage image = render();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF foot = stationPoint(QString::fromUtf8(c.name));
        // Two pixels up is inside even the shortest bar.
        EXPECT_EQ(pixelAt(image, foot - QPointF(0, 2)), pillarAccent(c.rank));
        EXPECT_NEAR(topOfColumn(image, foot), foot.y() - c.drawnPx, 1.0);
    }
    // A 3 m bar is notched at 1 m and 2 m; the 3 m notch would be its top.
    const QPointF ayukawa = stationPoint(QStringLiteral("鮎川"));
    // The scan covers 9 px and 18 px above the foot, where the notches lie, and stops short of the
    // top at 27 px. Each notch is one row of another colour.
    int notchRows = 0;
    for (int y = static_cast<int>(ayukawa.y() - 25); y < static_cast<int>(ayukawa.y() - 2); ++y) {
        notchRows += image.pixelColor(static_cast<int>(ayukawa.x()), y) != pillarAccent(4);
    }
    EXPECT_EQ(notchRows, 2);

    changeSettings([](Settings& s) { s.showJmaTsunami = false; });
    EXPECT_TRUE(pillars().isEmpty());
}

TEST_F(TsunamiObservationLayersTest, OnlyTheFirst320StationsAreConsidered) {
    QList<TsunamiStationInfo> stations;
    for (int i = 0; i < 320; ++i) {  // sorted before the real one, none in the table
        // Zero-padded numbers make 320 different names, so none of them merge and they fill the
        // limit exactly.
        stations.append(gauge(QStringLiteral("未知%1").arg(i, 3, 10, QLatin1Char('0')), 1.0));
    }
    stations.append(gauge(QStringLiteral("宮古"), 1.0));
    // The area code leads the sort key, so B puts this station last. With area A, 宮古 would sort
    // ahead of 未知 and be considered.
    stations.last().areaCode = QStringLiteral("B");
    setBulletins({report(QStringLiteral("1"), stations)});
    TsunamiObservationLayers layers(tsunamiContext());
    EXPECT_TRUE(pillars().isEmpty());

    // One unknown station fewer moves 宮古 from place 321 to 320, the last one still considered.
    stations.removeAt(0);
    setBulletins({report(QStringLiteral("1"), stations)});
    EXPECT_EQ(pillars().size(), 1);
}

TEST_F(TsunamiObservationLayersTest, OffshoreGaugesAndEstimatedCoastRepublishOnlyOnChange) {
    // Offshore and without a height, so only the condition text gives it something to show.
    TsunamiStationInfo textOnly = gauge(QStringLiteral("宮古"), std::nullopt, true);
    textOnly.currentCondition = QStringLiteral("観測中");
    TsunamiAlert bulletin = report(QStringLiteral("1"), {textOnly});
    bulletin.areas = {
        TsunamiAreaInfo{.name = QStringLiteral("宮城県"), .section = QStringLiteral("Estimation")}};
    setBulletins({bulletin});
    OffshoreObservationLayers layers(tsunamiContext());
    // The reference follows the slot, so the checks after each change see its current content.
    const MapLayerList& offshore = scene.layers(MapSlot::OffshoreObservation);
    ASSERT_EQ(offshore.size(), 1);
    const std::shared_ptr<MapLayer> drawn = offshore.front();

    const QImage image = render();
    // The stem rises 12 px in grey-blue to the dashed bar.
    const QPointF miyako = stationPoint(QStringLiteral("宮古"));
    EXPECT_EQ(pixelAt(image, miyako - QPointF(0, 7)),
              QColor::fromRgba(OffshoreObservationPainter::kNoReadingColor));
    // The whole frame is searched for exact matches of the coast colour. Blended edge pixels do
    // not count, hence a lower bound and not an exact number.
    int coastPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            coastPixels +=
                image.pixelColor(x, y) == QColor::fromRgba(OffshoreObservationPainter::kCoastColor);
        }
    }
    EXPECT_GT(coastPixels, 50);

    // The list differs but the added report has no stations or areas, so the drawing is equal and
    // the same layer object must stay in place.
    setBulletins({bulletin, report(QStringLiteral("2"), {})});  // same drawing
    EXPECT_EQ(offshore.front(), drawn);
    changeSettings([](Settings& s) { s.showJmaTsunami = false; });
    EXPECT_TRUE(offshore.isEmpty());
}

}  // namespace
}  // namespace varnek
