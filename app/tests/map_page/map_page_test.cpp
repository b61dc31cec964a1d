/*
 * Drives a shown map page on the recording fakes and checks which cards appear, where they sit,
 * and how closing, picking, Escape and a paused policy change them. Tests put stations, settings
 * or warnings in through the fixture and the provider scope, then read geometry, visibility and
 * state back from the page. Cards are fetched through the page's accessors after a change, since
 * an accessor returns null once its card is switched off. Where an update may still be queued,
 * events are processed before anything is measured.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "map/kit/widget/map_widget.h"
#include "map/map_view.h"
#include "map_page/map_page_fixture.h"
#include "models/earthquake_event.h"
#include "models/station.h"
#include "session/home_screen_state.h"
#include "state/sources/earthquake_provider.h"
#include "support/qt_printers.h"
#include "support/samples/sample_eew.h"
#include "ui/cards/hypo_card.h"
#include "ui/cards/wave_countdown.h"
#include "ui/local_station/local_station_map_card.h"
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

// A null card and a hidden one count the same here. isVisible() also needs visible ancestors, so
// the page's window has to be shown first.
bool shown(const QWidget* widget) {
    return widget != nullptr && widget->isVisible();
}

// The epicentre lies roughly 48 km from the 35.68, 139.77 that the tests below set as the local
// position, and the two sample times are 12 s apart.
EarthquakeEvent activeWarning() {
    return testing::SampleEew(QStringLiteral("20240101161010"),
                              QStringLiteral("2024-01-01T07:10:10.000Z"),
                              QStringLiteral("2024-01-01T07:10:22.000Z"))
        .at(QStringLiteral("茨城県南部"), 36.1, 139.9, 10);
}

// Steps through 519, 520 and 519 to pin the limit from both sides and to show that the cards come
// and go again with the width.
TEST_F(MapPageTest, LegendAndRankingNeedAPageAtLeast520Wide) {
    setStations({rankedStation(QStringLiteral("A"), 3.2), rankedStation(QStringLiteral("B"), 1.1)});
    struct Case {
        int width;
        bool wide;
    };
    for (const Case& c : {Case{519, false}, Case{520, true}, Case{519, false}}) {
        SCOPED_TRACE(c.width);
        // The page is null until openPage runs, so the first case tests the initial layout and the
        // other two test a resize of the same page.
        if (page == nullptr) {
            openPage({c.width, 700});
        } else {
            page->resize(c.width, 700);
        }
        EXPECT_EQ(shown(page->legend()), c.wide);
        EXPECT_EQ(shown(page->ranking()), c.wide);
        EXPECT_TRUE(shown(page->maxShindoCard())) << "the column's other cards stay";
    }

    // A setting switched off keeps its card away on a wide page.
    updateSettings([](Settings& s) { s.showShindoLegend = false; });
    // At 900 the width condition is met, so only the setting can keep the legend away; the ranking
    // serves as the control.
    page->resize(900, 700);
    EXPECT_FALSE(shown(page->legend()));
    EXPECT_TRUE(shown(page->ranking()));
}

TEST_F(MapPageTest, CardsSitAtTheirOffsetsAndTheCountdownLetsClicksThrough) {
    setStations({rankedStation(QStringLiteral("A"), 3.2)});
    const QList<EarthquakeEvent> active{activeWarning()};
    scope.read(earthquakeProvider).update(active, active);
    updateSettings([](Settings& s) {
        s.localLat = QStringLiteral("35.68");
        s.localLon = QStringLiteral("139.77");
    });
    MapPage& mapPage = openPage({1000, 700});
    // Lets queued updates and layout requests finish; the positions below are exact to the pixel.
    QCoreApplication::processEvents();

    EXPECT_EQ(mapPage.map().geometry(), mapPage.rect());
    const MaxShindoCard* maxShindo = mapPage.maxShindoCard();
    ASSERT_TRUE(shown(maxShindo));
    EXPECT_EQ(maxShindo->pos(), QPoint(16, 16)) << "no hypocentre estimate: it takes no space";
    ASSERT_TRUE(shown(mapPage.legend()));
    // QRect::bottom() is the last row inside the card, so 1 steps out of it and 8 is the gap. A
    // card 100 high at y 16 has its bottom at 115, and the legend would start at 124.
    EXPECT_EQ(mapPage.legend()->pos(), QPoint(16, maxShindo->geometry().bottom() + 1 + 8));
    ASSERT_TRUE(shown(mapPage.ranking()));
    EXPECT_EQ(mapPage.ranking()->geometry().topRight(), QPoint(1000 - 16 - 1, 16));
    ASSERT_TRUE(shown(mapPage.localStationCard()));
    // The inclusive right and bottom edges give (983, 587), which leaves 112 rows free below the
    // card.
    EXPECT_EQ(mapPage.localStationCard()->geometry().bottomRight(),
              QPoint(1000 - 16 - 1, 700 - 112 - 1));

    const WaveCountdownCard* countdown = mapPage.countdown();
    ASSERT_TRUE(countdown->showsEvent());
    const QRect box = countdown->geometry();
    EXPECT_EQ(box.width(), WaveCountdownCard::kMaxWidth);
    // The countdown may use x 120 to 911, which is 792 pixels. The slack left and right must match
    // exactly, so this holds only while 792 minus kMaxWidth is even.
    EXPECT_EQ(box.left() - 120, 1000 - 88 - 1 - box.right()) << "centred between the margins";
    EXPECT_EQ(box.bottom(), 700 - 16 - 1);
    EXPECT_GT(box.height(), 0);
    // childAt() passes over widgets that are transparent for mouse events, so it names the widget
    // that a real click at the countdown's centre would reach.
    QWidget* under = mapPage.childAt(box.center());
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(under == &mapPage.map() || mapPage.map().isAncestorOf(under))
        << "a click on the countdown reaches " << under->metaObject()->className();

    // A narrow page squeezes the countdown between its margins.
    mapPage.resize(500, 700);
    // Between the margins 500 - 120 - 88 = 292 pixels remain, and the card fills them instead of
    // keeping its full width.
    EXPECT_EQ(countdown->geometry().left(), 120);
    EXPECT_EQ(countdown->geometry().width(), 500 - 120 - 88);
}

// Measures the same card without a warning, with one, on a wide page and after the warning ends.
// The countdown never gives way; only the local card moves.
TEST_F(MapPageTest, TheLocalStationCardStepsAboveACountdownThatWouldCoverIt) {
    updateSettings([](Settings& s) {
        s.localLat = QStringLiteral("35.68");
        s.localLon = QStringLiteral("139.77");
    });
    // The map's share of a 1280 x 720 window beside the warning panel.
    MapPage& mapPage = openPage({840, 600});
    const WaveCountdownCard* countdown = mapPage.countdown();
    ASSERT_TRUE(shown(mapPage.localStationCard()));
    auto localCard = [&mapPage] { return mapPage.localStationCard()->geometry(); };
    // Takes the page's current size at each call, so the same check stays right after a resize.
    auto atItsOffset = [&mapPage](const QRect& card) {
        return card.bottomRight() == QPoint(mapPage.width() - 16 - 1, mapPage.height() - 112 - 1);
    };
    EXPECT_TRUE(atItsOffset(localCard())) << "no warning: nothing to make room for";

    const QList<EarthquakeEvent> active{activeWarning()};
    scope.read(earthquakeProvider).update(active, active);
    QCoreApplication::processEvents();
    ASSERT_TRUE(countdown->showsEvent());
    EXPECT_EQ(countdown->geometry().bottom(), 600 - 16 - 1) << "the warning keeps its place";
    EXPECT_FALSE(localCard().intersects(countdown->geometry()));
    EXPECT_EQ(localCard().right(), 840 - 16 - 1);
    // Eight free rows separate the two cards: with the countdown's top at 500, the local card's
    // bottom row is 491.
    EXPECT_EQ(localCard().bottom(), countdown->geometry().top() - 1 - 8);

    // No events are processed before the checks, so the resize itself has to place the cards
    // again.
    mapPage.resize(1400, 700);
    EXPECT_FALSE(localCard().intersects(countdown->geometry()));
    EXPECT_TRUE(atItsOffset(localCard())) << "a wide page keeps both where they belong";

    // Shrinks the page while the warning is still active. The return to the usual offset must then
    // come from the end of the warning, not from the resize.
    mapPage.resize(840, 600);
    scope.read(earthquakeProvider).update({}, {});
    QCoreApplication::processEvents();
    EXPECT_FALSE(countdown->showsEvent());
    EXPECT_TRUE(atItsOffset(localCard())) << "the card returns once the warning ends";
}

TEST_F(MapPageTest, ClosingACardSwitchesItsSettingOffAndWritesTheFileAtOnce) {
    setStations({rankedStation(QStringLiteral("A"), 3.2)});
    struct Case {
        const char* key;
        std::function<QAbstractButton*(MapPage&)> closeButton;
        std::function<bool(const Settings&)> setting;
        std::function<QWidget*(MapPage&)> card;
    };
    // Each row ties a settings.json key to its close button, its setting and its card, so a button
    // wired to the wrong setting fails under its own key.
    const Case cases[] = {
        {"showShindoRanking", [](MapPage& p) { return p.ranking()->findChild<CollapseButton*>(); },
         [](const Settings& s) { return s.showShindoRanking; },
         [](MapPage& p) -> QWidget* { return p.ranking(); }},
        {"showShindoLegend", [](MapPage& p) { return p.legend()->closeButton(); },
         [](const Settings& s) { return s.showShindoLegend; },
         [](MapPage& p) -> QWidget* { return p.legend(); }},
        {"showLocalStationCard", [](MapPage& p) { return p.localStationCard()->closeButton(); },
         [](const Settings& s) { return s.showLocalStationCard; },
         [](MapPage& p) -> QWidget* { return p.localStationCard(); }},
    };
    MapPage& mapPage = openPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Looked up right before its click, so no button pointer is kept across the updates that
        // earlier closings cause.
        QAbstractButton* close = c.closeButton(mapPage);
        ASSERT_NE(close, nullptr);
        ASSERT_TRUE(close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        EXPECT_FALSE(c.setting(settings())) << "in effect at once";
        // A closed card is gone from the page, not just hidden, so callers of the accessor must
        // expect null.
        EXPECT_EQ(c.card(mapPage), nullptr);
        EXPECT_FALSE(settingsFileOnce(QString::fromLatin1(c.key), false).isEmpty());
    }
    // The button lies inside a card that itself reacts to clicks, so a click passed on to the card
    // would raise this counter.
    EXPECT_EQ(localPageOpens, 0) << "the close button does not open the station page";
}

TEST_F(MapPageTest, TheLocalStationCardOpensThePageAndStaysAwayWhilePicking) {
    MapPage& mapPage = openPage();
    ASSERT_TRUE(shown(mapPage.localStationCard()));
    QTest::mouseClick(mapPage.localStationCard(), Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_EQ(localPageOpens, 1);

    // Opened first so that startPicking has a panel to close.
    state->setSettingsOpen(true);
    int rebuilds = 0;
    // Starting to pick changes the pick mode, the settings panel and the local card, yet it must
    // announce one layout change, not one for each.
    QObject::connect(state.get(), &HomeScreenState::layoutChanged, [&rebuilds] { ++rebuilds; });
    state->startPicking();
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(state->picking());
    EXPECT_FALSE(state->settingsOpen());
    EXPECT_TRUE(mapPage.map().pickMode());
    EXPECT_EQ(mapPage.localStationCard(), nullptr);

    state->cancelPicking();
    EXPECT_EQ(rebuilds, 2);
    EXPECT_FALSE(state->picking());
    EXPECT_TRUE(state->settingsOpen()) << "the settings panel comes back";
    EXPECT_FALSE(mapPage.map().pickMode());
    EXPECT_TRUE(shown(mapPage.localStationCard()));
}

TEST_F(MapPageTest, EscapeCancelsPickingButClosesAnOpenSheetFirst) {
    openPage();
    host->activateWindow();
    // Without an active window QApplication::focusWidget() is null, and the focus checks below
    // would have nothing to look at.
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    QTest::keyClick(host.get(), Qt::Key_Escape);
    EXPECT_FALSE(state->settingsOpen()) << "not picking: Esc is not the map's";

    state->startPicking();
    // Holds the focus before the sheet opens, which gives the sheet a widget to hand it back to.
    auto* before = new QPushButton(host.get());
    before->show();
    before->setFocus();
    showMapTools(scope, *state, host.get());
    auto* sheet = host->findChild<MapToolsSheet*>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == sheet);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // A widget passed to deleteLater() remains a child of the host until this event is delivered,
    // and findChild would still return it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host->findChild<MapToolsSheet*>(), nullptr);
    EXPECT_TRUE(state->picking());
    EXPECT_EQ(QApplication::focusWidget(), before) << "the keyboard goes back";

    QTest::keyClick(host.get(), Qt::Key_Escape);
    EXPECT_FALSE(state->picking());
    // The panel was closed when picking began, so cancelling opens it in any case and does not
    // restore an earlier state.
    EXPECT_TRUE(state->settingsOpen());
}

TEST_F(MapPageTest, APausedMapShowsOnlyTheNoticeAndOpensNoSheet) {
    setStations({rankedStation(QStringLiteral("A"), 3.2)});
    MapPage& mapPage = openPage();
    publishPolicy(CloudPolicy{.disabledFeatures = {QStringLiteral("map")}});
    EXPECT_TRUE(mapPage.paused());
    // The pointer is used again after the pause ends, so the notice has to be hidden then, not
    // deleted.
    const auto* notice = mapPage.findChild<QLabel*>(QStringLiteral("mapPaused"));
    ASSERT_TRUE(shown(notice));
    EXPECT_EQ(notice->text(), QStringLiteral("此功能已暂停。"));
    EXPECT_FALSE(mapPage.map().isVisible());
    EXPECT_FALSE(shown(mapPage.maxShindoCard()));
    EXPECT_EQ(mapPage.ranking(), nullptr);
    EXPECT_EQ(mapPage.localStationCard(), nullptr);

    // The call must do nothing while the map is paused, even though the host window is still
    // there.
    showMapTools(scope, *state, host.get());
    EXPECT_EQ(host->findChild<MapToolsSheet*>(), nullptr);

    publishPolicy(CloudPolicy{});
    // The controller merges the stations anew on a policy change.
    setStations({rankedStation(QStringLiteral("A"), 3.2)});
    EXPECT_FALSE(shown(notice));
    EXPECT_TRUE(mapPage.map().isVisible());
    EXPECT_TRUE(shown(mapPage.maxShindoCard())) << "a card keeps deciding for itself";
    EXPECT_TRUE(shown(mapPage.ranking()));
}

}  // namespace
}  // namespace varnek
