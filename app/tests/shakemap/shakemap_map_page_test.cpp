/*
 * Tests the ShakeMap page from its first read to its closing, and then its layers, popup, sheet,
 * legend and info card on their own. The page gets a scripted service that logs reads in a shared
 * script; a read is answered at once if a standing answer is set and otherwise waits until the
 * test resolves its reply. That lets a test choose the order in which replies arrive. Standing
 * answers must be set before open(), because the page starts reading while it opens. After each
 * step settle() runs the event loop until idle, and only then are state, scene and banner
 * compared.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <stdexcept>

#include "hazard/shakemap_palette.h"
#include "map/kit/layers/image_overlay.h"
#include "map/kit/layers/image_overlay_layer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "reactive/provider_scope.h"
#include "state/sources/cloud_providers.h"
#include "support/eventually.h"
#include "support/fakes/scripted_shakemap_service.h"
#include "support/interface_language.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"
#include "texts/sm_str.h"
#include "ui/detail/choice_chip.h"
#include "ui/detail/round_button.h"
#include "ui/detail/status_banner.h"
#include "ui/layout/page_stack.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/shakemap/shakemap_details_sheet.h"
#include "ui/shakemap/shakemap_info_card.h"
#include "ui/shakemap/shakemap_layer_sheet.h"
#include "ui/shakemap/shakemap_legend.h"
#include "ui/shakemap/shakemap_map_layers.h"
#include "ui/shakemap/shakemap_map_page.h"
#include "ui/shakemap/shakemap_metric_bar.h"
#include "ui/shakemap/shakemap_station_popup.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

using testing::ShakemapScript;

// The time at which the virtual clock starts, in milliseconds since the epoch.
constexpr qint64 kOpenedAtMs = 1'700'000'000'000;
// The default product version, 10,000 seconds before the clock's start.
constexpr qint64 kVersionMs = 1'699'990'000'000;

QDateTime utcInstant(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

// The epicentre, 38.5 and -119.5, is also the middle of grid(), so the camera tests can compare
// against it. The event happened one hour before the page opens.
ShakemapEvent nevada() {
    ShakemapEvent event;
    event.id = u"nc73589811"_s;
    event.time = utcInstant(kOpenedAtMs - 3'600'000);
    event.magnitude = 6.0;
    event.latitude = 38.5;
    event.longitude = -119.5;
    event.depth = 7.5;
    return event;
}

ShakemapProduct product(qint64 version = kVersionMs) {
    ShakemapProduct made;
    made.id = u"nc73589811"_s;
    made.updateTime = utcInstant(version);
    return made;
}

ShakemapDetail detailWithShakemap(qint64 version = kVersionMs) {
    // The second member is the ShakeMap product; a detail with nullopt in that place is an event
    // without a ShakeMap.
    return ShakemapDetail{nevada(), product(version), std::nullopt};
}

// A small grid of the metric around the epicentre, MMI 2 to 7.
ShakemapGrid grid(ShakemapMetric metric, float peak = 7.0f) {
    ShakemapGrid made;
    made.metric = metric;
    made.nx = 3;
    made.ny = 2;
    made.west = -121.0;
    made.east = -118.0;
    made.south = 37.0;
    made.north = 40.0;
    // There are three columns and two rows. The last value is the peak, which a caller can set.
    made.values = {2.0f, 3.0f, 4.0f, 5.0f, 6.0f, peak};
    return made;
}

ShakemapContour contour(double value, int points = 3) {
    ShakemapContour made;
    made.value = value;
    QList<LatLng> line;
    for (int i = 0; i < points; ++i) {
        // Points go north in steps of 0.1 from 38.0, so five of them have their middle at 38.2.
        line.append({38.0 + i * 0.1, -119.0});
    }
    made.lines = {line};
    return made;
}

ShakemapStation station(ShakemapStationKind kind, std::optional<double> mmi,
                        const QString& id = u"s"_s) {
    ShakemapStation made;
    made.id = id;
    made.kind = kind;
    made.latitude = 38.4;
    made.longitude = -119.4;
    made.mmi = mmi;
    return made;
}

class ShakemapMapPageTest : public ::testing::Test {
protected:
    // The clock and the cloud state are put in the scope before any page is made from it.
    ShakemapMapPageTest() {
        testing::useClock(scope, clock);
        scope.read(cloudProvider).setState(CloudState{CloudPolicy{}, true, true, false});
    }

    // Replies still waiting are let go and the page is closed while scope and clock still exist.
    // The loop is then run until idle, so nothing left over from this test can run later.
    ~ShakemapMapPageTest() override {
        script->releaseAll();
        page.reset();
        EXPECT_TRUE(testing::runUntilIdle());
    }

    // The factory holds its own share of the script, so the service can go on using it. The page
    // has to be shown, since banner() and legend() count only visible widgets, and the wait makes
    // each test begin with a ready map.
    ShakemapMapPage& open() {
        page = std::make_unique<ShakemapMapPage>(
            scope, nevada(), u"Topaz Ranch Estates, Nevada"_s, [s = script] {
                ++s->servicesMade;
                return std::make_unique<testing::ScriptedShakemapService>(s);
            });
        page->resize(720, 900);
        page->show();
        EXPECT_TRUE(testing::eventually([&] { return page->state().mapReady; }));
        return *page;
    }

    // Every read answers at once: the detail with a ShakeMap, grids, rasters and contours.
    void answerEverything() {
        script->standingDetail = detailWithShakemap();
        script->standingGrid = [](const testing::ShakemapGridArgs& args) {
            // The outer optional says whether the read is answered now, the inner one whether
            // there is a grid. An empty outer value leaves the read waiting for the test.
            return std::optional<std::optional<ShakemapGrid>>(grid(args.metric));
        };
        script->standingContours = [](const testing::ShakemapGridArgs&) {
            return std::optional(QList<ShakemapContour>{contour(5.0)});
        };
        script->standingRaster = true;
        script->standingRupture = ShakemapRupture{};
        script->standingInfo = ShakemapInfo{};
        // This is an answer that holds no PAGER data, which differs from having no standing
        // answer; the stations below work the same way.
        script->standingPager = std::optional<ShakemapPager>{};
        script->standingStations = std::optional<QList<ShakemapStation>>{};
    }

    void settle() { ASSERT_TRUE(testing::runUntilIdle()); }

    // An assertion in a helper ends only the helper. With a null widget no click is sent, the
    // failure is recorded and the calling test goes on.
    void click(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settle();
    }

    // Chooses through the bar as a user would and settles afterwards; a test that must look before
    // the loop turns calls loadMetric() itself.
    void chooseMetric(ShakemapMetric metric) {
        click(page->findChild<ShakemapMetricBar*>()->chip(metric));
    }

    // Hidden banners stay among the page's children, so each is checked for visibility. An empty
    // string means that no banner is shown.
    QString banner() const {
        for (auto* shown : page->findChildren<StatusBanner*>()) {
            if (shown->isVisible()) {
                return shown->findChild<QLabel*>(u"message"_s)->text();
            }
        }
        return {};
    }

    // Null when no legend is visible, even if a hidden one exists.
    ShakemapLegend* legend() const {
        for (auto* shown : page->findChildren<ShakemapLegend*>()) {
            if (shown->isVisible()) {
                return shown;
            }
        }
        return nullptr;
    }

    testing::InterfaceLanguage en{u"en"_s};
    testing::VirtualClock clock{kOpenedAtMs};
    ProviderScope scope;
    // Shared with the service, so the test can still resolve a reply after the page and its
    // service are gone.
    std::shared_ptr<ShakemapScript> script = std::make_shared<ShakemapScript>();
    // Declared last, after the scope and the clock it depends on.
    std::unique_ptr<ShakemapMapPage> page;
};

TEST_F(ShakemapMapPageTest, OnlyTheLastOfThreeQuickMetricsPaints) {
    script->standingDetail = detailWithShakemap();
    script->standingRaster = true;
    open();
    settle();
    // Opening has asked for the first metric's grid. No standing grid is set, so that read is
    // still waiting when the choices begin.
    ASSERT_EQ(script->grids.size(), 1);
    auto* bar = page->findChild<ShakemapMetricBar*>();
    for (const ShakemapMetric metric :
         {ShakemapMetric::pga, ShakemapMetric::pgv, ShakemapMetric::psa10}) {
        chooseMetric(metric);
        EXPECT_TRUE(bar->chip(metric)->isSelected()) << "the bar marks each choice at once";
        EXPECT_TRUE(page->state().gridLoading);
    }
    // One read from opening and one for each of the three choices; a new choice doesn't wait for
    // the older reads.
    ASSERT_EQ(script->grids.size(), 4);
    ASSERT_EQ(script->contours.size(), 4);
    // The older metrics answer after the newest was chosen: nothing of theirs is kept or drawn.
    for (int i = 0; i < 3; ++i) {
        script->grids[i].reply->resolve(grid(script->grids[i].args.metric));
        script->contours[i].reply->resolve({contour(1.0 + i)});
    }
    settle();
    EXPECT_TRUE(page->state().packs.isEmpty());
    EXPECT_TRUE(page->state().contours.isEmpty());
    // Still loading, because the newest metric is the one not yet answered; the old replies must
    // not end its spinner.
    EXPECT_TRUE(page->state().gridLoading);
    EXPECT_EQ(legend(), nullptr);

    script->grids[3].reply->resolve(grid(ShakemapMetric::psa10));
    script->contours[3].reply->resolve({contour(12.0)});
    settle();
    // The cache key joins metric and resolution, with m for medium.
    EXPECT_EQ(page->state().packs.keys(), QStringList{u"psa10-m"_s});
    ASSERT_EQ(page->state().contours.size(), 1);
    EXPECT_EQ(page->state().contours[0].value, 12.0);
    EXPECT_FALSE(page->state().gridLoading);
    EXPECT_NE(legend(), nullptr);
    EXPECT_FALSE(page->state().mmiGrid) << "only an MMI pack becomes the MMI grid";
}

TEST_F(ShakemapMapPageTest, TheShownMetricAgainRereadsOnlyItsContours) {
    answerEverything();
    open();
    settle();
    ASSERT_EQ(page->state().packs.keys(), QStringList{u"mmi-m"_s});
    ASSERT_TRUE(page->state().mmiGrid);
    EXPECT_TRUE(page->state().fitted);
    // The grid and the raster come from the cached pack, so their counts stay at 1. Contours
    // aren't taken from it and are read a second time.
    chooseMetric(ShakemapMetric::mmi);
    EXPECT_EQ(script->grids.size(), 1);
    EXPECT_EQ(script->rasters.size(), 1);
    EXPECT_EQ(script->contours.size(), 2);
    EXPECT_FALSE(page->state().gridLoading) << "a cached metric never loads its grid";
}

TEST_F(ShakemapMapPageTest, HighResolutionOnAndOffReusesTheMediumPack) {
    answerEverything();
    open();
    settle();
    click(page->findChild<RoundButton*>(u"layers"_s));
    ShakemapLayerSheet* sheet = page->layerSheet();
    ASSERT_NE(sheet, nullptr);
    // Row 5 is the high resolution switch.
    SwitchRow* highRes = sheet->rows().at(5);
    click(highRes);
    EXPECT_TRUE(page->state().highResolution);
    EXPECT_TRUE(highRes->isChecked()) << "the sheet shows the page's new value";
    ASSERT_EQ(script->grids.size(), 2);
    EXPECT_EQ(script->grids[1].args.res, ShakemapRes::high);
    // The two resolutions are stored under separate keys, so loading the high one doesn't push out
    // the medium one.
    EXPECT_EQ(page->state().packs.size(), 2);

    click(highRes);
    EXPECT_FALSE(page->state().highResolution);
    EXPECT_EQ(script->grids.size(), 2) << "the medium pack comes from the cache";
    // Contours were read when the page opened, when the switch went on and when it went off.
    EXPECT_EQ(script->contours.size(), 3);
    EXPECT_NE(page->state().pack(), nullptr);
}

// The picture in the raster slot, by its cache key (0 for none): each decode makes a picture of
// its own key, so a key seen again is a picture drawn again without decoding.
qint64 shownRasterKey(const MapScene& scene) {
    const MapLayerList& layers = scene.layers(MapSlot::DetailRaster);
    // A layer of another type gives null from the cast and counts as no picture.
    const auto* layer =
        layers.isEmpty() ? nullptr : dynamic_cast<const ImageOverlayLayer*>(layers[0].get());
    return layer == nullptr || layer->images().isEmpty() ? 0 : layer->images()[0].image.cacheKey();
}

TEST_F(ShakemapMapPageTest, AMetricSeenOnceReturnsAtOnceWithoutAnotherDecode) {
    answerEverything();
    // An empty outer optional leaves the PGV read open, while the other metrics are answered at
    // once.
    script->standingGrid = [](const testing::ShakemapGridArgs& args) {
        // PGV's grid waits for the test.
        return args.metric == ShakemapMetric::pgv
                   ? std::nullopt
                   : std::optional<std::optional<ShakemapGrid>>(grid(args.metric));
    };
    open();
    settle();
    const qint64 mmi = shownRasterKey(page->scene());
    chooseMetric(ShakemapMetric::pga);
    const qint64 pga = shownRasterKey(page->scene());
    ASSERT_NE(mmi, 0);
    ASSERT_NE(pga, 0);
    ASSERT_NE(pga, mmi);
    for (const auto& [metric, picture] : {std::pair{ShakemapMetric::mmi, mmi},
                                          {ShakemapMetric::pga, pga},
                                          {ShakemapMetric::mmi, mmi}}) {
        // Called directly because chooseMetric() settles the loop, which would hide a picture that
        // arrives a turn too late.
        page->loadMetric(metric);
        EXPECT_EQ(shownRasterKey(page->scene()), picture)
            << "on the map before the event loop turns, as decoded the first time";
        EXPECT_FALSE(page->raster().isDecoding());
        settle();
    }
    // One raster each for MMI and PGA; the three returns above asked for none.
    EXPECT_EQ(script->rasters.size(), 2);

    // A cached metric chosen while another's grid is on its way: the older reply never paints.
    page->loadMetric(ShakemapMetric::pgv);
    page->loadMetric(ShakemapMetric::pga);
    EXPECT_EQ(shownRasterKey(page->scene()), pga);
    // PGA came from the cache, so the last grid read is still the one for PGV.
    ASSERT_EQ(script->grids.last().args.metric, ShakemapMetric::pgv);
    script->grids.last().reply->resolve(grid(ShakemapMetric::pgv));
    settle();
    EXPECT_EQ(shownRasterKey(page->scene()), pga);
    // The late PGV grid is dropped altogether and doesn't enter the cache either.
    EXPECT_FALSE(page->state().packs.contains(u"pgv-m"_s));
    EXPECT_EQ(page->state().metric, ShakemapMetric::pga);
}

TEST_F(ShakemapMapPageTest, AFailedDetailOffersRetryAndTheNewProductGetsItsFit) {
    script->standingRaster = true;
    open();
    ASSERT_EQ(script->details.size(), 1);
    // The first read may use stored data, but the retry below has to force a fresh one.
    EXPECT_FALSE(script->details[0].args.force);
    // An empty detail is a failed load and is told apart from a detail without a ShakeMap, which
    // has a different banner.
    script->details[0].reply->resolve(std::nullopt);
    settle();
    EXPECT_EQ(banner(), SmStr{u"en"_s}.loadFailedDesc());
    EXPECT_FALSE(page->findChild<ShakemapMetricBar*>()->isVisible());

    click(page->findChild<StatusBanner*>()->findChild<QPushButton*>(u"action"_s));
    ASSERT_EQ(script->details.size(), 2);
    EXPECT_TRUE(script->details[1].args.force);
    EXPECT_TRUE(page->state().loading);
    script->details[1].reply->resolve(detailWithShakemap());
    settle();
    EXPECT_TRUE(banner().isEmpty());
    ASSERT_EQ(script->grids.size(), 1);
    // The fit waits for the grid. Having the product isn't enough, as the page doesn't know yet
    // which area to show.
    EXPECT_FALSE(page->state().fitted);
    script->grids[0].reply->resolve(grid(ShakemapMetric::mmi));
    script->contours[0].reply->resolve({});
    settle();
    EXPECT_TRUE(page->state().fitted);
    const LatLng centre = page->controller().camera().center();
    EXPECT_NEAR(centre.longitude, -119.5, 0.5);
}

TEST_F(ShakemapMapPageTest, FitFallsBackToTheBoundsThenToTheEpicentre) {
    script->standingDetail = detailWithShakemap();
    open();
    settle();
    // The camera is moved far away first, so that the checks below can't pass on its starting
    // position.
    page->controller().move({0, 0}, 3);
    page->fit();
    EXPECT_FALSE(page->state().fitted) << "without grid or bounds the epicentre is shown";
    EXPECT_NEAR(page->controller().camera().center().latitude, 38.5, 1e-6);
    EXPECT_EQ(page->controller().camera().zoom(), ShakemapMapPage::kStartZoom);

    // The first page is closed and its replies are let go before the second page opens on the same
    // script.
    script->releaseAll();
    settle();
    page.reset();
    ShakemapDetail bounded = detailWithShakemap();
    // The bounds are text properties of the product. Their middle is 38.5 and -119.5, the same as
    // the epicentre, so it is the fitted flag that tells this case from the fallback. The grid is
    // still unanswered, which leaves the bounds as the source.
    bounded.shakemap->properties = {{u"minimum-longitude"_s, u"-122"_s},
                                    {u"maximum-longitude"_s, u"-117"_s},
                                    {u"minimum-latitude"_s, u"36"_s},
                                    {u"maximum-latitude"_s, u"41"_s}};
    script->standingDetail = bounded;
    open();
    settle();
    page->fit();
    EXPECT_TRUE(page->state().fitted);
    EXPECT_NEAR(page->controller().camera().center().latitude, 38.5, 0.6);
    EXPECT_NEAR(page->controller().camera().center().longitude, -119.5, 0.1);
}

// While the first detail loads, the info card shows that it is busy and no banner appears. A
// detail without a ShakeMap then brings up its own banner and hides the fit button.
TEST_F(ShakemapMapPageTest, BannersFollowTheirPrecedence) {
    const SmStr texts{u"en"_s};
    open();
    EXPECT_TRUE(banner().isEmpty()) << "nothing while the first detail loads";
    EXPECT_NE(page->findChild<ShakemapInfoCard*>()->findChild<QWidget*>(u"busy"_s), nullptr);
    script->details[0].reply->resolve(ShakemapDetail{nevada(), std::nullopt, std::nullopt});
    settle();
    EXPECT_EQ(banner(), texts.dNoShakemap());
    EXPECT_FALSE(page->findChild<RoundButton*>(u"fit"_s)->isVisible());
    EXPECT_EQ(legend(), nullptr);
}

TEST_F(ShakemapMapPageTest, AGridOrARenderThatFailsShowsTheGridBannerAndRetryAsksAgain) {
    script->standingDetail = detailWithShakemap();
    script->standingContours = [](const testing::ShakemapGridArgs&) {
        return std::optional(QList<ShakemapContour>{contour(5.0)});
    };
    open();
    settle();
    script->grids[0].reply->resolve(grid(ShakemapMetric::mmi));
    settle();
    ASSERT_EQ(script->rasters.size(), 1);
    // The grid has arrived and the rendering fails with an exception. The page must treat that
    // like a failed grid: show the banner and stop loading.
    script->rasters[0].reply->fail(std::make_exception_ptr(std::invalid_argument("no raster")));
    settle();
    EXPECT_EQ(banner(), SmStr{u"en"_s}.dGridFailed());
    EXPECT_TRUE(page->state().gridFailed);
    EXPECT_FALSE(page->state().gridLoading) << "a failed render never spins for ever";
    // A pack isn't kept without its raster, which is why the retry below reads the grid again and
    // not just the raster.
    EXPECT_TRUE(page->state().packs.isEmpty());

    click(page->findChild<StatusBanner*>()->findChild<QPushButton*>(u"action"_s));
    ASSERT_EQ(script->grids.size(), 2);
    EXPECT_EQ(script->grids[1].args.metric, ShakemapMetric::mmi);
    script->grids[1].reply->resolve(grid(ShakemapMetric::mmi));
    settle();
    script->rasters[1].reply->resolve(testing::scriptedShakemapRaster());
    settle();
    EXPECT_TRUE(banner().isEmpty());
    EXPECT_NE(legend(), nullptr);
    // The picture is decoded in the background, so the raster layer is counted only after decoding
    // has ended.
    EXPECT_TRUE(testing::eventually([&] { return !page->raster().isDecoding(); }));
    EXPECT_EQ(page->scene().layers(MapSlot::DetailRaster).size(), 1);
}

TEST_F(ShakemapMapPageTest, SecondaryRepliesApplyAsTheyCome) {
    answerEverything();
    // Takes back two of the standing answers, so stations and rupture wait while everything else
    // is answered.
    script->standingStations.reset();
    script->standingRupture.reset();
    open();
    settle();
    ASSERT_EQ(script->stations.size(), 1);
    script->stations[0]->resolve(
        QList<ShakemapStation>{station(ShakemapStationKind::seismic, 5.0),
                               station(ShakemapStationKind::macroseismic, 3.0)});
    script->ruptures[0]->resolve(ShakemapRupture{{{{38, -119}, {38.2, -119}, {38.2, -119.2}}}});
    settle();
    EXPECT_EQ(page->state().stations.size(), 2);
    EXPECT_TRUE(page->state().rupture.hasPolygons());
}

// An empty reply means that the station read failed. Stations are an extra on the map, so neither
// loadFailed nor a banner may follow from it.
TEST_F(ShakemapMapPageTest, AStationReadThatGivesNothingLeavesTheListAsItWas) {
    answerEverything();
    script->standingStations.reset();
    open();
    settle();
    script->stations[0]->resolve(std::nullopt);
    settle();
    EXPECT_TRUE(page->state().stations.isEmpty());
    EXPECT_FALSE(page->state().loadFailed);
    EXPECT_TRUE(banner().isEmpty()) << "a secondary read fails silently";
}

TEST_F(ShakemapMapPageTest, DetailsOpenedBeforeTheMmiGridFillInWhenItArrives) {
    script->standingDetail = detailWithShakemap();
    script->standingRaster = true;
    ShakemapPager pager;
    // People in classes III and IV, which makes two rows before any area is known.
    pager.population = {0, 0, 100, 200};
    script->standingPager = pager;
    open();
    settle();
    ASSERT_EQ(script->grids.size(), 1) << "the first metric's grid is still on its way";
    click(page->findChild<RoundButton*>(u"details"_s));
    auto* sheet = page->findChild<ShakemapDetailsSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->areaTable());
    EXPECT_EQ(sheet->rows().size(), 2) << "the PAGER classes show at once";
    // Opening the sheet asks for an MMI grid of its own, even though the page's first read is
    // still waiting.
    ASSERT_GE(script->grids.size(), 2);
    for (const auto& read : script->grids) {
        EXPECT_EQ(read.args.metric, ShakemapMetric::mmi);
        EXPECT_EQ(read.args.res, ShakemapRes::medium);
    }
    // Resolves the newest read, the one made for the sheet; the page's first read stays open.
    script->grids.back().reply->resolve(grid(ShakemapMetric::mmi));
    settle();
    EXPECT_TRUE(sheet->areaTable());
    EXPECT_TRUE(page->state().mmiGrid) << "the page keeps the grid for the next opening";
}

TEST_F(ShakemapMapPageTest, BackClosesThePageAndLaterRepliesTouchNothing) {
    // Built by hand because the stack must own the page. The empty place name makes the card show
    // its fallback text.
    auto made = std::make_unique<ShakemapMapPage>(scope, nevada(), QString(), [s = script] {
        return std::make_unique<testing::ScriptedShakemapService>(s);
    });
    // Used only until the click on back; the stack may have destroyed the page after that.
    ShakemapMapPage* opened = made.get();
    PageStack stack(std::make_unique<QWidget>());
    stack.push(std::move(made));
    stack.resize(720, 900);
    stack.show();
    settle();
    EXPECT_EQ(opened->findChild<ClampedText*>(u"place"_s)->text(), u"Unknown location"_s);
    click(opened->findChild<ShakemapInfoCard*>()->findChild<IconButton*>(u"back"_s));
    EXPECT_EQ(stack.pushedCount(), 0);
    EXPECT_TRUE(script->disposed) << "the page's feed goes with it";
    // The first detail was never answered, so its reply now comes after the page has closed and
    // must have no effect.
    script->details[0].reply->resolve(detailWithShakemap());
    settle();
}

TEST(ShakemapMapLayers, ValueTexts) {
    const std::pair<double, QString> cases[] = {{0.05, u"0.050"_s}, {0.0456, u"0.046"_s},
                                                {2.5, u"2.50"_s},   {12.34, u"12.3"_s},
                                                {250, u"250"_s},    {123.4, u"123"_s}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(shakemap_map_page::fmt(value), text) << value;
    }
}

TEST(ShakemapMapLayers, ContourWidthsColoursAndLabels) {
    using shakemap_map_layers::contourLook;
    // A whole MMI value gets the whole-contour width, a Roman numeral and its class colour with
    // each channel halved, which keeps the line visible on its own fill.
    const auto whole = contourLook(ShakemapMetric::mmi, contour(6.0, 5));
    EXPECT_EQ(whole.width, shakemap_map_layers::kWholeContourWidth);
    EXPECT_EQ(whole.label, u"VI"_s);
    const QColor fill = shakemap_palette::mmiFill(6);
    EXPECT_EQ(whole.colour, QColor(fill.red() / 2, fill.green() / 2, fill.blue() / 2));
    ASSERT_TRUE(whole.labelAt);
    EXPECT_NEAR(whole.labelAt->latitude, 38.2, 1e-9) << "the middle point of the line";

    const auto half = contourLook(ShakemapMetric::mmi, contour(4.5));
    EXPECT_EQ(half.width, shakemap_map_layers::kHalfContourWidth);
    EXPECT_FALSE(half.label);

    // A value this close to 5 counts as whole, so a small rounding error doesn't change the line's
    // look.
    const auto almost = contourLook(ShakemapMetric::mmi, contour(5.0000004));
    EXPECT_EQ(almost.width, shakemap_map_layers::kWholeContourWidth);

    // Metrics other than MMI have no class colours: they use one dark grey, the half-contour width
    // and the formatted value as label.
    const auto pga = contourLook(ShakemapMetric::pga, contour(12.34));
    EXPECT_EQ(pga.label, u"12.3"_s);
    EXPECT_EQ(pga.width, shakemap_map_layers::kHalfContourWidth);
    EXPECT_EQ(pga.colour, QColor(0x3A, 0x3A, 0x3A));

    // The first line has two points and the second four. The label goes on the longer one, at
    // index 4 / 2 = 2, which is {3, 3}.
    ShakemapContour twoLines = contour(3.0, 2);
    twoLines.lines.append(QList<LatLng>{{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    EXPECT_EQ(contourLook(ShakemapMetric::mmi, twoLines).labelAt, (LatLng{3, 3}))
        << "the longest line carries the label";
    // Without a line there is no place for a label, so none is made.
    EXPECT_FALSE(contourLook(ShakemapMetric::pgv, ShakemapContour{2.0, {}}).label);
}

TEST(ShakemapMapLayers, FeltReportsAreCappedAndDrawnBeneathStationsWeakestFirst) {
    ShakemapMapState state;
    // One report more than the limit of 700. Report 0 has no MMI and the others run through 1 to
    // 9, so report 0 is the one to be dropped.
    for (int i = 0; i < 701; ++i) {
        state.stations.append(station(ShakemapStationKind::macroseismic,
                                      i == 0 ? std::nullopt : std::optional(1.0 + (i % 9)),
                                      QString::number(i)));
    }
    state.stations.append(station(ShakemapStationKind::seismic, 2.0, u"weak"_s));
    state.stations.append(station(ShakemapStationKind::seismic, std::nullopt, u"none"_s));
    const QList<ShakemapStation> drawn = shakemap_map_layers::visibleStations(state);
    // 700 reports and both seismic stations; the limit doesn't count stations.
    ASSERT_EQ(drawn.size(), 702);
    EXPECT_FALSE(std::any_of(drawn.begin(), drawn.end(), [](const ShakemapStation& s) {
        return s.id == u"0"_s;
    })) << "the report without MMI is the weakest and left out";
    // Stations follow the reports and are thus drawn over them. Among stations the weakest also
    // comes first, and one without MMI counts as weaker than 2.0 although it was added later.
    EXPECT_EQ(drawn[700].id, u"none"_s);
    EXPECT_EQ(drawn[701].id, u"weak"_s);
    // Checks the order of the reports alone, as the stations start again from the weakest at index
    // 700.
    for (qsizetype i = 1; i < 700; ++i) {
        ASSERT_LE(drawn[i - 1].mmi.value_or(0), drawn[i].mmi.value_or(0));
    }

    state.layers.feltReports = false;
    EXPECT_EQ(shakemap_map_layers::visibleStations(state).size(), 2);
    state.layers.stations = false;
    EXPECT_TRUE(shakemap_map_layers::visibleStations(state).isEmpty());
}

TEST(ShakemapMapLayers, StationLooks) {
    const auto grey =
        shakemap_map_layers::stationLook(station(ShakemapStationKind::seismic, std::nullopt));
    EXPECT_EQ(grey.fill, QColor(0xB0, 0xB0, 0xB0));
    EXPECT_TRUE(grey.triangle);
    EXPECT_EQ(grey.opacity, 1.0);
    // A flagged report keeps the colour of its class, 4 for an MMI of 4.2, and is merely drawn
    // fainter.
    ShakemapStation flagged = station(ShakemapStationKind::macroseismic, 4.2);
    flagged.flagged = true;
    const auto report = shakemap_map_layers::stationLook(flagged);
    EXPECT_EQ(report.fill, shakemap_palette::mmiFill(4));
    EXPECT_EQ(report.opacity, 0.45);
    EXPECT_EQ(report.sizePx, shakemap_map_layers::kReportGlyphPx);
}

// With no raster, the contours account for three of the four layers. Switching off either the
// shaking field or the contours removes those three and leaves the markers.
TEST(ShakemapMapLayers, TheShakingFieldSwitchAlsoHidesTheContours) {
    ShakemapMapState state;
    state.contours = {contour(5.0)};
    EXPECT_EQ(shakemap_map_layers::build(state, {}, {}).size(), 4);
    state.layers.shakingField = false;
    EXPECT_EQ(shakemap_map_layers::build(state, {}, {}).size(), 1) << "only the markers";
    state.layers.shakingField = true;
    state.layers.contours = false;
    EXPECT_EQ(shakemap_map_layers::build(state, {}, {}).size(), 1);
}

TEST(ShakemapStationPopup, RowsBadgeAndOutlierLine) {
    testing::InterfaceLanguage en(u"en"_s);
    ShakemapStation full = station(ShakemapStationKind::seismic, 6.74, u"NC.ABC"_s);
    full.name = u"  Topaz Ranch  "_s;
    full.pga = 12.34;
    full.pgv = 0.05;
    full.distance = 12.6;
    full.network = u"NC"_s;
    ShakemapStationPopup popup(full);
    // A row appears only for a value the station has, in this fixed order. Numbers are rounded for
    // reading: 6.74 becomes 6.7 and 12.6 km becomes 13 km.
    EXPECT_EQ(popup.rows(),
              (QStringList{u"Observed MMI: 6.7"_s, u"PGA: 12.3 %g"_s, u"PGV: 0.050 cm/s"_s,
                           u"Distance: 13 km"_s, u"Network: NC"_s}));
    EXPECT_NE(popup.findChild<QWidget*>(u"mmiBadge"_s), nullptr);
    EXPECT_EQ(popup.findChild<QWidget*>(u"flagged"_s), nullptr);

    ShakemapStation bare = station(ShakemapStationKind::macroseismic, std::nullopt);
    bare.flagged = true;
    bare.responses = 4;
    ShakemapStationPopup plain(bare);
    // With no MMI, peaks, distance or network, the responses are the only row left, and the badge
    // is missing too.
    EXPECT_EQ(plain.rows(), QStringList{u"Responses: 4"_s});
    EXPECT_EQ(plain.findChild<QWidget*>(u"mmiBadge"_s), nullptr);
    EXPECT_NE(plain.findChild<QWidget*>(u"flagged"_s), nullptr);
}

TEST(ShakemapLayerSheet, TheFaultSwitchNeedsRupturePolygons) {
    testing::InterfaceLanguage en(u"en"_s);
    ShakemapMapState state;
    ShakemapLayerSheet sheet(state);
    // Row 4 is the fault switch. Without polygons it would have nothing to show, so it stays
    // disabled until setValues() brings some.
    EXPECT_FALSE(sheet.rows().at(4)->isEnabled());
    state.rupture.polygons = {{{1, 1}, {1, 2}, {2, 2}}};
    sheet.setValues(state);
    EXPECT_TRUE(sheet.rows().at(4)->isEnabled());
}

TEST(ShakemapLegend, PeakTextsScaleCellsAndTicks) {
    const SmStr texts{u"en"_s};
    // The class is the rounded value: 6.8 is named VII, with its description after the number.
    EXPECT_EQ(shakemap_legend::peakText(texts, ShakemapMetric::mmi, 6.8),
              u"Peak VII · 6.8 · Very strong"_s);
    EXPECT_EQ(shakemap_legend::peakText(texts, ShakemapMetric::pga, 12.34), u"Peak 12.3 %g"_s);
    EXPECT_EQ(shakemap_legend::peakText(texts, ShakemapMetric::pgv, 0.0456), u"Peak 0.046 cm/s"_s);

    // Cells above the peak of 7 are dimmed, and the peak's own cell is not. Without a known peak
    // nothing is dimmed.
    const ShakemapMmiScale seven(7);
    EXPECT_EQ(seven.cellOpacity(7), 1.0);
    for (int c = 8; c <= 10; ++c) {
        EXPECT_EQ(seven.cellOpacity(c), ShakemapMmiScale::kDimmedOpacity) << c;
    }
    const ShakemapMmiScale none(std::nullopt);
    EXPECT_EQ(none.cellOpacity(10), 1.0);

    const double row = 400;
    // For PGV, 100 is the right end of the scale. The tick's box is pushed left so that it ends
    // with the row.
    EXPECT_EQ(shakemap_legend::tickLeft(ShakemapMetric::pgv, 100, row),
              row - ShakemapLogScale::kTickBox);
    EXPECT_NEAR(
        shakemap_legend::tickLeft(ShakemapMetric::pga, 100, row) + ShakemapLogScale::kTickBox / 2.0,
        row * 3.0 / 3.3, 1e-9)
        << "about 91 % of the width";
    // At the left end a centred box would begin half its width before the row, so its position is
    // held at 0, whatever the row's width.
    EXPECT_EQ(shakemap_legend::tickLeft(ShakemapMetric::pga, 0.1, row), 0.0);
    EXPECT_EQ(shakemap_legend::tickLeft(ShakemapMetric::pga, 0.1, 10), 0.0);
}

TEST(ShakemapInfoCard, DetailsLineAndMagnitude) {
    const SmStr texts{u"en"_s};
    ShakemapEvent event = nevada();
    ShakemapProduct made = product();
    made.properties = {{u"version"_s, u"12"_s}, {u"map-status"_s, u"RELEASED"_s}};
    // The parts stand in a fixed order: local time, depth, version, map status. The expected time
    // goes through the same local conversion, so the time zone doesn't matter.
    EXPECT_EQ(ShakemapInfoCard::detailsLine(texts, event, &made),
              event.time.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s) + u" · "_s +
                  texts.depthLabel(7.5) + u" · Version 12 · "_s + texts.mapStatus(u"RELEASED"_s));
    // Without a product the line ends after the depth, with no separator left hanging.
    EXPECT_EQ(ShakemapInfoCard::detailsLine(texts, event, nullptr),
              event.time.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s) + u" · "_s +
                  texts.depthLabel(7.5));
}

}  // namespace
}  // namespace varnek
