/*
 * Opens the map tools sheet over a map page and checks its cards, its height and the gestures that
 * close it. The derived fixture opens the page on first use, puts the sheet on the page's window
 * and finds it there by type. A sheet that is still open after a check must be dismissed before
 * the next one opens, so that the lookup by type can only find the new one.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "map_page/map_page_fixture.h"
#include "models/station.h"
#include "state/settings_provider.h"
#include "support/qt_printers.h"
#include "ui/map_page/map_page.h"
#include "ui/map_page/map_tools_sheet.h"
#include "ui/shindo/collapse_button.h"
#include "ui/shindo/max_shindo_card.h"
#include "ui/shindo/shindo_legend.h"
#include "ui/shindo/shindo_ranking.h"

namespace varnek {
namespace {

using testing::MapPageTest;
using testing::rankedStation;

class MapToolsSheetTest : public MapPageTest {
protected:
    // The size counts only on the first call, as later calls reuse the window. The result is null
    // when no sheet came up.
    MapToolsSheet* open(QSize size) {
        if (!host) {
            openPage(size);
        }
        showMapTools(scope, *state, host.get());
        QCoreApplication::processEvents();
        return host->findChild<MapToolsSheet*>();
    }
    // Delivers pending deletions first, because a sheet waiting for its deletion would still be
    // found and look open.
    bool closed() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return host->findChild<MapToolsSheet*>() == nullptr;
    }
};

TEST_F(MapToolsSheetTest, ShowsEveryCardWhateverTheWidthAndScrollsPast82PercentOfTheWindow) {
    setStations({rankedStation(QStringLiteral("A"), 3.2)});
    // The legend is off on the map so that its presence in the sheet proves the sheet ignores that
    // setting. The ranking's setting does reach the sheet, as the end of the test shows.
    updateSettings([](Settings& s) { s.showShindoLegend = false; });
    // Narrow enough that the map page itself shows neither legend nor ranking.
    MapToolsSheet* sheet = open({480, 500});
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(page->ranking(), nullptr);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("mapToolsTitle"))->text(),
              QStringLiteral("地图信息"));
    const auto* legend = sheet->findChild<ShindoLegend*>();
    ASSERT_TRUE(legend != nullptr && legend->isVisible()) << "shown whatever its map setting";
    // Cards in the sheet carry no close button, unlike the same cards on the map.
    EXPECT_EQ(legend->closeButton(), nullptr);
    const auto* ranking = sheet->findChild<ShindoRanking*>();
    ASSERT_TRUE(ranking != nullptr && ranking->isVisible());
    EXPECT_EQ(ranking->findChild<CollapseButton*>(), nullptr);
    EXPECT_TRUE(sheet->findChild<MaxShindoCard*>()->isVisible());

    // The cast drops the fraction, so the limit is whole pixels: at 82 percent of 500 it is about
    // 410.
    EXPECT_LE(sheet->panel().height(), static_cast<int>(500 * MapToolsSheet::kMaxHeightShare));
    EXPECT_EQ(sheet->panel().geometry().bottom(), 500 - 1);
    // A maximum above 0 means that the content is taller than the visible area.
    EXPECT_GT(sheet->scrollArea().verticalScrollBar()->maximum(), 0) << "the rest scrolls";

    // Closing the ranking on the map empties the sheet's ranking too; the legend stays.
    updateSettings([](Settings& s) { s.showShindoRanking = false; });
    EXPECT_FALSE(ranking->isVisible());
    EXPECT_TRUE(legend->isVisible());
}

TEST_F(MapToolsSheetTest, EscapeAClickOutsideOrADragDownCloseItAndChangeNothing) {
    int settingsChanges = 0;
    QObject receiver;
    // Counts over all the cases together, so the single check at the end covers every gesture.
    scope.listen(settingsProvider, &receiver,
                 [&settingsChanges](const auto&) { ++settingsChanges; });
    struct Case {
        const char* name;
        std::function<void(MapToolsSheet&)> dismiss;
        bool closes;
    };
    const auto drag = [](int distance) {
        // Copies the distance, since the outer lambda's parameter is gone by the time a case runs.
        return [distance](MapToolsSheet& sheet) {
            QWidget& panel = sheet.panel();
            // Grabs the panel 8 pixels below its top edge, then moves in two steps: a drag of 30
            // passes through 15.
            const QPoint from(panel.width() / 2, 8);
            QTest::mousePress(&panel, Qt::LeftButton, {}, from);
            QTest::mouseMove(&panel, from + QPoint(0, distance / 2));
            QTest::mouseMove(&panel, from + QPoint(0, distance));
            QTest::mouseRelease(&panel, Qt::LeftButton, {}, from + QPoint(0, distance));
        };
    };
    const Case cases[] = {
        {"escape", [](MapToolsSheet& sheet) { QTest::keyClick(&sheet, Qt::Key_Escape); }, true},
        {"click outside",
         [](MapToolsSheet& sheet) { QTest::mouseClick(&sheet, Qt::LeftButton, {}, QPoint(5, 5)); },
         true},
        {"click inside",
         [](MapToolsSheet& sheet) {
             // The panel must keep this click to itself; if it reached the sheet behind, it would
             // count as a click outside.
             QTest::mouseClick(&sheet.panel(), Qt::LeftButton, {}, QPoint(40, 8));
         },
         false},
        {"short drag", drag(30), false},
        {"drag down", drag(MapToolsSheet::kCloseDrag + 10), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapToolsSheet* sheet = open({900, 800});
        ASSERT_NE(sheet, nullptr);
        c.dismiss(*sheet);
        EXPECT_EQ(closed(), c.closes);
        if (!c.closes) {
            EXPECT_EQ(sheet->panel().geometry().bottom(), 800 - 1) << "snaps back";
            // Clears the sheet that rightly stayed open, so the next case starts without one.
            sheet->dismiss();
            ASSERT_TRUE(closed());
        }
    }
    EXPECT_EQ(settingsChanges, 0);
}

}  // namespace
}  // namespace varnek
