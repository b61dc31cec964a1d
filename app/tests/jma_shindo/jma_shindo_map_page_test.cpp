/*
 * Runs the event map page against a feed whose requests stay open until a test answers them, which
 * lets loading, failure, retry and late replies be checked one at a time. open() builds the page
 * and waits for its map, answer() resolves one logged request with a detail or with nothing, and
 * the checks then read the camera, the number of markers, the cards and the banner. The JSON
 * helpers make the hypocentres and stations of such a detail. The fixture's log can be exchanged
 * between pages, and this has to happen before the next open().
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <nlohmann/json.hpp>

#include "map/kit/layers/marker_layer.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "reactive/provider_scope.h"
#include "state/sources/cloud_providers.h"
#include "support/eventually.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/feed/held_catalog_feed.h"
#include "support/interface_language.h"
#include "support/qt_printers.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"
#include "ui/jma_shindo/jma_shindo_map_page.h"
#include "ui/jma_shindo/jma_shindo_map_stations.h"
#include "ui/jma_shindo/jma_shindo_station_list.h"
#include "ui/text_layout/clamped_text.h"

using namespace Qt::StringLiterals;
using nlohmann::json;

namespace varnek {
namespace {

using testing::HeldFeedLog;

// The first load asks under this key, the event's id behind a fixed prefix; a retry asks under the
// same key with ".refresh" added.
const QString kEventScope = u"shindo.event.20240101161022"_s;

json hypocenterJson(double latitude, double longitude, const char* maxChar = "7",
                    const char* time = "2024-01-01T16:10:22") {
    return {{"id", "20240101161022"}, {"timeJst", time},        {"name", "石川県能登地方"},
            {"latitude", latitude},   {"longitude", longitude}, {"magnitude", 7.6},
            {"depthKm", 16},          {"depthRaw", "16 km"},    {"magRaw", "7.6"},
            {"maxChar", maxChar},     {"areaMaxChar", nullptr}, {"maxLabel", "7"},
            {"latText", "37°29.7′N"}, {"lonText", "137°16.2′E"}};
}

// The class code doubles as the label. A non-empty mark makes the entry a survey point, which is
// listed but not drawn.
json stationJson(const std::string& code, const std::string& shindoChar, double latitude,
                 double longitude, const std::string& mark = "") {
    return {{"code", code},         {"name", "観測点" + code},
            {"latitude", latitude}, {"longitude", longitude},
            {"char", shindoChar},   {"label", shindoChar},
            {"mark", mark},         {"zIndex", 0}};
}

json detailOf(json hypocenters, json stations) {
    return {{"hypocenters", std::move(hypocenters)}, {"stations", std::move(stations)}};
}

// count stations of one code in a line of 0.01° steps eastwards from the point.
json stationLineJson(const std::string& shindoChar, int count, double latitude, double longitude) {
    // Codes start at 5300000 on every call, so two lines put together repeat some codes. Their
    // stations still count one by one.
    json stations = json::array();
    for (int i = 0; i < count; ++i) {
        stations.push_back(
            stationJson(std::to_string(5300000 + i), shindoChar, latitude, longitude + 0.01 * i));
    }
    return stations;
}

class JmaShindoMapPageTest : public ::testing::Test {
protected:
    JmaShindoMapPageTest() {
        // Clock and cloud state have to be in the scope before open() builds a page from it.
        testing::useClock(scope, clock);
        scope.read(cloudProvider).setState(CloudState{CloudPolicy{}, true, true, false});
    }

    ~JmaShindoMapPageTest() override {
        // The page goes first, so the answers released next no longer find it. Running until idle
        // then finishes the pending work while the scope and the clock still exist.
        page.reset();
        log->releaseAll();
        EXPECT_TRUE(testing::runUntilIdle());
    }

    // The page of the Noto event as the database list gives it.
    void open(bool shown = true) {
        JmaShindoEvent event;
        event.id = u"20240101161022"_s;
        event.name = u"石川県能登地方"_s;
        event.latitude = 37.495;
        event.longitude = 137.27;
        event.maxChar = u"7"_s;
        // The feed factory holds its own pointer to the log of this moment. Assigning a new log
        // later does not redirect a page that is already open.
        page = std::make_unique<JmaShindoMapPage>(
            scope, event, [l = log] { return std::make_unique<testing::HeldCatalogFeed>(l); });
        page->resize(900, 700);
        // The map becomes ready only once the page is shown, so a hidden page is not waited for.
        // The test then shows it and waits itself.
        if (shown) {
            page->show();
            ASSERT_TRUE(testing::eventually([&] { return page->isMapReady(); }));
        }
        ASSERT_TRUE(testing::runUntilIdle());
    }

    // The index counts the requests under one key from 0, and no data stands for a failed load. An
    // assertion failing here ends the helper, not the test.
    void answer(const QString& feedScope, int index, std::optional<json> data) {
        const QList<HeldFeedLog::Request> asked = log->of(feedScope);
        ASSERT_GT(asked.size(), index) << feedScope.toStdString();
        asked.at(index).answer->resolve(
            data ? std::optional(testing::FakeCatalogFeed::resource(*data)) : std::nullopt);
        ASSERT_TRUE(testing::runUntilIdle());
    }

    void click(const QString& name) {
        auto* widget = page->findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr) << name.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        ASSERT_TRUE(testing::runUntilIdle());
    }

    bool shows(const QString& name) const {
        const auto* child = page->findChild<QWidget*>(name);
        // Reads the widget's own hidden flag, which does not depend on its parents being on
        // screen. A widget that does not exist counts as not shown.
        return child != nullptr && !child->isHidden();
    }

    // Station badges and epicentres on the map.
    qsizetype markers() const {
        const MapLayerList layers = page->scene().layers(MapSlot::DetailProduct);
        // -1 matches no expected count, so a check also fails when the slot holds no layer or more
        // than one.
        return layers.size() == 1
                   ? dynamic_cast<const MarkerLayer&>(*layers.front()).accessibleLabels().size()
                   : -1;
    }

    testing::InterfaceLanguage en{u"en"_s};
    testing::VirtualClock clock{1'704'100'000'000};
    ProviderScope scope;
    std::shared_ptr<HeldFeedLog> log = std::make_shared<HeldFeedLog>();
    std::unique_ptr<JmaShindoMapPage> page;
};

// Fitting needs both the detail and a ready map, which may come in either order. The camera must
// stay at its start zoom until the second of them arrives.
TEST_F(JmaShindoMapPageTest, TheLaterOfLoadAndReadyFitsTheDrawnStationsInsideTheCards) {
    // The stations span 36..37° N and 136..138° E; margins of 8 % widen the box on each side.
    json stations = json::array({stationJson("5300001", "4", 36.0, 136.0),
                                 stationJson("5300002", "B", 37.0, 138.0),
                                 stationJson("5300003", "A", 36.5, 137.0)});
    for (bool readyFirst : {true, false}) {
        SCOPED_TRACE(readyFirst);
        open(readyFirst);
        EXPECT_EQ(page->controller().camera().zoom(), JmaShindoMapPage::kStartZoom);
        answer(kEventScope, 0, detailOf(json::array({hypocenterJson(36.8, 137.5)}), stations));
        if (!readyFirst) {
            EXPECT_EQ(page->controller().camera().zoom(), JmaShindoMapPage::kStartZoom);
            page->show();
            ASSERT_TRUE(testing::eventually([&] { return page->isMapReady(); }));
        }
        const MapCamera& camera = page->controller().camera();
        // The spans of 1° and 2° give margins of 0.08° and 0.16°. The widened box must lie within
        // insets of 28 pixels left and right, 150 at the top and 170 at the bottom, with one pixel
        // allowed for rounding.
        const QPointF northWest = camera.latLngToScreen({37.0 + 0.08, 136.0 - 0.16});
        const QPointF southEast = camera.latLngToScreen({36.0 - 0.08, 138.0 + 0.16});
        EXPECT_GE(northWest.x(), 28 - 1);
        EXPECT_GE(northWest.y(), 150 - 1);
        EXPECT_LE(southEast.x(), 900 - 28 + 1);
        EXPECT_LE(southEast.y(), 700 - 170 + 1);
        // The box touches the insets on one axis at least.
        EXPECT_TRUE(std::abs(northWest.y() - 150) < 1 || std::abs(northWest.x() - 28) < 1);
        // A fresh log makes the next page's first request index 0 again.
        log = std::make_shared<HeldFeedLog>();
    }
}

TEST_F(JmaShindoMapPageTest,
       ASingleStationFitsNoCloserThanZoomElevenAndNothingLocatedLeavesTheCamera) {
    open();
    // Station and epicentre share one point, so the box has no extent of its own and the zoom
    // limit decides.
    answer(kEventScope, 0,
           detailOf(json::array({hypocenterJson(37.0, 137.0)}),
                    json::array({stationJson("5300001", "3", 37.0, 137.0)})));
    EXPECT_DOUBLE_EQ(page->controller().camera().zoom(), JmaShindoMapPage::kFitMaxZoom);

    // Nothing located: no box and no main epicentre to go to.
    page.reset();
    // Exchanged before open(), so that answer() finds the new page's request at index 0.
    log = std::make_shared<HeldFeedLog>();
    open();
    // The zeros are only placeholders for the nulls set below, which mean that the position is
    // unknown.
    json unlocated = hypocenterJson(0, 0);
    unlocated["latitude"] = nullptr;
    unlocated["longitude"] = nullptr;
    answer(kEventScope, 0, detailOf(json::array({unlocated}), json::array()));
    // The load itself succeeded; the banner is there because no station came with it. The camera
    // stays on the opened event's latitude, 37.495.
    EXPECT_TRUE(shows(u"banner"_s));
    EXPECT_DOUBLE_EQ(page->controller().camera().zoom(), JmaShindoMapPage::kStartZoom);
    EXPECT_NEAR(page->controller().camera().center().latitude, 37.495, 1e-9);
}

TEST_F(JmaShindoMapPageTest, ChipsChangeTheDrawnClassesButNotTheCameraAndResetFitsTheNewSet) {
    open();
    // 700 stations of 1 near Tokyo and three of 5弱 in Noto: 703 is too many, so the automatic
    // level starts at "2" (level 1), which leaves the three.
    json stations = stationLineJson("1", 700, 35.7, 139.0);
    for (const json& strong : stationLineJson("A", 3, 37.3, 137.0)) {
        stations.push_back(strong);
    }
    answer(kEventScope, 0, detailOf(json::array({hypocenterJson(37.5, 137.3)}), stations));
    EXPECT_EQ(page->minLevel(), 1);
    // The markers include the epicentre, hence the + 1.
    EXPECT_EQ(markers(), 3 + 1);
    const LatLng fitted = page->controller().camera().center();
    // The box covers only the drawn stations and the epicentre, 37.3 to 37.5° N, so its middle
    // lies near 37.4.
    EXPECT_GT(fitted.latitude, 37.0);

    // The chip is named after the class "1", which is level 0, and not after level 1.
    click(u"level:1"_s);
    EXPECT_EQ(page->minLevel(), 0);
    EXPECT_EQ(markers(), 703 + 1);
    EXPECT_EQ(page->controller().camera().center(), fitted);

    // With the stations at 35.7° N drawn, the box reaches from there to 37.5, and its middle drops
    // to about 36.6.
    click(u"reset"_s);
    EXPECT_LT(page->controller().camera().center().latitude, 37.0);
}

TEST_F(JmaShindoMapPageTest, AFailedLoadShowsTheBannerAndRetryReadsAfreshAndRecomputesTheLevel) {
    open();
    EXPECT_TRUE(page->isLoading());
    EXPECT_TRUE(shows(u"loading"_s));
    // An answer without data is a failed load, unlike a detail with an empty station list.
    answer(kEventScope, 0, std::nullopt);
    EXPECT_TRUE(page->hasFailed());
    ASSERT_TRUE(shows(u"banner"_s));
    EXPECT_EQ(page->findChild<QLabel*>(u"message"_s)->text(),
              u"Failed to load the Shindo distribution");
    EXPECT_FALSE(shows(u"legend"_s));
    // The opened event's epicentre stays.
    EXPECT_EQ(markers(), 1);

    click(u"action"_s);
    EXPECT_TRUE(page->isLoading());
    EXPECT_FALSE(shows(u"banner"_s));
    // The retry uses the refresh key, so it is a new read and not a second request under the first
    // key.
    ASSERT_EQ(log->of(kEventScope + u".refresh"_s).size(), 1);
    // 601 stations are one more than the automatic level accepts, so level 1 shows that the level
    // was worked out again from the new detail.
    answer(kEventScope + u".refresh"_s, 0,
           detailOf(json::array({hypocenterJson(37.5, 137.3)}),
                    stationLineJson("1", 601, 35.0, 135.0)));
    EXPECT_FALSE(page->hasFailed());
    EXPECT_TRUE(shows(u"legend"_s));
    EXPECT_EQ(page->minLevel(), 1);
}

// The log still holds the open request after the page is gone. The test passes if resolving it
// runs through without touching the destroyed page.
TEST_F(JmaShindoMapPageTest, AReplyAfterThePageClosedChangesNothing) {
    open();
    page.reset();
    answer(
        kEventScope, 0,
        detailOf(json::array({hypocenterJson(37.5, 137.3)}), stationLineJson("3", 5, 37.0, 137.0)));
    SUCCEED();
}

// Each case gives one detail and the card it must lead to: the stations drawn, the notes, the
// legend with its list link, the empty banner and the line on further hypocentres.
TEST_F(JmaShindoMapPageTest, TheCardTheLegendAndItsNotesFollowTheDetail) {
    struct Case {
        const char* name;
        json detail;
        qsizetype drawn;
        QStringList notes;
        bool legend;
        bool emptyBanner;
        QString subHypocenters;
    };
    json survey = stationLineJson("3", 4, 37.0, 137.0);
    // Neither of these two is drawn: the first is a survey point and the second has a code outside
    // the scale. That leaves 4 of the 6 stations, while the survey 7 brings up its note.
    survey.push_back(stationJson("5399999", "7", 37.4, 137.2, "KOBE"));
    survey.push_back(stationJson("5399998", "X", 37.4, 137.2));
    json oldScale = stationLineJson("5", 2, 34.6, 135.0);
    // The first is the main hypocentre, so the card counts the other two as "+2".
    const json three = json::array({hypocenterJson(37.5, 137.3), hypocenterJson(37.2, 137.0, "3"),
                                    hypocenterJson(37.6, 137.4, "2")});
    // In the second case the event has a maximum of 7 but no station or survey point of that
    // class, which calls for a different note than a survey 7. The 1300 stations of the fourth
    // case exceed 600 at every level, so the highest level still draws them all.
    const std::vector<Case> cases{
        {"survey seven",
         detailOf(json::array({hypocenterJson(37.5, 137.3)}), survey),
         4,
         {u"note:survey"_s},
         true,
         false,
         {}},
        {"seven without a station",
         detailOf(json::array({hypocenterJson(37.5, 137.3)}), stationLineJson("D", 3, 37.0, 137.0)),
         3,
         {u"note:surveySeven"_s},
         true,
         false,
         {}},
        {"old scale",
         detailOf(json::array({hypocenterJson(34.6, 135.0, "6", "1995-01-17T05:46:52")}), oldScale),
         2,
         {u"note:oldScale"_s},
         true,
         false,
         {}},
        {"many markers",
         detailOf(three, stationLineJson("7", 1300, 37.0, 130.0)),
         1300,
         {u"note:manyMarkers"_s},
         true,
         false,
         u"Other hypocenters in this event: +2"_s},
        {"no stations",
         detailOf(three, json::array()),
         0,
         {},
         false,
         true,
         u"Other hypocenters in this event: +2"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log = std::make_shared<HeldFeedLog>();
        open();
        answer(kEventScope, 0, c.detail);
        const qsizetype hypocenters = c.detail["hypocenters"].size();
        // Hypocentres are drawn even when there are no stations: the last case has 0 + 3 markers.
        EXPECT_EQ(markers(), c.drawn + hypocenters);
        EXPECT_EQ(shows(u"legend"_s), c.legend);
        EXPECT_EQ(shows(u"stationListLink"_s), c.legend);
        EXPECT_EQ(shows(u"banner"_s), c.emptyBanner);
        QStringList notes;
        // Hidden notes may exist as labels too, so only those not hidden are collected. Every case
        // expects one note at most, which keeps the order of the labels out of the comparison.
        for (const QLabel* label : page->findChildren<QLabel*>()) {
            if (label->objectName().startsWith(u"note:") && !label->isHidden()) {
                notes << label->objectName();
            }
        }
        EXPECT_EQ(notes, c.notes);
        const auto* sub = page->findChild<QLabel*>(u"subHypocenters"_s);
        // The label may be absent when there is a single hypocentre; an empty string stands for
        // that.
        EXPECT_EQ(sub != nullptr ? sub->text() : QString(), c.subHypocenters);
        // Done here as in the destructor, because the next case replaces the log and the
        // destructor releases only the last one.
        page.reset();
        log->releaseAll();
        ASSERT_TRUE(testing::runUntilIdle());
    }
}

// Groups do not follow strength: 北海道 with a 3 comes before 兵庫県 with a 7. Within a group the
// strongest class comes first, stations of one class share a row, and a code outside the scale
// goes last.
TEST_F(JmaShindoMapPageTest, TheStationListGroupsByPrefectureStrongestFirst) {
    open();
    json stations = json::array(
        {stationJson("5310000", "1", 34.7, 135.1), stationJson("1010000", "3", 43.0, 141.3),
         stationJson("5320000", "B", 34.6, 135.0), stationJson("5330000", "1", 34.8, 135.2),
         stationJson("5340000", "X", 34.8, 135.2),
         stationJson("5350000", "7", 34.8, 135.2, "KOBE")});
    answer(kEventScope, 0, detailOf(json::array({hypocenterJson(34.6, 135.0)}), stations));
    click(u"stationListLink"_s);
    const auto* list = page->findChild<JmaShindoStationList*>();
    ASSERT_NE(list, nullptr);
    // All six entries count, including the survey point and the unknown class that the map leaves
    // out.
    EXPECT_EQ(list->findChild<QLabel*>(u"title"_s)->text(), u"Station list  (6 stations)");
    QStringList shown;
    // Labels come in the order of the object tree, so the comparison relies on the rows being
    // created from top to bottom.
    for (const QLabel* label : list->findChildren<QLabel*>()) {
        if (label->objectName() == u"pref") {
            shown << label->text();
        } else if (label->objectName() == u"names") {
            shown << label->accessibleName();
        }
    }
    EXPECT_EQ(shown, (QStringList{u"北海道"_s, u"観測点1010000"_s, u"兵庫県"_s, u"観測点5350000"_s,
                                  u"観測点5320000"_s, u"観測点5310000　観測点5330000"_s,
                                  u"観測点5340000"_s}));
}

}  // namespace
}  // namespace varnek
