/*
 * Drives the filter sheet and its multi-pick dialog with mouse clicks and reads the outcome from
 * the query being edited. The fixture builds a sheet from a small master and a starting query; the
 * tests open area pickers, the calendar or the depth slider on it, confirm or cancel, and compare
 * editedQuery() with what was picked. Choices in one control affect others: areas narrow or empty
 * each other, and an area choice enables the observed intensity. The last test works on the pick
 * dialog alone, with a list far longer than it shows.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "services/products/jma_shindo/jma_shindo_presets.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/qt_printers.h"
#include "support/virtual_clock.h"
#include "texts/js_str.h"
#include "ui/jma_shindo/jma_shindo_filter_sheet.h"
#include "ui/jma_shindo/jma_shindo_multi_pick_dialog.h"
#include "ui/widgets/range_slider.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

using AreaList = JmaShindoFilterSheet::AreaList;

// City codes start with a two-digit prefecture code and station codes with a five-digit city code:
// 39, 39202, 3920230. The city with code "1" is too short to carry a prefecture and tests that
// such an entry does no harm to the filtering.
JmaShindoMaster master() {
    JmaShindoMaster m;
    m.periodStart = u"1919-01-01T00:00:00"_s;
    m.periodEnd = u"2024-05-31T23:59:00"_s;
    m.epicenters = {u"石川県能登地方"_s, u"能登半島沖"_s};
    m.cities = {{u"39202"_s, u"輪島市"_s},
                {u"39204"_s, u"珠洲市"_s},
                {u"17100"_s, u"札幌市"_s},
                {u"1"_s, u"短い"_s}};
    m.stations = {{u"3920230"_s, u"輪島市河井町"_s},
                  {u"3920430"_s, u"珠洲市正院町"_s},
                  {u"1710030"_s, u"札幌中央区"_s}};
    return m;
}

JmaShindoQuery weekQuery() {
    return jmaShindoPresetQuery(JmaShindoPreset::week, QDateTime(QDate(2024, 5, 31), QTime(12, 0)));
}

class JmaShindoFilterSheetTest : public ::testing::Test {
protected:
    // Each call replaces the sheet, which destroys the former one with its children. Pointers got
    // from child() or openPicker() before the call must be fetched again.
    JmaShindoFilterSheet& openSheet(JmaShindoQuery query = weekQuery(), bool counts = false) {
        sheet = std::make_unique<JmaShindoFilterSheet>(master(), std::move(query), counts, clock);
        sheet->resize(480, 900);
        sheet->show();
        return *sheet;
    }
    template <typename T>
    T* child(const QString& name) const {
        return sheet->findChild<T*>(name);
    }
    // findChild takes whichever dialog of this type it meets, so a picker closed earlier has to be
    // gone first. The tests run the loop until idle after pressing ok for that reason.
    JmaShindoMultiPickDialog* openPicker(AreaList list) {
        sheet->pickArea(list);
        return sheet->findChild<JmaShindoMultiPickDialog*>();
    }
    // The click lands at the row's place in the viewport, so the row must be scrolled into view.
    // Clicking a row already ticked would untick it.
    static void tick(JmaShindoMultiPickDialog* dialog, int row) {
        QListView* view = dialog->listView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
    }
    static void press(QWidget* widget) {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    testing::InterfaceLanguage en{u"en"_s};
    testing::VirtualClock clock;
    // Declared last and so destroyed first, while the clock and the language it was built with
    // still exist.
    std::unique_ptr<JmaShindoFilterSheet> sheet;
};

// Prefectures are coarser than cities, and cities coarser than stations. Confirming a level
// empties those below it and leaves those above it alone.
TEST_F(JmaShindoFilterSheetTest, ChoosingACoarserAreaEmptiesTheFinerOnes) {
    openSheet(weekQuery().copyWith({.cities = QStringList{u"39202"_s},
                                    .prefectures = QStringList{u"39"_s},
                                    .stations = QStringList{u"3920230"_s}}));
    EXPECT_EQ(child<QPushButton>(u"pickCities"_s)->text(), u"輪島市");

    JmaShindoMultiPickDialog* cities = openPicker(AreaList::cities);
    ASSERT_NE(cities, nullptr);
    // Only the chosen prefecture's cities are offered.
    EXPECT_EQ(cities->listedItems().size(), 2);
    // Row 0 is 39202, already chosen from the query, so ticking row 1 adds 39204 and the answer
    // holds both.
    tick(cities, 1);
    press(cities->findChild<QPushButton*>(u"ok"_s));
    ASSERT_TRUE(testing::runUntilIdle());
    EXPECT_EQ(sheet->editedQuery().cities, (QStringList{u"39202"_s, u"39204"_s}));
    EXPECT_TRUE(sheet->editedQuery().stations.isEmpty());

    JmaShindoMultiPickDialog* prefectures = openPicker(AreaList::prefectures);
    ASSERT_NE(prefectures, nullptr);
    EXPECT_EQ(prefectures->listedItems().size(), 47);
    // Nothing was ticked here: confirming the same prefecture again is enough to empty the cities.
    press(prefectures->findChild<QPushButton*>(u"ok"_s));
    ASSERT_TRUE(testing::runUntilIdle());
    EXPECT_EQ(sheet->editedQuery().prefectures, QStringList{u"39"_s});
    EXPECT_TRUE(sheet->editedQuery().cities.isEmpty());
    EXPECT_EQ(child<QPushButton>(u"pickCities"_s)->text(), u"Any");
}

TEST_F(JmaShindoFilterSheetTest, StationsFollowTheChosenCitiesAndPrefectures) {
    openSheet();
    EXPECT_EQ(sheet->stationItems().size(), 3);
    EXPECT_EQ(sheet->cityItems().size(), 4);
    // Prefecture 17 leaves city 17100 and station 1710030; the short code "1" does not match it.
    openSheet(weekQuery().copyWith({.prefectures = QStringList{u"17"_s}}));
    EXPECT_EQ(sheet->cityItems(), (QList<JmaShindoPickItem>{{u"17100"_s, u"札幌市"_s}}));
    EXPECT_EQ(sheet->stationItems(), (QList<JmaShindoPickItem>{{u"1710030"_s, u"札幌中央区"_s}}));
    // A chosen city narrows the stations without any prefecture being set: only 3920430 starts
    // with 39204.
    openSheet(weekQuery().copyWith({.cities = QStringList{u"39204"_s}}));
    EXPECT_EQ(sheet->stationItems(), (QList<JmaShindoPickItem>{{u"3920430"_s, u"珠洲市正院町"_s}}));
}

TEST_F(JmaShindoFilterSheetTest, PickRowsNameUpToThreeEntriesAndCountMore) {
    const JsStr texts{u"en"_s};
    EXPECT_EQ(JmaShindoFilterSheet::pickRowText({}, texts), u"Any");
    EXPECT_EQ(JmaShindoFilterSheet::pickRowText({u"a"_s, u"b"_s, u"c"_s}, texts), u"a、b、c");
    EXPECT_EQ(JmaShindoFilterSheet::pickRowText({u"a"_s, u"b"_s, u"c"_s, u"d"_s}, texts),
              u"Selected 4");
}

// The slider has steps 0 to 70 of 10 each, but the last step stands for 999, not 700. Opening with
// a maximum of 999 therefore puts the upper thumb at 70.
TEST_F(JmaShindoFilterSheetTest, TheDeepestThumbMeansAnyDepthAndOpensThere) {
    openSheet();
    auto* depth = child<RangeSlider>(u"depth"_s);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->upperStep(), 70);
    // The middle of the track is step 35, so the maximum becomes 35 × 10 = 350. The lower thumb is
    // just as near, yet the upper one moves and the minimum stays 0.
    QTest::mouseClick(depth, Qt::LeftButton, {}, QPoint(depth->width() / 2, depth->height() / 2));
    EXPECT_EQ(sheet->editedQuery().maxDepth, 350);
    EXPECT_TRUE(child<QWidget>(u"depth"_s)
                    ->parentWidget()
                    ->findChild<QLabel*>()
                    ->text()
                    .endsWith(u"0 – 350"_s));
    QTest::mouseClick(depth, Qt::LeftButton, {}, QPoint(depth->width() - 1, depth->height() / 2));
    EXPECT_EQ(sheet->editedQuery().maxDepth, 999);
    EXPECT_EQ(sheet->editedQuery().minDepth, 0);

    // A depth outside the scale keeps its value; only the thumb stands at the edge.
    openSheet(weekQuery().copyWith({.maxDepth = 999, .minDepth = 800}));
    // The slider found before belonged to the replaced sheet. A minimum of 800 would be step 80,
    // so the thumb stops at 70 while the query keeps 800.
    depth = child<RangeSlider>(u"depth"_s);
    EXPECT_EQ(depth->lowerStep(), 70);
    EXPECT_EQ(depth->upperStep(), 70);
    EXPECT_EQ(sheet->editedQuery().minDepth, 800);
}

// A start day is taken from 00:00 and an end day up to 23:59. If the new day passes the other end,
// that end moves to the same day; otherwise it stays as it was.
TEST_F(JmaShindoFilterSheetTest, APickedDayOnTheWrongSideOfTheOtherEndGivesAOneDayPeriod) {
    struct Case {
        bool start;
        QDate day;
        QDateTime from;
        QDateTime to;
    };
    // The opened period: 2024-05-04 00:00 to 2024-05-10 23:59.
    const auto at = [](int month, int day, int hour, int minute) {
        return QDateTime(QDate(2024, month, day), QTime(hour, minute));
    };
    // Start 20 May lies after the end of 10 May, so both ends become 20 May. End 1 May lies before
    // the start of 4 May, so both become 1 May. Start 8 May lies within the period and moves the
    // start alone.
    const Case cases[] = {
        {true, QDate(2024, 5, 20), at(5, 20, 0, 0), at(5, 20, 23, 59)},
        {false, QDate(2024, 5, 1), at(5, 1, 0, 0), at(5, 1, 23, 59)},
        {true, QDate(2024, 5, 8), at(5, 8, 0, 0), at(5, 10, 23, 59)},
        // The picker reaches the master's first and last days.
        {true, QDate(1919, 1, 1), QDateTime(QDate(1919, 1, 1), QTime(0, 0)), at(5, 10, 23, 59)},
        {false, QDate(2024, 5, 31), at(5, 4, 0, 0), at(5, 31, 23, 59)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        openSheet(weekQuery().copyWith({.from = at(5, 4, 0, 0), .to = at(5, 10, 23, 59)}));
        sheet->pickDate(c.start);
        auto* picker = sheet->findChild<QDialog*>(u"datePicker"_s);
        ASSERT_NE(picker, nullptr);
        auto* calendar = picker->findChild<QCalendarWidget*>();
        EXPECT_EQ(calendar->minimumDate(), QDate(1919, 1, 1));
        EXPECT_EQ(calendar->maximumDate(), QDate(2024, 5, 31));
        calendar->setSelectedDate(c.day);
        // The calendar does not select a day outside its range, so this stops the case before a
        // wrong day is accepted.
        ASSERT_EQ(calendar->selectedDate(), c.day);
        picker->accept();
        EXPECT_EQ(sheet->editedQuery().from, c.from);
        EXPECT_EQ(sheet->editedQuery().to, c.to);
    }
}

// With a start in 2025 and an end in May 2024 the range would be inverted. The last day wins and
// serves as both minimum and maximum.
TEST_F(JmaShindoFilterSheetTest, AMasterStartingAfterItsLastDayOffersOnlyTheLastDay) {
    JmaShindoMaster reversed = master();
    reversed.periodStart = u"2025-01-01T00:00:00"_s;
    // Built directly, since openSheet() always uses the ordinary master.
    sheet = std::make_unique<JmaShindoFilterSheet>(reversed, weekQuery(), false, clock);
    sheet->pickDate(true);
    auto* calendar = sheet->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->minimumDate(), QDate(2024, 5, 31));
    EXPECT_EQ(calendar->maximumDate(), QDate(2024, 5, 31));
}

// An epicentre is no observation point, so it leaves the box disabled at its value "1". Ticking
// one station is enough to enable it.
TEST_F(JmaShindoFilterSheetTest, ObservedIntensityWaitsForAPrefectureCityOrStation) {
    openSheet(weekQuery().copyWith({.epicenters = QStringList{u"能登半島沖"_s}}));
    auto* obsInt = child<QComboBox>(u"obsInt"_s);
    EXPECT_FALSE(obsInt->isEnabled());
    EXPECT_EQ(obsInt->currentData().toString(), u"1");
    JmaShindoMultiPickDialog* stations = openPicker(AreaList::stations);
    tick(stations, 0);
    press(stations->findChild<QPushButton*>(u"ok"_s));
    ASSERT_TRUE(testing::runUntilIdle());
    EXPECT_TRUE(obsInt->isEnabled());
}

// The dialog edits its own copy of the selection: clear empties that copy, and cancel drops it
// without touching the query. Likewise, switching counts off hides the bucket choice but leaves
// its value in the query.
TEST_F(JmaShindoFilterSheetTest, ClearThenCancelKeepsTheListAndCountsOffKeepsTheBucket) {
    openSheet(weekQuery().copyWith(
                  {.comp = JmaShindoComp::monthly, .epicenters = QStringList{u"能登半島沖"_s}}),
              true);
    JmaShindoMultiPickDialog* picker = openPicker(AreaList::epicenters);
    press(picker->findChild<QPushButton*>(u"clear"_s));
    EXPECT_TRUE(picker->selected().isEmpty());
    press(picker->findChild<QPushButton*>(u"cancel"_s));
    ASSERT_TRUE(testing::runUntilIdle());
    EXPECT_EQ(sheet->editedQuery().epicenters, QStringList{u"能登半島沖"_s});

    EXPECT_TRUE(child<QWidget>(u"comp"_s)->isVisible());
    child<QAbstractButton>(u"counts"_s)->setChecked(false);
    EXPECT_FALSE(child<QWidget>(u"comp"_s)->isVisible());
    // Stays empty unless the signal arrives. The click is delivered at once, so it can be checked
    // right after press() without running the loop.
    std::optional<std::pair<bool, JmaShindoQuery>> searched;
    QObject::connect(sheet.get(), &JmaShindoFilterSheet::searched,
                     [&](bool counts, const JmaShindoQuery& q) { searched.emplace(counts, q); });
    press(child<QPushButton>(u"search"_s));
    ASSERT_TRUE(searched);
    EXPECT_FALSE(searched->first);
    EXPECT_EQ(searched->second.comp, JmaShindoComp::monthly);
}

// The period ends at the master's last minute, 2024-05-31 23:59, and starts six days earlier at
// the same time, on 25 May. Intensity, areas and the counts switch go back to their defaults as
// well.
TEST_F(JmaShindoFilterSheetTest, ResetGoesBackToTheWeekOfTheMastersLastDay) {
    openSheet(weekQuery().copyWith({.maxInt = u"7"_s, .prefectures = QStringList{u"39"_s}}), true);
    press(child<QPushButton>(u"reset"_s));
    const JmaShindoQuery& q = sheet->editedQuery();
    EXPECT_EQ(q.from, QDateTime(QDate(2024, 5, 25), QTime(23, 59)));
    EXPECT_EQ(q.to, QDateTime(QDate(2024, 5, 31), QTime(23, 59)));
    EXPECT_EQ(q.maxInt, u"1");
    EXPECT_TRUE(q.prefectures.isEmpty());
    EXPECT_EQ(q.maxDepth, 999);
    EXPECT_DOUBLE_EQ(q.maxMag, 9.9);
    EXPECT_FALSE(sheet->countsOn());
}

// The list shows at most 300 of the 4373 items, but the search covers them all. The selection is
// kept apart from what is listed, so it outlives every change of the search text.
TEST(JmaShindoMultiPickDialog, SearchesLiterallyListsThreeHundredAndAnswersInTickOrder) {
    testing::InterfaceLanguage en{u"en"_s};
    QList<JmaShindoPickItem> items;
    for (int i = 0; i < 4372; ++i) {
        items.append({QStringLiteral("%1").arg(1000000 + i), QStringLiteral("観測点%1").arg(i)});
    }
    // Appended last, far beyond the first 300 rows, with characters that a pattern or a quoted
    // string would treat specially.
    items.append({u"9\"]x"_s, u"a.*(b"_s});
    JmaShindoMultiPickDialog dialog(u"Station"_s, items, {u"1000005"_s});
    dialog.show();
    EXPECT_EQ(dialog.listedItems().size(), 300);
    EXPECT_EQ(dialog.findChild<QLabel*>(u"heading"_s)->text(), u"Station  (1)");

    // The outer spaces are trimmed and the rest is matched as plain text; read as a regular
    // expression, ".*(" would be invalid.
    dialog.searchField()->setText(u" .*( "_s);
    ASSERT_EQ(dialog.listedItems().size(), 1);
    EXPECT_EQ(dialog.listedItems().front().first, u"9\"]x");
    // This text occurs only in the code, not in the name, so the search looks at both.
    dialog.searchField()->setText(u"9\""_s);
    ASSERT_EQ(dialog.listedItems().size(), 1);
    QListView* view = dialog.listView();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 0)).center());

    // Matches the codes 1000000 to 1000009, so row 2 is 1000002.
    dialog.searchField()->setText(u"100000"_s);
    EXPECT_EQ(dialog.listedItems().size(), 10);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(2, 0)).center());
    // The item given at the start comes first and the ticked ones follow in the order of the
    // clicks, although 1000002 stands before 1000005 in the list.
    EXPECT_EQ(dialog.selected(), (QStringList{u"1000005"_s, u"9\"]x"_s, u"1000002"_s}));
    EXPECT_EQ(dialog.findChild<QLabel*>(u"heading"_s)->text(), u"Station  (3)");
}

}  // namespace
}  // namespace varnek
