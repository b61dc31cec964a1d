/*
 * Tests the ShakeMap details sheet, first its pure text and table helpers and then the sheet built
 * from them. The rows join two sources: areas per intensity class from the MMI grid and people per
 * class from the PAGER list. The grid may be there at once through mmiGrid or come later through
 * loadMmiGrid, and a Deferred lets the tests choose when it arrives, even after the sheet is gone.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTimeZone>

#include "async/deferred.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/virtual_clock.h"
#include "texts/sm_str.h"
#include "ui/shakemap/shakemap_alert_chip.h"
#include "ui/shakemap/shakemap_details_sheet.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

using Row = ShakemapDetailsSheet::Row;

// An MMI grid of one row whose cells fall in classes II to VI.
ShakemapGrid classesTwoToSix() {
    ShakemapGrid grid;
    grid.metric = ShakemapMetric::mmi;
    grid.nx = 6;
    grid.ny = 2;
    grid.west = 0;
    grid.east = 5;
    grid.south = 0;
    grid.north = 1;
    // There are nx * ny = 12 cells in two equal rows. Each row has two cells of 2 and one each of
    // 3, 4, 5 and 6, which gives class II the largest area.
    grid.values = {2, 2, 3, 4, 5, 6, 2, 2, 3, 4, 5, 6};
    return grid;
}

ShakemapPager pagerThreeToSeven() {
    ShakemapPager pager;
    // The position is the class less one: index 2 holds the 1,500 people of class III and index 6
    // the 12 of class VII.
    pager.population = {0, 0, 1'500, 35'000, 4'100'000, 999'999, 12, 0, 0};  // nine classes
    pager.fatalityAlert = ShakemapAlert::yellow;
    return pager;
}

ShakemapDetailsInputs inputs() {
    ShakemapDetailsInputs made;
    made.event.id = u"nc73589811"_s;
    made.event.time = QDateTime::fromMSecsSinceEpoch(1'625'784'000'000, QTimeZone::utc());
    return made;
}

TEST(ShakemapDetails, ClassesAreasPopulationsAndPeaks) {
    using namespace shakemap_details;
    // Indexed like the population list, so area[1] is class II and area[5] is class VI.
    AreaTable area{};
    area[1] = 12'345.6;
    area[5] = 3.0;
    // A class is shown if either source has something for it: II and VI come from the areas, III
    // to VII from the people. Joined, they run from 7 down to 2.
    EXPECT_EQ(shownClasses(area, pagerThreeToSeven()), (QList<int>{7, 6, 5, 4, 3, 2}));
    EXPECT_EQ(shownClasses(std::nullopt, std::nullopt), QList<int>{});
    EXPECT_EQ(population(pagerThreeToSeven(), 10), 0.0) << "a short list counts the rest as 0";
    EXPECT_EQ(shownClasses(std::nullopt, ShakemapPager{}), QList<int>{});

    EXPECT_EQ(areaText(12'345.6), u"12,346 km²"_s);
    // The true share is 3 / 12,345.6, about 0.0002, which would be invisible; the bar is raised to
    // 0.02.
    EXPECT_EQ(barFraction(3.0, 12'345.6), 0.02) << "a tiny area keeps a sliver";
    EXPECT_EQ(barFraction(12'345.6, 12'345.6), 1.0);
    // 999,999 is the edge case: rounded in thousands it would read 1000K, so it has to move up to
    // 1M.
    const std::pair<double, QString> people[] = {
        {950, u"950"_s},    {1'500, u"1.5K"_s}, {35'000, u"35K"_s}, {4'100'000, u"4.1M"_s},
        {999'999, u"1M"_s}, {1'000, u"1K"_s},   {1.3e9, u"1.3B"_s}};
    for (const auto& [count, text] : people) {
        EXPECT_EQ(populationText(count), text) << count;
    }
    EXPECT_EQ(peakText(ShakemapMetric::pga, 123.4), u"123 %g"_s);
    EXPECT_EQ(peakText(ShakemapMetric::pgv, 0.0456), u"0.046 cm/s"_s);
    // 7.25 is an exact tie, and it must round up to 7.3.
    EXPECT_EQ(peakText(ShakemapMetric::mmi, 7.25), u"7.3"_s);
    // An entry without a version number is labelled with a question mark.
    EXPECT_EQ(versionLabel({std::nullopt, std::nullopt, u"first"_s}), u"v?"_s);
    EXPECT_EQ(versionLabel({std::nullopt, 3, u"third"_s}), u"v3"_s);
}

TEST(ShakemapDetailsSheet, RowsFromTheGridAndThePagerHighestClassFirst) {
    testing::InterfaceLanguage en(u"en"_s);
    testing::VirtualClock clock(0);
    ShakemapDetailsInputs given = inputs();
    given.pager = pagerThreeToSeven();
    given.mmiGrid = [] { return std::optional(classesTwoToSix()); };
    given.info.versions = {{std::nullopt, 1, u"first"_s},
                           {std::nullopt, std::nullopt, u"second"_s}};
    given.info.peaks = {{ShakemapMetric::pga, 123.4}, {ShakemapMetric::pgv, 0.0456}};
    ShakemapDetailsSheet sheet(std::move(given), clock);

    QList<int> classes;
    for (const Row& row : sheet.rows()) {
        classes << row.mmiClass;
    }
    // The grid supplies II to VI and PAGER III to VII, so the two end rows each have one source
    // and the middle ones have both.
    EXPECT_EQ(classes, (QList<int>{7, 6, 5, 4, 3, 2}));
    const Row& seven = sheet.rows().front();
    EXPECT_FALSE(seven.area) << "VII has only people";
    EXPECT_EQ(seven.population, u"12"_s);
    const Row& two = sheet.rows().back();
    EXPECT_TRUE(two.area);
    EXPECT_FALSE(two.population) << "II has only area";
    EXPECT_EQ(two.areaFraction, 1.0) << "class II covers the most cells";

    EXPECT_EQ(sheet.findChild<QLabel*>(u"peak:pga"_s)->text(), u"123 %g"_s);
    EXPECT_EQ(sheet.findChild<QLabel*>(u"peak:pgv"_s)->text(), u"0.046 cm/s"_s);
    QStringList versions;
    for (QLabel* pill : sheet.findChildren<QLabel*>(u"version"_s)) {
        versions << pill->text();
    }
    EXPECT_EQ(versions, (QStringList{u"v?"_s, u"v1"_s})) << "the last entry stands first";
    const auto chips = sheet.findChildren<ShakemapAlertChip*>();
    // Only the fatality alert is set, so there is one chip and no empty second one.
    ASSERT_EQ(chips.size(), 1);
    EXPECT_EQ(chips[0]->text(), u"Fatality alert · Yellow"_s);
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1'625'784'000'000, QTimeZone::utc());
    // The local part is formatted by the same conversion as on the sheet, so the test passes in
    // any time zone; the UTC part is fixed.
    EXPECT_EQ(sheet.findChild<QLabel*>(u"origin"_s)->text(),
              SmStr{u"en"_s}.tOriginTime() + u": "_s +
                  time.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) +
                  u"  (UTC 2021-07-08 22:40:00)"_s);
}

TEST(ShakemapDetailsSheet, TheAreaTableFillsInWhenTheGridArrivesWhileOpen) {
    testing::InterfaceLanguage en(u"en"_s);
    testing::VirtualClock clock(0);
    auto grid = Deferred<std::optional<ShakemapGrid>>::create();
    int loads = 0;
    ShakemapDetailsInputs given = inputs();
    // No grid is at hand, which makes the sheet call loadMmiGrid once while it is being built.
    given.mmiGrid = [] { return std::optional<ShakemapGrid>{}; };
    given.loadMmiGrid = [&loads, grid] {
        ++loads;
        return grid->wait();
    };
    auto sheet = std::make_unique<ShakemapDetailsSheet>(std::move(given), clock);
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(sheet->areaTable());
    EXPECT_NE(sheet->findChild<QWidget*>(u"statisticsLoading"_s), nullptr);
    grid->resolve(classesTwoToSix());
    ASSERT_TRUE(testing::eventually([&] { return sheet->areaTable().has_value(); }));
    // These inputs have no PAGER data, so the rows are just the grid's five classes, II to VI.
    EXPECT_EQ(sheet->rows().size(), 5);
    EXPECT_EQ(sheet->findChild<QWidget*>(u"statisticsLoading"_s), nullptr);
}

TEST(ShakemapDetailsSheet, AGridArrivingAfterTheSheetClosedIsNotApplied) {
    testing::VirtualClock clock(0);
    auto grid = Deferred<std::optional<ShakemapGrid>>::create();
    ShakemapDetailsInputs given = inputs();
    given.loadMmiGrid = [grid] { return grid->wait(); };
    auto sheet = std::make_unique<ShakemapDetailsSheet>(std::move(given), clock);
    // The sheet is destroyed while its read is still waiting. The test keeps its own hold on the
    // Deferred and can therefore answer it afterwards.
    sheet.reset();
    grid->resolve(classesTwoToSix());
    // Running the loop until idle gives the late reply its chance to reach the destroyed sheet,
    // which is where a fault would show.
    EXPECT_TRUE(testing::runUntilIdle()) << "the late grid finds no sheet and touches nothing";
}

}  // namespace
}  // namespace varnek
