#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "clock/clock.h"
#include "reactive/provider_scope.h"
#include "services/feed/catalog_feed.h"
#include "services/products/shakemap/shakemap_service.h"
#include "state/sources/cloud_providers.h"
#include "support/eventually.h"
#include "support/feed/standin_feed_session.h"
#include "support/interface_language.h"
#include "support/servers/standin_server.h"
#include "texts/sm_str.h"
#include "ui/detail/round_button.h"
#include "ui/detail/status_banner.h"
#include "ui/layout/page_stack.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/shakemap/shakemap_alert_chip.h"
#include "ui/shakemap/shakemap_layer_sheet.h"
#include "ui/shakemap/shakemap_map_page.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

// Upper limit for one wait, in milliseconds; a wait that runs out fails the test.
constexpr int kStandinReadMs = 30'000;
// The product versions the stand-in's ShakeMap 3.5 events carry: their process times.
const QString kKurilGrid = u"shake.grid.us10003yr1.1447699813000."_s;

// The map page of one event over the real feed client and the stand-in, whose products
// tools/standin/scenarios/shakemap_events.js builds from the USGS files.
class ShakemapStandinEvents : public ::testing::Test {
protected:
    ShakemapStandinEvents() {
        // Runs before each test body, so a page opened later finds the cloud state already set in
        // the same scope.
        scope.read(cloudProvider).setState(CloudState{CloudPolicy{}, true, true, false});
    }

    ShakemapMapPage& open(const QString& eventId) {
        // The factory captures the fixture and reaches for the session when it is called, so the
        // fixture's session must outlive the page.
        auto made = std::make_unique<ShakemapMapPage>(
            scope, ShakemapEvent{.id = eventId}, QString(),
            [this] { return makeFeedShakemapService(session.catalogFeed(), Clock::system()); });
        // Taken before the move, which leaves `made` empty; the reference is good for as long as
        // the stack keeps the page.
        ShakemapMapPage& page = *made;
        stack.push(std::move(made));
        stack.resize(900, 760);
        stack.show();
        return page;
    }

    // Whether the condition came true within the ceiling; the stand-in's log when not.
    bool arrives(const std::function<bool()>& condition) {
        if (testing::eventually(condition, kStandinReadMs)) {
            return true;
        }
        // Records a failure without leaving the function, so the caller's ASSERT_TRUE is what ends
        // the test.
        ADD_FAILURE() << standin.log().toStdString();
        return false;
    }

    // How many times the client asked the feed for the scope.
    int reads(const QString& scopeName) {
        const nlohmann::json challenges = standin.state().at("challenges");
        // Scope names must match in full, so a read of "pga.high" does not count towards
        // "pga.medium".
        return int(std::count_if(challenges.begin(), challenges.end(),
                                 [name = scopeName.toStdString()](const nlohmann::json& c) {
                                     return c.at("scope") == name;
                                 }));
    }

    QString banner() const {
        // Hidden banners are skipped, and the result is an empty string when none is visible; the
        // Kuril test relies on that to show that no error is on screen.
        for (auto* shown : stack.findChildren<StatusBanner*>()) {
            if (shown->isVisible()) {
                return shown->findChild<QLabel*>(u"message"_s)->text();
            }
        }
        return {};
    }

    // Members are built in this order and destroyed in reverse: the session needs the server to
    // exist first, and the stack goes before the scope and session that its pages use.
    testing::InterfaceLanguage en{u"en"_s};
    testing::StandinServer standin;
    testing::StandinFeedSession session{standin, Clock::system()};
    ProviderScope scope;
    PageStack stack{std::make_unique<QWidget>()};
};

// Kuril Islands 2015: grid.xml as two resolutions of six metrics, an empty station list.
TEST_F(ShakemapStandinEvents, KurilReadsEachMetricsGridOnceAndHighResolutionItsOwnScope) {
    ShakemapMapPage& page = open(u"us10003yr1"_s);
    const ShakemapMapState& state = page.state();
    ASSERT_TRUE(arrives([&] { return state.pack() != nullptr && !state.info.peaks.isEmpty(); }))
        << "the MMI grid and the information block";
    // Every second column of 241, starting with the first, leaves (241 + 1) / 2 = 121.
    EXPECT_EQ(state.pack()->grid.nx, 121) << "medium is every second column of grid.xml";
    EXPECT_TRUE(state.stations.isEmpty());
    EXPECT_FALSE(state.contours.isEmpty());

    page.loadMetric(ShakemapMetric::pga);
    // The wait above already ended with a pack present, so this one also asks for the loading flag
    // to be clear.
    ASSERT_TRUE(arrives([&] { return state.pack() != nullptr && !state.gridLoading; }))
        << "the PGA grid";
    EXPECT_EQ(reads(kKurilGrid + u"pga.medium"_s), 1) << "grid and contours share one read";
    EXPECT_EQ(reads(kKurilGrid + u"pga.high"_s), 0);
    ASSERT_TRUE(state.peak());
    EXPECT_DOUBLE_EQ(*state.peak(), 5.98) << "info.xml's largest PGA in the grid, %g";
    QList<double> levels;
    for (const ShakemapContour& contour : state.contours) {
        levels.append(contour.value);
    }
    // The next step would be 10, above the peak of 5.98, so the levels end at 5. The comparison
    // also fixes their ascending order.
    EXPECT_EQ(levels, (QList<double>{0.5, 1, 2, 5})) << "1-2-5 steps of %g";

    QTest::mouseClick(stack.findChild<RoundButton*>(u"layers"_s), Qt::LeftButton);
    ASSERT_TRUE(arrives([&] { return page.layerSheet() != nullptr; })) << "the layer sheet";
    ShakemapLayerSheet* sheet = page.layerSheet();
    // Picked by position: adding or moving a row ahead of index 5 makes this click hit another
    // switch.
    SwitchRow* highResolution = sheet->rows().at(5);
    QTest::mouseClick(highResolution, Qt::LeftButton, {}, highResolution->rect().center());
    ASSERT_TRUE(arrives([&] {
        // The flag shows that the click took effect; without it, the medium grid already on the
        // page could satisfy the other two conditions.
        return state.highResolution && state.pack() != nullptr && !state.gridLoading;
    })) << "the high-resolution PGA grid";
    EXPECT_EQ(state.pack()->grid.nx, 241);
    EXPECT_EQ(reads(kKurilGrid + u"pga.high"_s), 1);
    // Still one read: going to the finer grid must not fetch the medium one again.
    EXPECT_EQ(reads(kKurilGrid + u"pga.medium"_s), 1);
    EXPECT_FALSE(state.gridFailed);
    EXPECT_TRUE(banner().isEmpty());
}

// Cayman Islands 2015: its grid.xml is not public, its three stations are.
TEST_F(ShakemapStandinEvents, CaymanShowsTheGridBannerAndItsThreeStations) {
    ShakemapMapPage& page = open(u"us10003yjy"_s);
    const ShakemapMapState& state = page.state();
    // Both are awaited together because a failed grid must not keep the stations from loading.
    ASSERT_TRUE(arrives([&] { return state.gridFailed && !state.stations.isEmpty(); }))
        << "the grid failure and the stations";
    EXPECT_EQ(banner(), SmStr{u"en"_s}.dGridFailed());
    QStringList ids;
    for (const ShakemapStation& station : state.stations) {
        ids.append(station.id);
    }
    EXPECT_EQ(ids, (QStringList{u"CU.MTDJ"_s, u"CY.FSCY"_s, u"CY.LCCY"_s}));
    // Index 1 is CY.FSCY in the order checked above.
    EXPECT_EQ(state.stations[1].mmi, 2.5);
    EXPECT_EQ(state.stations[1].pga, 0.0717) << "the largest horizontal component";
    EXPECT_EQ(state.product()->version(), u"4"_s);
    EXPECT_EQ(state.info.gmpe, u"Shake::GMPE::CY08"_s);
}

// Southwest of Sumatra 2016: ShakeMap and PAGER products, PAGER's alert level only.
TEST_F(ShakemapStandinEvents, SumatraHasGreenPagerAlertsWithoutGridOrStations) {
    ShakemapMapPage& page = open(u"us10004u1y"_s);
    const ShakemapMapState& state = page.state();
    // The grid failure and the PAGER block are separate results, so the wait needs both before the
    // banner and alerts are checked.
    ASSERT_TRUE(arrives([&] { return state.gridFailed && state.pager.has_value(); }))
        << "the PAGER block";
    EXPECT_EQ(banner(), SmStr{u"en"_s}.dGridFailed());
    EXPECT_TRUE(state.detail->pager);
    EXPECT_EQ(state.pager->fatalityAlert, ShakemapAlert::green);
    EXPECT_EQ(state.pager->economicAlert, ShakemapAlert::green);
    // The block exists with its two alert levels although it has no population rows, so a missing
    // list must not discard the rest.
    EXPECT_TRUE(state.pager->population.isEmpty());
    EXPECT_TRUE(state.stations.isEmpty());
    EXPECT_EQ(state.event().magnitude, 7.8);

    page.openDetails();
    // Searched from the window rather than the stack, so the chips are found wherever in the
    // window's widget tree the details are placed.
    const QList<ShakemapAlertChip*> chips = stack.window()->findChildren<ShakemapAlertChip*>();
    // One chip each for the fatality and the economic alert; the exact count also catches chips
    // left over or built twice.
    ASSERT_EQ(chips.size(), 2);
    for (const ShakemapAlertChip* chip : chips) {
        EXPECT_EQ(chip->alert(), ShakemapAlert::green);
    }
}

}  // namespace
}  // namespace varnek
