/*
 * Opens the home screen with data for the cards of the map page, then compares the rectangles of
 * the widgets floating over the map at a row of window sizes. openWithEveryCard feeds the data
 * once and has to come first, because the other helpers read the page it finds. After that resize
 * lays out the same page again, overlays collects the visible boxes and expectApart judges them.
 * Since one page goes through all the sizes, a layout that depends on the size before it shows up
 * as well.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "map/map_view.h"
#include "map/map_view_controls.h"
#include "models/station.h"
#include "services/hypo/hypo_estimate.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/hypo_provider.h"
#include "support/qt_printers.h"
#include "support/samples/sample_eew.h"
#include "ui/cards/hypo_card.h"
#include "ui/cards/wave_countdown.h"
#include "ui/gate/cloud_banners.h"
#include "ui/home/home_screen.h"
#include "ui/layout/desktop_main_area.h"
#include "ui/layout/page_stack.h"
#include "ui/local_station/local_station_map_card.h"
#include "ui/map_page/map_page.h"
#include "ui/shindo/max_shindo_card.h"
#include "ui/shindo/shindo_legend.h"
#include "ui/shindo/shindo_ranking.h"

namespace varnek {
namespace {

// The name is a string literal, so copies of an entry stay valid; it serves both as the key for
// finding a card and as its label in failure messages.
struct Overlay {
    const char* name;
    QRect box;  // in the page's coordinates
};

// Size first, then corner: a 300 by 200 box at 10, 20 reads "300 x 200 at (10, 20)".
std::string text(const QRect& box) {
    return QStringLiteral("%1 x %2 at (%3, %4)")
        .arg(box.width())
        .arg(box.height())
        .arg(box.x())
        .arg(box.y())
        .toStdString();
}

// The home screen's share of a window under a one-line announcement of the service, as the
// demo shows one.
QSize homeIn(int windowWidth, int windowHeight) {
    // The banner is built only to be asked for its height at this width, so the result follows the
    // font in use and not a fixed number of pixels.
    const AnnouncementBanner banner(
        QStringLiteral("演示模式：程序连接的是本机替身服务，正在重放 2024年4月17日 豊後水道 "
                       "地震的气象厅样例紧急地震速报（出典：気象庁）。"),
        Qt::darkBlue);
    return {windowWidth, windowHeight - banner.heightForWidth(windowWidth)};
}

// The map page with every card it can show: a warning with a home point to count down for,
// more ranked stations than the ranking lists, a hypocentre estimate, the legend and the
// local station card.
class MapOverlaysTest : public testing::DesktopFixture {
protected:
    void openWithEveryCard(QSize size) {
        Settings settings = doneSettings();
        // The home point lies about 110 km from the epicentre below (some 40 km in latitude, 105
        // km in longitude), so the waves need time to reach it.
        settings.localLat = QStringLiteral("33.5597");
        settings.localLon = QStringLiteral("133.5311");
        open(size.width(), size.height(), settings);
        // Without the earthquake feature no aggregation replaces the warning shown here.
        publishPolicy(policyWithout({"earthquakes"}));
        showActive({testing::SampleEew(QStringLiteral("20240417231454"),
                                       QStringLiteral("2024-04-17T14:14:47.000Z"),
                                       QStringLiteral("2024-04-17T14:14:57.000Z"))
                        .at(QStringLiteral("豊後水道"), 33.2, 132.4, 50)});
        QList<Station> stations;
        // The last station gets latitude 33.0 + 19 x 0.05 = 33.95 and intensity 1.0 + 19 x 0.2 =
        // 4.8. The intensities all differ, so the ranking has no ties to settle.
        for (int i = 0; i < 20; ++i) {
            stations.append(Station{.id = QStringLiteral("S%1").arg(i),
                                    .name = QStringLiteral("観測点%1").arg(i),
                                    .lat = 33.0 + i * 0.05,
                                    .lon = 132.5,
                                    .kind = QStringLiteral("knet"),
                                    .pga = 30.0 + i,
                                    .shindo = 1.0 + i * 0.2});
        }
        scope.read(earthquakeProvider).setStations(stations);
        // The estimate has the epicentre of the warning above, 33.2, 132.4.
        scope.read(hypoProvider)
            .setState(HypoEstimate{.lat = 33.2,
                                   .lon = 132.4,
                                   .depthKm = 40,
                                   .pickCount = 9,
                                   .id = QStringLiteral("hyp:live:1:1"),
                                   .magnitude = 6.1});
        // qobject_cast gives null for a widget of another type, which the next line reports.
        page = qobject_cast<MapPage*>(home->mainArea().mapPage());
        ASSERT_NE(page, nullptr);
    }

    void resize(QSize size) {
        // Qt lays out children through posted events, so boxes read before these are processed
        // could still belong to the old size.
        stack->resize(size);
        QCoreApplication::processEvents();
    }

    // What floats over the map: the shown cards and the map's own buttons.
    std::vector<Overlay> overlays() const {
        std::vector<Overlay> found;
        // Null, hidden and empty widgets are dropped silently; expectApart notices a missing card
        // by its name. mapTo turns the widget's own corner into page coordinates, which makes
        // boxes with different parents comparable, and needs the page to be an ancestor of the
        // widget.
        const auto add = [&found, this](const char* name, const QWidget* widget) {
            if (widget != nullptr && widget->isVisible() && !widget->size().isEmpty()) {
                found.push_back({name, QRect(widget->mapTo(page, QPoint()), widget->size())});
            }
        };
        add("hypocentre", page->hypoCard());
        add("max intensity", page->maxShindoCard());
        add("legend", page->legend());
        add("ranking", page->ranking());
        add("local station", page->localStationCard());
        add("countdown", page->countdown());
        add("zoom", page->map().findChild<MapZoomControl*>());
        // The buttons share one label, so a failure tells them apart by their boxes.
        for (const MapIconButton* button : page->map().findChildren<MapIconButton*>()) {
            add("map button", button);
        }
        return found;
    }

    // Every card shows, none covers another or a map button, and none leaves the page. A
    // page with no room for the legend above the countdown lets the legend give way.
    void expectApart(const char* size, bool withLegend = true) const {
        SCOPED_TRACE(size);
        const std::vector<Overlay> shown = overlays();
        std::vector<const char*> names;
        for (const Overlay& overlay : shown) {
            names.push_back(overlay.name);
            // A box flush with the page's edge still counts as inside.
            EXPECT_TRUE(page->rect().contains(overlay.box))
                << overlay.name << " " << text(overlay.box) << " leaves the page "
                << text(page->rect());
        }
        // Without this check a card that vanished would pass, since a hidden card overlaps
        // nothing. QByteArray makes the comparison one of contents instead of pointers.
        for (const char* card : {"hypocentre", "max intensity", "legend", "ranking",
                                 "local station", "countdown", "zoom"}) {
            // The legend is merely not required here: if it is visible, its box still takes part
            // in the overlap check below.
            if (!withLegend && QByteArray(card) == "legend") {
                continue;
            }
            EXPECT_NE(std::ranges::find_if(
                          names, [card](const char* name) { return QByteArray(name) == card; }),
                      names.end())
                << card << " is not shown";
        }
        // Starting j after i tests each pair once and no box against itself. Boxes that only touch
        // pass: one at x 0 with width 100 ends at pixel 99, so a neighbour may begin at 100.
        for (std::size_t i = 0; i < shown.size(); ++i) {
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                EXPECT_FALSE(shown[i].box.intersects(shown[j].box))
                    << shown[i].name << " " << text(shown[i].box) << " lies over " << shown[j].name
                    << " " << text(shown[j].box) << " on a page of " << text(page->rect());
            }
        }
    }

    // Belongs to the home screen; null until openWithEveryCard has found it.
    MapPage* page = nullptr;
};

TEST_F(MapOverlaysTest, NoTwoOverlaysIntersectAtCommonWindowSizesNorWhileResizing) {
    openWithEveryCard(homeIn(1280, 720));
    expectApart("1280 x 720");

    resize(homeIn(1920, 1080));
    expectApart("1920 x 1080");
    // Twenty stations were given, so this count shows both that the page has room for the full
    // list and that the list stops at its maximum.
    EXPECT_EQ(page->ranking()->findChildren<QWidget*>(QStringLiteral("rankingRow")).size(),
              ShindoRanking::kMaxEntries)
        << "a tall page lists all fifteen";

    struct Size {
        int width;
        int height;
        const char* name;
        bool withLegend = true;
    };
    // The sizes shrink and grow by turns and end on the one the page was opened with. Only the
    // 1024 pixel wide window may go without its legend.
    for (const Size& size : {Size{1366, 768, "1366 x 768"}, Size{1600, 900, "1600 x 900"},
                             Size{1024, 768, "1024 x 768", false}, Size{1440, 900, "1440 x 900"},
                             Size{1280, 720, "1280 x 720 again"}}) {
        resize(homeIn(size.width, size.height));
        expectApart(size.name, size.withLegend);
    }
}

}  // namespace
}  // namespace varnek
