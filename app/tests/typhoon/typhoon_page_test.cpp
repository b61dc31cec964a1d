/*
 * Tests the typhoon page on scripted feeds and a virtual clock, then the label, panel and map
 * layer helpers without a page. A page test fills the scripts with replies keyed by scope name and
 * opens the page, which starts loading by itself, so the scripts have to be in place first.
 * Advancing the clock ends the scripted pauses, and that is how a test decides which reply comes
 * last. Replies are still delivered through the event loop, so a test waits for a condition or
 * processes events before it checks the state.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include "hazard/typhoon_style.h"
#include "map/kit/widget/map_controller.h"
#include "map/kit/widget/map_widget.h"
#include "scripted_typhoon_feeds.h"
#include "state/sources/cloud_providers.h"
#include "support/eventually.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/interface_language.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"
#include "theme/material_icons.h"
#include "ui/detail/choice_chip.h"
#include "ui/detail/info_banner.h"
#include "ui/detail/round_button.h"
#include "ui/detail/thin_progress_bar.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/typhoon/typhoon_details_sheet.h"
#include "ui/typhoon/typhoon_history_sheet.h"
#include "ui/typhoon/typhoon_layer_sheet.h"
#include "ui/typhoon/typhoon_map_layers.h"
#include "ui/typhoon/typhoon_page.h"
#include "ui/typhoon/typhoon_point_panel.h"
#include "ui/typhoon/typhoon_sheet_row.h"
#include "ui/typhoon/typhoon_top_bar.h"
#include "ui/widgets/icon_button.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

using nlohmann::json;
using testing::FakeCatalogFeed;

constexpr qint64 kStartMs = 1'719'792'000'000;  // 2024-07-01T00:00:00Z
// 6 × 3,600 × 1,000 ms, the gap between neighbouring points of a built track.
constexpr qint64 kSixHoursMs = 21'600'000;

// Briefs differ only in id, name and active flag. The start is the same for each, so it cannot
// decide their order.
json brief(const QString& id, const QString& name, bool active) {
    return {{"id", id.toStdString()}, {"name", name.toStdString()},
            {"enName", nullptr},      {"start", kStartMs},
            {"end", nullptr},         {"isActive", active}};
}

// The time follows from the index: index 2 lies 2 × 21,600,000 ms, or twelve hours, after
// kStartMs. The weather values are the same for each point, so tests tell points apart by
// position.
json trackPoint(int index, double lat, double lon) {
    return {{"at", kStartMs + index * kSixHoursMs},
            {"lat", lat},
            {"lon", lon},
            {"grade", "ty"},
            {"power", 12},
            {"speed", 35},
            {"pressure", 960},
            {"forecasts", json::array()}};
}

// Points keep the order of the positions, so the last position is the newest. The name and
// isActive are fixed, even where the matching brief says inactive; tell two tracks apart by id or
// number of points, not by name.
json track(const QString& id, QList<LatLng> positions) {
    json points = json::array();
    for (qsizetype i = 0; i < positions.size(); ++i) {
        points.push_back(trackPoint(int(i), positions[i].latitude, positions[i].longitude));
    }
    return {{"id", id.toStdString()}, {"name", "格美"},   {"enName", "Gaemi"},
            {"isActive", true},       {"points", points}, {"landings", json::array()}};
}

FeedResource list(std::initializer_list<json> briefs) {
    // Made as an array from the start, so list({}) gives an empty array and not null. The tests
    // use that as the answer "no typhoons".
    json array = json::array();
    for (const json& entry : briefs) {
        array.push_back(entry);
    }
    return FakeCatalogFeed::resource(array);
}

// Members are built from top to bottom, and later ones use earlier ones: the feeds take the scope
// and the clock, scripts refers into the feeds, and thisYear reads the clock. Keep that order when
// adding a member.
class TyphoonPageTest : public ::testing::Test {
protected:
    // Destroys the page while scope, clock and feeds are all alive, whatever the order in which
    // the members are declared.
    ~TyphoonPageTest() override { page.reset(); }

    testing::FakeAccount& account() {
        // The cast is unchecked: it holds only while cloudAccountProvider yields a FakeAccount.
        return static_cast<testing::FakeAccount&>(scope.read(cloudAccountProvider));
    }
    // Replaces the whole cloud state. Called before openPage it makes the page start paused;
    // called later it pauses a page that may be in the middle of a load.
    void setTracksSource(bool on) {
        CloudPolicy policy;
        if (!on) {
            policy.disabledSources.insert(u"typhoonTracks"_s);
        }
        scope.read(cloudProvider).setState(CloudState{policy, true, true, false});
    }
    // The fixed size keeps map geometry the same from run to run. With shown false the page loads
    // its data but stays hidden, so a test can act before the map is ready.
    TyphoonPage& openPage(bool shown = true) {
        page = std::make_unique<TyphoonPage>(scope);
        page->resize(900, 700);
        if (shown) {
            page->show();
        }
        return *page;
    }
    QStringList scopesAsked() const { return fed.scopesAsked(); }
    QList<ChoiceChip*> chips() const { return page->findChildren<ChoiceChip*>(); }
    QStringList banners() const {
        QStringList texts;
        for (const InfoBanner* banner : page->findChildren<InfoBanner*>()) {
            texts.append(banner->text());
        }
        return texts;
    }
    TyphoonPointPanel::Form panelForm() const {
        return page->findChild<TyphoonPointPanel*>()->form();
    }
    // Also true of a page that has not begun to load, so waiting on it right after openPage or a
    // retry relies on busy() turning true within that call.
    bool settled() const { return !page->state().busy(); }

    testing::InterfaceLanguage english{u"en"_s};
    testing::VirtualClock clock;
    ProviderScope scope;
    testing::ScriptedTyphoonFeeds fed{scope, clock};
    QHash<QString, std::vector<FakeCatalogFeed::Step>>& scripts = fed.scripts;
    std::unique_ptr<TyphoonPage> page;
    const TyStr en{u"en"_s};
    // Taken from the virtual clock, not the machine's, so that the year in the scripted scope
    // names agrees with the page's.
    const int thisYear = QDateTime::fromMSecsSinceEpoch(clock.nowMs()).date().year();
};

TEST_F(TyphoonPageTest, APausedSourceReadsNothingAndShowsTheEmptyNotice) {
    setTracksSource(false);
    openPage();
    // No feed was even created, which says more than an empty list of scopes would.
    EXPECT_EQ(account().feedsMade, 0);
    EXPECT_FALSE(page->findChild<ThinProgressBar*>()->isVisibleTo(page.get()));
    EXPECT_TRUE(chips().isEmpty());
    EXPECT_TRUE(banners().isEmpty());
    EXPECT_EQ(panelForm(), TyphoonPointPanel::Form::nothing);
}

TEST_F(TyphoonPageTest, TheLayerSheetOpensWithoutATyphoonAndEachSwitchReachesPageAndSheet) {
    setTracksSource(false);
    openPage();
    auto* layers = page->findChild<RoundButton*>(u"typhoonLayers"_s);
    ASSERT_TRUE(layers->isEnabled());
    layers->click();
    ASSERT_NE(page->layerSheet(), nullptr);
    // Looks the row up again for each use, because a click can rebuild the column and leave an
    // earlier pointer on an old row. The visibility test passes over rows that are no longer
    // shown.
    const auto switchNamed = [this](const QString& title) {
        for (SwitchRow* row : page->layerSheet()->findChildren<SwitchRow*>()) {
            if (row->text() == title && row->isVisibleTo(page->layerSheet())) {
                return row;
            }
        }
        // The cast gives both returns the same type, as return type deduction in a lambda
        // requires.
        return static_cast<SwitchRow*>(nullptr);
    };
    switchNamed(en.sWind())->click();
    EXPECT_FALSE(page->state().showWindRadii);
    EXPECT_FALSE(switchNamed(en.sWind())->isChecked());
    // The old column goes later: only the rebuilt one is found.
    switchNamed(en.sForecast())->click();
    switchNamed(en.sForecast())->click();
    EXPECT_TRUE(page->state().showForecasts);
    EXPECT_TRUE(page->layerSheet()->values().showForecasts);
}

TEST_F(TyphoonPageTest, HistoryShowsTheLastYearPickedInReverseOrderAndOpensTheTappedOne) {
    setTracksSource(false);
    const QString thisYearScope = u"typhoon.year."_s + QString::number(thisYear);
    const QString lastYearScope = u"typhoon.year."_s + QString::number(thisYear - 1);
    // This year is asked for first but answers after 500 ms, while last year, picked next, answers
    // after 100 ms. The reply for the year the user has left therefore comes last.
    scripts[thisYearScope] = {FakeCatalogFeed::Pause{500},
                              list({brief(u"202501"_s, u"蝴蝶"_s, false)})};
    scripts[lastYearScope] = {
        FakeCatalogFeed::Pause{100},
        list({brief(u"202401"_s, u"艾维尼"_s, false), brief(u"202402"_s, u"热带低压"_s, false)})};
    scripts[u"typhoon.track.202401"_s] = {
        FakeCatalogFeed::resource(track(u"202401"_s, {{20, 130}, {21, 129}}))};
    openPage();
    page->findChild<IconButton*>(u"typhoonHistory"_s)->click();
    auto* history = page->findChild<TyphoonHistorySheet*>();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->year(), thisYear);
    EXPECT_EQ(history->form(), TyphoonHistorySheet::Form::loading);
    history->pickYear(thisYear - 1);
    clock.advance(100);
    ASSERT_TRUE(
        testing::eventually([&] { return history->form() == TyphoonHistorySheet::Form::list; }));
    // The clock now stands 600 ms after the sheet opened, past this year's pause of 500 ms;
    // processing events gives that late reply its chance to overwrite the list.
    clock.advance(500);
    QCoreApplication::processEvents();
    QStringList titles;
    for (const TyphoonSheetRow* row : history->findChildren<TyphoonSheetRow*>()) {
        if (row->isVisibleTo(history)) {
            titles.append(row->title());
        }
    }
    // The reply held 202401 and then 202402, and the rows run the other way. The first row reads
    // as unnamed because 热带低压 is just the words for a tropical depression. The last row is thus
    // 202401, whose track is scripted.
    EXPECT_EQ(titles, (QStringList{en.unnamed(), u"艾维尼"_s}));
    history->findChildren<TyphoonSheetRow*>().last()->click();
    EXPECT_EQ(page->state().selected->id, u"202401"_s);
}

TEST_F(TyphoonPageTest, WithoutActiveTyphoonsLastYearsLatestIsShownWithTheJoinedBanner) {
    // Walks the whole fallback: no active typhoon, an empty list for this year, then last year's
    // list, whose last entry, 202302, is taken as the latest.
    scripts[u"typhoon.active"_s] = {list({})};
    scripts[u"typhoon.year."_s + QString::number(thisYear)] = {list({})};
    scripts[u"typhoon.year."_s + QString::number(thisYear - 1)] = {
        list({brief(u"202301"_s, u"珊瑚"_s, false), brief(u"202302"_s, u"热带低压"_s, false)})};
    scripts[u"typhoon.track.202302"_s] = {
        FakeCatalogFeed::resource(track(u"202302"_s, {{20, 130}, {21, 129}}))};
    openPage();
    ASSERT_TRUE(testing::eventually([&] { return page->state().typhoon.has_value(); }));
    ASSERT_EQ(chips().size(), 1);
    const QString label = u"Unnamed tropical depression 202302"_s;
    EXPECT_EQ(chips()[0]->text(), label);
    EXPECT_TRUE(chips()[0]->isSelected());
    EXPECT_EQ(banners(), QStringList{en.noActive() + u"。"_s + en.noActiveShowing(label)});
    EXPECT_EQ(panelForm(), TyphoonPointPanel::Form::point);
}

TEST_F(TyphoonPageTest, NoTyphoonInEitherYearShowsTheNoticeInTheBarAndThePanel) {
    scripts[u"typhoon.active"_s] = {list({})};
    scripts[u"typhoon.year."_s + QString::number(thisYear)] = {list({})};
    scripts[u"typhoon.year."_s + QString::number(thisYear - 1)] = {list({})};
    openPage();
    ASSERT_TRUE(testing::eventually([&] { return settled(); }));
    // Empty lists are an answer and not an error, so the panel takes its nothing form here, not
    // its failure form.
    EXPECT_EQ(banners(), QStringList{en.noActiveNothing()});
    EXPECT_EQ(panelForm(), TyphoonPointPanel::Form::nothing);
}

TEST_F(TyphoonPageTest, AFailedYearListShowsTheFailureFormAndRetryRunsTheWholeLoad) {
    // The year scopes get no script on purpose: a read without one ends in the failure that this
    // test needs.
    scripts[u"typhoon.active"_s] = {list({})};
    scripts[u"typhoon.active.refresh"_s] = {list({})};
    openPage();
    ASSERT_TRUE(testing::eventually([&] { return settled(); }));
    EXPECT_TRUE(page->state().listFailed);
    EXPECT_EQ(panelForm(), TyphoonPointPanel::Form::failure);
    QTest::mouseClick(page->findChild<QPushButton*>(u"typhoonRetry"_s), Qt::LeftButton);
    ASSERT_TRUE(testing::eventually([&] { return settled(); }));
    // The retry starts again from the active list and goes on to the year list, both under their
    // refresh scopes. Asking only for the list that failed would leave the first of these out.
    EXPECT_TRUE(scopesAsked().contains(u"typhoon.active.refresh"_s));
    EXPECT_TRUE(
        scopesAsked().contains(u"typhoon.year."_s + QString::number(thisYear) + u".refresh"_s));
}

TEST_F(TyphoonPageTest, OnlyTheLatestChipsTrackIsAppliedWhicheverReplyComesLast) {
    scripts[u"typhoon.active"_s] = {
        list({brief(u"202405"_s, u"格美"_s, true), brief(u"202406"_s, u"派比安"_s, true)})};
    // The first typhoon's track is asked for first but held for 500 ms, and the second's for 100
    // ms, so the reply to the abandoned choice arrives after the wanted one.
    scripts[u"typhoon.track.202405"_s] = {
        FakeCatalogFeed::Pause{500},
        FakeCatalogFeed::resource(track(u"202405"_s, {{20, 130}, {21, 129}}))};
    scripts[u"typhoon.track.202406"_s] = {
        FakeCatalogFeed::Pause{100},
        FakeCatalogFeed::resource(track(u"202406"_s, {{15, 140}, {16, 139}, {17, 138}}))};
    openPage();
    ASSERT_TRUE(testing::eventually([&] { return chips().size() == 2; }));
    EXPECT_TRUE(chips()[0]->isSelected());
    QTest::mouseClick(chips()[1], Qt::LeftButton);
    EXPECT_EQ(page->state().selected->id, u"202406"_s);
    clock.advance(100);
    ASSERT_TRUE(testing::eventually([&] { return page->state().typhoon.has_value(); }));
    // Moves past the first track's pause, so its reply is due while the second track is on show.
    clock.advance(500);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->state().selected->id, u"202406"_s);
    // Three points can only be the second track, as the first has two. Index 2 is its last point,
    // where a newly loaded track opens.
    EXPECT_EQ(page->state().typhoon->points.size(), 3);
    EXPECT_EQ(page->state().pointIndex, 2);
    const int asked = int(scopesAsked().size());
    QTest::mouseClick(chips()[1], Qt::LeftButton);
    EXPECT_EQ(scopesAsked().size(), asked) << "the selected chip does nothing";
}

TEST_F(TyphoonPageTest, APauseWhileATrackLoadsClearsThePageAndIgnoresTheReply) {
    scripts[u"typhoon.active"_s] = {list({brief(u"202405"_s, u"格美"_s, true)})};
    scripts[u"typhoon.track.202405"_s] = {
        FakeCatalogFeed::Pause{100},
        FakeCatalogFeed::resource(track(u"202405"_s, {{20, 130}, {21, 129}}))};
    openPage();
    // The pause has to come while the track request is under way; without this wait the test could
    // pause the page before there was any reply to ignore.
    ASSERT_TRUE(testing::eventually([&] { return page->state().loadingTrack; }));
    setTracksSource(false);
    clock.advance(100);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->state().typhoon);
    EXPECT_FALSE(page->state().selected);
    EXPECT_TRUE(chips().isEmpty());
    EXPECT_FALSE(page->state().busy());
}

TEST_F(TyphoonPageTest, AOnePointTrackIsShownAtZoomFiveWithBothStepsOff) {
    // A single point has no extent to fit, so the page falls back on a fixed zoom. It is also both
    // the first and the last point, which leaves neither step button anywhere to go.
    scripts[u"typhoon.active"_s] = {list({brief(u"202405"_s, u"格美"_s, true)})};
    scripts[u"typhoon.track.202405"_s] = {
        FakeCatalogFeed::resource(track(u"202405"_s, {{20.5, 131.5}}))};
    openPage();
    ASSERT_TRUE(testing::eventually([&] { return page->state().typhoon.has_value(); }));
    ASSERT_TRUE(testing::eventually([&] { return page->mapWidget().isReady(); }));
    const MapCamera& camera = page->mapController().camera();
    EXPECT_DOUBLE_EQ(camera.zoom(), 5.0);
    EXPECT_NEAR(camera.center().latitude, 20.5, 1e-9);
    EXPECT_FALSE(page->findChild<IconButton*>(u"typhoonPrevious"_s)->isEnabled());
    EXPECT_FALSE(page->findChild<IconButton*>(u"typhoonNext"_s)->isEnabled());
}

TEST_F(TyphoonPageTest, AFitAskedBeforeTheMapIsReadyRunsWhenItIs) {
    scripts[u"typhoon.active"_s] = {list({brief(u"202405"_s, u"格美"_s, true)})};
    scripts[u"typhoon.track.202405"_s] = {
        FakeCatalogFeed::resource(track(u"202405"_s, {{10, 120}, {30, 150}}))};
    openPage(false);
    ASSERT_TRUE(testing::eventually([&] { return page->state().typhoon.has_value(); }));
    // The track is loaded but the hidden map is not ready, so the camera has not moved and the fit
    // is still pending.
    EXPECT_DOUBLE_EQ(page->mapController().camera().zoom(), TyphoonPage::kFirstZoom);
    page->show();
    ASSERT_TRUE(testing::eventually([&] { return page->mapWidget().isReady(); }));
    const MapCamera& camera = page->mapController().camera();
    EXPECT_NE(camera.zoom(), TyphoonPage::kFirstZoom);
    EXPECT_LE(camera.zoom(), TyphoonPage::kFitMaxZoom);
    // Both ends of the track lie inside the view, clear of the panel's 280 pixels.
    for (const LatLng& end : {LatLng{10, 120}, LatLng{30, 150}}) {
        // Screen y grows downwards, so each end has to lie at least 279 pixels above the bottom
        // edge, which leaves one pixel of tolerance on the panel's height.
        const QPointF at = camera.latLngToScreen(end);
        EXPECT_GE(at.x(), 35.0);
        EXPECT_LE(at.y(), camera.size().height() - 279.0);
    }
}

TEST_F(TyphoonPageTest, ATapPicksTheNearestPointWithinSixteenPixelsAndATieTheLaterOne) {
    // At zoom 4 the world is 256 × 16 = 4,096 pixels wide, so 16 pixels span 16 × 360 / 4,096 =
    // 1.40625 degrees. Four zoom levels further in, the same pixels span a sixteenth of that.
    EXPECT_DOUBLE_EQ(typhoon_map_layers::pickRadiusDegrees(4), 1.40625);
    EXPECT_NEAR(typhoon_map_layers::pickRadiusDegrees(8), 1.40625 / 16, 1e-12);
    scripts[u"typhoon.active"_s] = {list({brief(u"202405"_s, u"格美"_s, true)})};
    scripts[u"typhoon.track.202405"_s] = {
        FakeCatalogFeed::resource(track(u"202405"_s, {{0, 130}, {0, 131}, {0, 140}}))};
    // Left hidden so that the fit, which waits for a ready map, does not move the camera away from
    // the zoom 4 set below.
    openPage(false);
    ASSERT_TRUE(testing::eventually([&] { return page->state().typhoon.has_value(); }));
    page->mapController().move({0, 130.5}, 4);
    // Longitude 130.5 is half a degree from both 130 and 131, inside the radius, so the tie goes
    // to index 1, the later point.
    Q_EMIT page->mapWidget().tapped({}, LatLng{0, 130.5});
    EXPECT_EQ(page->state().pointIndex, 1);
    // 4.5 degrees from both 131 and 140, well beyond 1.40625, so the selection stays as it was.
    Q_EMIT page->mapWidget().tapped({}, LatLng{0, 135.5});
    EXPECT_EQ(page->state().pointIndex, 1) << "too far from every point";
    Q_EMIT page->mapWidget().tapped({}, LatLng{0, 129.9});
    EXPECT_EQ(page->state().pointIndex, 0);
}

TEST(TyphoonPanels, BriefLabelsAndFieldTexts) {
    const TyStr en{u"en"_s};
    struct Case {
        const char16_t* id;
        const char16_t* name;
        QString label;
    };
    // A name that is empty or just 热带低压 counts as unnamed and is followed by the id if that has
    // six digits; the five digits of 20251 are left out. A real name gets the last two digits as
    // its number, so 202411 gives No. 11, while 2025EP is not all digits and adds none.
    const Case cases[] = {
        {u"202401", u"热带低压", u"Unnamed tropical depression 202401"_s},
        {u"202401", u"", u"Unnamed tropical depression 202401"_s},
        {u"2025EP", u"剑鱼", u"剑鱼"_s},
        {u"20251", u"", u"Unnamed tropical depression"_s},
        {u"202411", u"贝碧嘉", u"贝碧嘉 No. 11"_s},
    };
    for (const Case& c : cases) {
        TyphoonBrief brief;
        brief.id = QString::fromUtf16(c.id);
        brief.name = QString::fromUtf16(c.name);
        EXPECT_EQ(typhoon_top_bar::briefLabel(en, brief), c.label) << brief.id.toStdString();
    }
    EXPECT_EQ(TyphoonPointPanel::pressureText(std::nullopt), u"--"_s);
    // 962.5 and the 21.25 below are exact in binary, so both are true ties and must round up;
    // rounding half to even would give 962 and 21.2.
    EXPECT_EQ(TyphoonPointPanel::pressureText(962.5), u"963 hPa"_s);
    EXPECT_EQ(TyphoonPointPanel::positionText({21.25, 125.16}), u"21.3°N 125.2°E"_s);
}

TyphoonForecastPoint ahead(double lat, double lon) {
    TyphoonForecastPoint point;
    point.position = {lat, lon};
    point.grade = TyphoonGrade::sty;
    return point;
}

TEST(TyphoonMapLayers, ForecastsSkipTheCurrentPositionAndHiddenAgencies) {
    TyphoonPoint current;
    current.position = {20.0, 130.0};
    // The four agencies cover one case each: a forecast only at the current position, one that
    // starts there and moves on, one that is hidden, and one without a palette colour. The second
    // and the fourth are drawn, in list order, each line starting from the current position.
    current.forecasts = {
        {u"中国"_s, {ahead(20.0, 130.0)}, std::nullopt},
        {u"日本"_s, {ahead(20.0, 130.0), ahead(22.0, 128.0)}, std::nullopt},
        {u"美国"_s, {ahead(23.0, 127.0)}, std::nullopt},
        {u"韩国"_s, {ahead(21.0, 129.0)}, std::nullopt},
    };
    const auto drawn = typhoon_map_layers::forecastDrawing(current, {u"美国"_s});
    ASSERT_EQ(drawn.lines.size(), 2) << "a forecast only at the current position draws nothing";
    EXPECT_EQ(drawn.lines[0].points, (QList<LatLng>{{20.0, 130.0}, {22.0, 128.0}}));
    EXPECT_EQ(drawn.lines[0].color, typhoon_style::typhoonAgencyColor(u"日本"));
    EXPECT_TRUE(drawn.lines[0].dash.has_value());
    EXPECT_EQ(drawn.lines[1].color, QColor(0xB0, 0xBE, 0xC5)) << "an agency the palette lacks";
    // One dot for each forecast position drawn; the current position, though it begins both lines,
    // gets none.
    ASSERT_EQ(drawn.dots.size(), 2);
    EXPECT_EQ(drawn.dots[0].point, (LatLng{22.0, 128.0}));
    EXPECT_EQ(drawn.dots[0].borderColor, typhoon_style::typhoonAgencyColor(u"日本"));
}

TEST(TyphoonMapLayers, LayersFollowTheSwitchesAndTheTrack) {
    TyphoonViewState state;
    Typhoon typhoon;
    TyphoonPoint point;
    point.position = {20, 130};
    point.radius7 = WindRadii{300, 250, 200, 250};
    typhoon.points = {point};
    state.typhoon = typhoon;
    // One point: areas, its circle and the marker, no track lines.
    EXPECT_EQ(typhoon_map_layers::build(state, u"格美"_s, {}).size(), 3);
    state.showWindRadii = false;
    state.showPoints = false;
    EXPECT_EQ(typhoon_map_layers::build(state, u"格美"_s, {}).size(), 1);
    // The same position again is enough: the track lines depend on the number of points, not on
    // their distance. They add two layers to the marker that was left.
    state.typhoon->points.append(point);
    EXPECT_EQ(typhoon_map_layers::build(state, u"格美"_s, {}).size(), 3) << "underlay, segments";
    // With two points, index 5 is out of range. The result is no layers at all, not a read past
    // the end of the list.
    state.pointIndex = 5;
    EXPECT_TRUE(typhoon_map_layers::build(state, u"格美"_s, {}).isEmpty());
}

TEST(TyphoonMapLayers, EveryIconOfThePageIsInTheShippedFont) {
    // Written out by hand, so an icon newly used on the page is covered only once its name is
    // added here.
    for (const char16_t* name : {u"tour", u"cyclone", u"layers", u"my_location", u"list",
                                 u"history", u"refresh", u"cloud_off", u"chevron_left",
                                 u"chevron_right", u"info_outline", u"arrow_back", u"gps_fixed"}) {
        EXPECT_TRUE(material_icons::hasGlyph(QStringView(name)))
            << QString::fromUtf16(name).toStdString();
    }
}

}  // namespace
}  // namespace varnek
