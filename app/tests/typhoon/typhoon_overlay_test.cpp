/*
 * Follows the weather picture on the typhoon page from the user's choice to what is drawn on the
 * map. The first tests call the overlay functions directly with a hand-made view state. The rest
 * run a whole page: they script feed replies by scope name, make choices through the layer sheet's
 * callbacks, advance a virtual clock and then look at state, playback panel and map layers. A
 * script must be in place before the choice that asks for it, and an unscripted scope counts as a
 * failed load.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include "map/kit/layers/image_overlay_layer.h"
#include "map/kit/render/map_scene.h"
#include "map/layers/basemap/upstream_weather_tiles.h"
#include "map/tiles/tile_client.h"
#include "map/tiles/tile_client_provider.h"
#include "net/network_http_client.h"
#include "scripted_typhoon_feeds.h"
#include "services/cloud/cloud_policy.h"
#include "state/sources/cloud_providers.h"
#include "support/eventually.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/interface_language.h"
#include "support/local_time_zone.h"
#include "support/log_capture.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"
#include "ui/detail/round_button.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/typhoon/typhoon_layer_sheet.h"
#include "ui/typhoon/typhoon_page.h"
#include "ui/typhoon/typhoon_playback_panel.h"
#include "ui/typhoon/typhoon_view_state.h"
#include "ui/typhoon/typhoon_weather_layers.h"
#include "ui/typhoon/typhoon_weather_overlay.h"
#include "ui/widgets/icon_button.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

using nlohmann::json;
using testing::FakeCatalogFeed;
namespace overlay = typhoon_weather_overlay;

constexpr qint64 kMinuteMs = 60'000;
constexpr qint64 kHourMs = 3'600'000;

// Fourteen UTC digits, year to second, which make the frame ids distinct and readable.
QString stamp(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(u"yyyyMMddHHmmss"_s);
}

// count tile frames of a source, stepMs apart, the latest latestAgeMs before nowMs.
json tileFrames(const QString& prefix, int count, qint64 stepMs, qint64 nowMs,
                qint64 latestAgeMs = 5 * kMinuteMs) {
    // Frames run from oldest to newest. With count 3, a step of 10 minutes and the default age,
    // they lie 25, 15 and 5 minutes before nowMs.
    json frames = json::array();
    for (int i = 0; i < count; ++i) {
        const qint64 at = nowMs - latestAgeMs - (count - 1 - i) * stepMs;
        frames.push_back({{"at", at},
                          {"tileSource", (prefix + stamp(at)).toStdString()},
                          {"zoom", 6},
                          {"images", nullptr}});
    }
    return {{"frames", frames}, {"attribution", "JMA"}};
}

json imageFrame(qint64 at) {
    // A 1 x 1 PNG.
    const std::string png =
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/"
        "iZk9HQAAAABJRU5ErkJggg==";
    // The edges are swapped on purpose: south 45 is above north 0 and west 160 is beyond east 100.
    // Tests using this frame thus also pass through the ordering of the box.
    return {{"frames", json::array({{{"at", at},
                                     {"tileSource", nullptr},
                                     {"images", json::array({{{"bytes", png},
                                                              {"south", 45.0},
                                                              {"west", 160.0},
                                                              {"north", 0.0},
                                                              {"east", 100.0}}})}}})},
            {"attribution", "浙江省水利厅"}};
}

// The time is left empty, since the drawing tests that use these frames look at id and zoom alone.
WxFrame tileFrame(const QString& id, std::optional<int> zoom = 6) {
    return WxFrame{.images = std::nullopt, .time = {}, .tileSource = id, .zoom = zoom};
}

TEST(TyphoonWeatherOverlay, EveryChoiceNamesItsPolicySource) {
    struct Case {
        WxKind kind;
        WxSatSource sat;
        HimawariProduct product;
        WxRadarSource radar;
        std::optional<QString> source;
    };
    // The first row has a satellite and a radar source set, yet kind none names no source. The two
    // Himawari rows differ in product but share one id, so pausing that id pauses both products.
    // The choice for the kind not in use has no effect.
    const Case cases[] = {
        {WxKind::none, WxSatSource::himawari, HimawariProduct::infrared, WxRadarSource::rainViewer,
         std::nullopt},
        {WxKind::satellite, WxSatSource::himawari, HimawariProduct::infrared,
         WxRadarSource::rainViewer, u"weather-himawari"_s},
        {WxKind::satellite, WxSatSource::himawari, HimawariProduct::visible,
         WxRadarSource::zjComposite, u"weather-himawari"_s},
        {WxKind::satellite, WxSatSource::zjCloud, HimawariProduct::infrared,
         WxRadarSource::jmaNowcast, u"weather-zj-cloud"_s},
        {WxKind::radar, WxSatSource::zjCloud, HimawariProduct::infrared, WxRadarSource::zjComposite,
         u"weather-zj-radar"_s},
        {WxKind::radar, WxSatSource::himawari, HimawariProduct::infrared, WxRadarSource::jmaNowcast,
         u"weather-nowcast"_s},
        {WxKind::radar, WxSatSource::himawari, HimawariProduct::infrared, WxRadarSource::rainViewer,
         u"weather-rainviewer"_s},
    };
    for (const Case& c : cases) {
        TyphoonViewState state;
        state.overlayKind = c.kind;
        state.satSource = c.sat;
        state.himawariProduct = c.product;
        state.radarSource = c.radar;
        EXPECT_EQ(overlay::weatherSource(state), c.source)
            << enumName(c.kind).toString().toStdString();
    }
}

TEST(TyphoonWeatherOverlay, FrameTimesReadInTheLocalZoneWithItsOffset) {
    const QDateTime at(QDate(2025, 1, 10), QTime(2, 5), QTimeZone::utc());
    const struct {
        const char* zone;
        // The zone strings are in POSIX form, where the sign is the reverse of the usual one:
        // "IST-5:30" lies 5:30 ahead of UTC, so 02:05 becomes 07:35. St. John's is 3:30 behind,
        // which moves the same moment to 22:35 of the day before.
        QString text;
    } cases[] = {
        {"IST-5:30", u"01-10 07:35 UTC+5:30"_s},                   // Asia/Kolkata
        {"CST-8", u"01-10 10:05 UTC+8"_s},                         // Asia/Shanghai
        {"NST3:30NDT,M3.2.0,M11.1.0", u"01-09 22:35 UTC-3:30"_s},  // America/St_Johns, winter
        {"UTC0", u"01-10 02:05 UTC+0"_s},
    };
    for (const auto& c : cases) {
        testing::LocalTimeZone zone(c.zone);
        EXPECT_EQ(overlay::frameTime(at), c.text) << c.zone;
    }
}

TEST(TyphoonWeatherOverlay, AFrameIsStaleFromThreeWholeHoursOnAndTheNoteFollowsTheLanguage) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());
    const qint64 taken = at.toMSecsSinceEpoch();
    // The limit itself counts as stale: one minute short of three hours is still recent, three
    // hours exactly is not.
    EXPECT_FALSE(overlay::isStale(at, taken + 3 * kHourMs - kMinuteMs));
    EXPECT_TRUE(overlay::isStale(at, taken + 3 * kHourMs));
    EXPECT_EQ(overlay::staleNote(TyStr{u"en"_s}), u"This image is not recent — check its time"_s);
    EXPECT_EQ(overlay::staleNote(TyStr{u"ja"_s}),
              u"この画像は最新ではありません。時刻に注意してください"_s);
    EXPECT_EQ(overlay::staleNote(TyStr{u"ko"_s}),
              u"이 영상은 최신이 아닙니다. 시각을 확인하세요"_s);
    // French has no text of its own here and gets the Chinese one.
    EXPECT_EQ(overlay::staleNote(TyStr{u"fr"_s}), u"这张图不是最新的，请留意时间"_s);
}

TEST(TyphoonWeatherOverlay, TileFramesFetchTheNextFrameInvisiblyAndWrapAtTheLast) {
    TyphoonViewState state;
    state.overlayKind = WxKind::radar;
    state.radarSource = WxRadarSource::jmaNowcast;
    // Must match the source that the overlay choice names, or the frames count as left over from
    // another choice and nothing is drawn.
    state.framesSource = u"weather-nowcast"_s;
    // The second frame has no zoom, which makes it show the default being filled in.
    state.frames = QList{tileFrame(u"wx-nowcast-20250101120000"_s),
                         tileFrame(u"wx-nowcast-20250101120500"_s, std::nullopt)};
    state.overlayOpacity = 0.6;
    state.frameIndex = 0;
    overlay::OverlayDrawing drawing = overlay::overlayLayers(state, CloudPolicy{});
    // Two entries for one visible picture: the next frame comes first at opacity 0, so its tiles
    // are fetched before it is needed, and the current frame follows at the chosen opacity.
    ASSERT_EQ(drawing.tiles.size(), 2);
    EXPECT_EQ(drawing.tiles[0].sourceId, u"wx-nowcast-20250101120500"_s);
    EXPECT_EQ(drawing.tiles[0].opacity, 0.0);
    EXPECT_EQ(drawing.tiles[0].frameZoom, overlay::kDefaultFrameZoom);
    EXPECT_EQ(drawing.tiles[1].sourceId, u"wx-nowcast-20250101120000"_s);
    EXPECT_EQ(drawing.tiles[1].opacity, 0.6);
    EXPECT_EQ(drawing.tiles[1].frameZoom, 6);
    EXPECT_FALSE(drawing.images);

    // Index 7 becomes 1, the last of two frames, and the one after it wraps to (1 + 1) % 2 = 0.
    state.frameIndex = 7;  // clamped to the last, whose next is the first
    drawing = overlay::overlayLayers(state, CloudPolicy{});
    ASSERT_EQ(drawing.tiles.size(), 2);
    EXPECT_EQ(drawing.tiles[0].sourceId, u"wx-nowcast-20250101120000"_s);

    // Frames of another choice, a paused feature or a paused source: nothing.
    CloudPolicy paused;
    paused.disabledSources.insert(u"weather-nowcast"_s);
    EXPECT_TRUE(overlay::overlayLayers(state, paused).tiles.isEmpty());
    // The policy is emptied first, so the next check rests on the paused feature alone.
    paused = {};
    paused.disabledFeatures.insert(u"typhoon"_s);
    EXPECT_TRUE(overlay::overlayLayers(state, paused).tiles.isEmpty());
    // The frames still belong to the nowcast source while the choice now names another one.
    state.radarSource = WxRadarSource::rainViewer;
    EXPECT_TRUE(overlay::overlayLayers(state, CloudPolicy{}).tiles.isEmpty());
}

TEST(TyphoonWeatherOverlay, ImageBoxesAreDrawnInOrderWhateverOrderTheEdgesCameIn) {
    TyphoonViewState state;
    state.overlayKind = WxKind::satellite;
    state.satSource = WxSatSource::zjCloud;
    state.framesSource = u"weather-zj-cloud"_s;
    // Draws a single frame holding this one image and gives back its box. If nothing were drawn,
    // value(0) would give a default box and the comparison below would fail without reading out of
    // range.
    const auto drawnBox = [&](WxImage image) {
        state.frames = QList{WxFrame{.images = QList{image}}};
        const overlay::OverlayDrawing drawing = overlay::overlayLayers(state, CloudPolicy{});
        EXPECT_TRUE(drawing.tiles.isEmpty());
        return drawing.images.value().value(0).bounds;
    };
    // The numbers after the bytes are south, west, north and east. The second call swaps both
    // pairs and must give the same box.
    const LatLngBounds ordered = drawnBox(WxImage{{}, 0.0, 100.0, 45.0, 160.0});
    EXPECT_EQ(ordered, (LatLngBounds{0.0, 100.0, 45.0, 160.0}));
    EXPECT_EQ(drawnBox(WxImage{{}, 45.0, 160.0, 0.0, 100.0}), ordered);
    // An image frame with an empty list is still an image frame: the drawing holds a list, though
    // an empty one, and calling value() on it must not throw.
    state.frames = QList{WxFrame{.images = QList<WxImage>{}}};
    EXPECT_TRUE(overlay::overlayLayers(state, CloudPolicy{}).images.value().isEmpty());
}

// Runs a page with scripted feeds, virtual time and tile loading shut off. Member order matters:
// the clock and cache directory are declared before the scope because the tile client made in the
// scope uses them, and the feeds before the reference into their scripts.
class TyphoonOverlayTest : public ::testing::Test {
protected:
    TyphoonOverlayTest() {
        // Tile frames are drawn through a closed client: it answers none at once.
        scope.overrideWith(tileClientProvider, [this](ProviderScope&) {
            auto client = std::make_unique<TileClient>(
                clock, std::make_unique<NetworkHttpClient>(QSslConfiguration()),
                TileHosts{.jma = u"127.0.0.1:9"_s, .radar = u"127.0.0.1:9"_s}, cacheDir.path());
            client->dispose();
            return client;
        });
        // No track: the overlay alone is looked at.
        setPolicy({u"typhoonTracks"_s});
        // The page is created after the override and the policy, so it starts with both in force.
        // The click opens the layer sheet, which sheet() needs in order to reach its callbacks.
        page = std::make_unique<TyphoonPage>(scope);
        page->resize(900, 700);
        page->show();
        page->findChild<RoundButton*>(u"typhoonLayers"_s)->click();
    }
    // Ends the page first, while the feeds, scope and clock it works with still exist.
    ~TyphoonOverlayTest() override { page.reset(); }

    // Replaces the whole policy and doesn't add to it, so a test that calls this again must name
    // typhoonTracks once more to keep the track paused.
    void setPolicy(const QStringList& pausedSources) {
        CloudPolicy policy;
        for (const QString& source : pausedSources) {
            policy.disabledSources.insert(source);
        }
        scope.read(cloudProvider).setState(CloudState{policy, true, true, false});
    }
    const TyphoonLayerCallbacks& sheet() const { return page->layerSheet()->callbacks(); }
    const TyphoonViewState& state() const { return page->state(); }
    TyphoonPlaybackPanel& panel() const { return *page->findChild<TyphoonPlaybackPanel*>(); }
    // True after a failed load as well as a good one, so tests check the panel's form or the state
    // afterwards.
    bool settled() const { return !state().overlayLoading; }
    QStringList scopesAsked() const { return fed.scopesAsked(); }
    // Asks whether the widget would be visible if the panel were, so a hidden panel doesn't hide
    // the answer. A widget that doesn't exist counts as not shown.
    bool shownTo(const char* name) const {
        const auto* widget = panel().findChild<QWidget*>(QLatin1String(name));
        return widget != nullptr && widget->isVisibleTo(&panel());
    }
    QString textOf(const char* name) const {
        return panel().findChild<ClampedText*>(QLatin1String(name))->text();
    }
    // Looks up just the ids a test has put in drawnIds and returns them in that order, not in
    // drawing order. The next frame, drawn at opacity 0, is included too.
    QStringList tilesDrawn() const {
        QStringList ids;
        if (UpstreamWeatherTiles* tiles = page->weatherLayers().tiles()) {
            for (const QString& id : drawnIds) {
                if (tiles->layerOf(id) != nullptr) {
                    ids.append(id);
                }
            }
        }
        return ids;
    }

    testing::InterfaceLanguage english{u"en"_s};
    testing::LocalTimeZone utc{"UTC0"};
    QTemporaryDir cacheDir;
    testing::VirtualClock clock;
    ProviderScope scope;
    testing::ScriptedTyphoonFeeds fed{scope, clock};
    QHash<QString, std::vector<FakeCatalogFeed::Step>>& scripts = fed.scripts;
    std::unique_ptr<TyphoonPage> page;
    QStringList drawnIds;
    const TyStr en{u"en"_s};
};

TEST_F(TyphoonOverlayTest, NowcastPlaysEvery700MsWrapsAndStopsOnTheSliderAndOnReload) {
    // Twelve frames, so the latest has index 11. Both sources get the same reply, because this
    // test looks at playback and not at which tiles are drawn.
    const json nowcast = tileFrames(u"wx-nowcast-"_s, 12, 5 * kMinuteMs, clock.nowMs());
    scripts[u"weather.nowcast.12"_s] = {FakeCatalogFeed::Pause{200},
                                        FakeCatalogFeed::resource(nowcast)};
    scripts[u"weather.rainviewer.24"_s] = {FakeCatalogFeed::Pause{200},
                                           FakeCatalogFeed::resource(nowcast)};
    sheet().onKind(WxKind::radar);  // the Zhejiang mosaic, unscripted: it fails
    // Chosen while the first request is under way or has failed. The panel must show loading for
    // the new source, not the failure of the old one.
    sheet().onRadarSource(WxRadarSource::jmaNowcast);
    EXPECT_EQ(panel().form(), TyphoonPlaybackPanel::Form::loading);
    clock.advance(200);
    ASSERT_TRUE(testing::eventually([&] { return settled(); }));
    ASSERT_EQ(panel().form(), TyphoonPlaybackPanel::Form::frames);
    EXPECT_EQ(state().frameIndex, 11);
    EXPECT_TRUE(textOf("typhoonFrameLine").endsWith(u" (local) · Latest"_s));
    EXPECT_TRUE(textOf("typhoonFrameLine").startsWith(u"Radar · "_s));
    EXPECT_EQ(textOf("typhoonFramePosition"), u"12/12"_s);
    EXPECT_TRUE(shownTo("typhoonNoteJapanOnly"));
    EXPECT_FALSE(shownTo("typhoonNoteSingle"));
    EXPECT_FALSE(shownTo("typhoonNoteStale"));
    // The overlay's credit comes second, after the entry that is there without any overlay.
    EXPECT_EQ(page->attributions().value(1), u"© JMA"_s);

    auto* play = panel().findChild<IconButton*>(u"typhoonPlay"_s);
    play->click();
    EXPECT_TRUE(state().playing);
    EXPECT_EQ(play->icon(), u"pause"_s);
    EXPECT_EQ(play->toolTip(), en.pause());
    // Checks both sides of the 700 ms step: nothing moves at 699, and one more millisecond takes
    // index 11 round to 0.
    clock.advance(699);
    EXPECT_EQ(state().frameIndex, 11);
    clock.advance(1);
    EXPECT_EQ(state().frameIndex, 0);  // the oldest follows the latest
    EXPECT_EQ(textOf("typhoonFramePosition"), u"1/12"_s);
    clock.advance(700);
    EXPECT_EQ(state().frameIndex, 1);

    // Moving the slider by hand stops playback, so the chosen frame stays put. The 2100 ms that
    // follow would have been three steps.
    panel().findChild<QSlider*>(u"typhoonFrameSlider"_s)->setValue(5);
    EXPECT_FALSE(state().playing);
    EXPECT_EQ(state().frameIndex, 5);
    clock.advance(2100);
    EXPECT_EQ(state().frameIndex, 5);

    play->click();
    ASSERT_TRUE(state().playing);
    // Choosing another source while playing must stop at once, before the reply. When it arrives,
    // the index goes to the latest frame again and not back to where playback was.
    sheet().onRadarSource(WxRadarSource::rainViewer);
    EXPECT_FALSE(state().playing);
    clock.advance(200);
    ASSERT_TRUE(testing::eventually([&] { return settled(); }));
    EXPECT_EQ(state().frameIndex, 11);
    EXPECT_FALSE(shownTo("typhoonNoteJapanOnly"));
    // Shows that the first choice really was requested, though its result was never used.
    EXPECT_TRUE(scopesAsked().contains(u"weather.zj-radar.1"_s));
}

TEST_F(TyphoonOverlayTest, OneImageFrameHasNoPlaybackAndIsDrawnOverItsOrderedBox) {
    scripts[u"weather.zj-radar.1"_s] = {FakeCatalogFeed::resource(imageFrame(clock.nowMs()))};
    sheet().onKind(WxKind::radar);
    ASSERT_TRUE(testing::eventually([&] { return settled(); }));
    ASSERT_EQ(panel().form(), TyphoonPlaybackPanel::Form::frames);
    EXPECT_FALSE(shownTo("typhoonPlay"));
    EXPECT_FALSE(shownTo("typhoonFrameSlider"));
    EXPECT_FALSE(shownTo("typhoonFramePosition"));
    EXPECT_TRUE(shownTo("typhoonNoteSingle"));
    EXPECT_EQ(textOf("typhoonNoteSingle"), en.noteSingle());
    EXPECT_FALSE(textOf("typhoonFrameLine").contains(en.latestFrame()));
    // The button is hidden, but clicking it from code must still not start playback with a single
    // frame.
    panel().findChild<IconButton*>(u"typhoonPlay"_s)->click();
    EXPECT_FALSE(state().playing);
    // The picture is decoded after the load has settled, so the map is looked at once decoding has
    // ended.
    ASSERT_TRUE(testing::eventually([&] { return !page->weatherLayers().images().isDecoding(); }));
    const MapLayerList& drawn = page->mapScene().layers(MapSlot::WeatherTiles);
    ASSERT_EQ(drawn.size(), 1);
}

TEST_F(TyphoonOverlayTest, APictureThatDoesNotDecodeCostsItsFrameOnlyAndLogsOneLine) {
    json broken = imageFrame(clock.nowMs());
    // Valid base64 whose content is a web page and no picture, so the reply itself reads well and
    // the failure comes at decoding.
    broken["frames"][0]["images"][0]["bytes"] =
        QByteArray("<html>busy</html>").toBase64().toStdString();
    scripts[u"weather.zj-cloud.1"_s] = {FakeCatalogFeed::resource(broken)};
    testing::LogCapture log;
    // The source is set while the overlay is still off, so turning it on loads the Zhejiang cloud
    // picture directly.
    sheet().onSatSource(WxSatSource::zjCloud);
    sheet().onKind(WxKind::satellite);
    ASSERT_TRUE(testing::eventually(
        [&] { return settled() && !page->mapScene().layers(MapSlot::WeatherTiles).isEmpty(); }));
    const auto* drawn = dynamic_cast<const ImageOverlayLayer*>(
        page->mapScene().layers(MapSlot::WeatherTiles).first().get());
    ASSERT_NE(drawn, nullptr);
    // The layer is there but holds no picture. The load still counts as a success, so the panel
    // keeps its frames form and offers no retry.
    EXPECT_TRUE(drawn->images().isEmpty());
    EXPECT_EQ(log.warnings().filter(u"does not decode"_s).size(), 1);
    EXPECT_EQ(panel().form(), TyphoonPlaybackPanel::Form::frames);
    EXPECT_FALSE(state().overlayFailed);
}

TEST_F(TyphoonOverlayTest, AProductChangeKeepsItsFramesDrawnASourceChangeHidesThemLateRepliesDrop) {
    const qint64 now = clock.nowMs();
    const json infrared = tileFrames(u"wx-himawari-infrared-"_s, 3, 10 * kMinuteMs, now);
    const json visible = tileFrames(u"wx-himawari-visible-"_s, 3, 10 * kMinuteMs, now);
    const json enhanced = tileFrames(u"wx-himawari-enhanced-"_s, 3, 10 * kMinuteMs, now);
    // The order fixes the positions used below: 0 to 2 are infrared, 3 to 5 visible and 6 to 8
    // enhanced.
    for (const json& frames : {infrared, visible, enhanced}) {
        for (const json& frame : frames["frames"]) {
            drawnIds.append(QString::fromStdString(frame["tileSource"].get<std::string>()));
        }
    }
    scripts[u"weather.himawari-infrared.18"_s] = {FakeCatalogFeed::resource(infrared)};
    // Enhanced answers after 500 ms and visible after 100 ms, so the request made first is
    // answered last.
    scripts[u"weather.himawari-enhanced.18"_s] = {FakeCatalogFeed::Pause{500},
                                                  FakeCatalogFeed::resource(enhanced)};
    scripts[u"weather.himawari-visible.18"_s] = {FakeCatalogFeed::Pause{100},
                                                 FakeCatalogFeed::resource(visible)};
    scripts[u"weather.zj-cloud.1"_s] = {FakeCatalogFeed::Pause{100},
                                        FakeCatalogFeed::resource(imageFrame(now))};
    sheet().onKind(WxKind::satellite);
    ASSERT_TRUE(testing::eventually([&] { return settled(); }));
    // The next (wrapped) frame joins the latest on the loop's turn after the map is drawn.
    const QStringList infraredShown{drawnIds[0], drawnIds[2]};
    EXPECT_TRUE(testing::eventuallyEquals([&] { return tilesDrawn(); }, infraredShown));

    // Enhanced is asked, then visible: the enhanced reply comes last and is dropped.
    sheet().onProduct(HimawariProduct::enhanced);
    sheet().onProduct(HimawariProduct::visible);
    // Both products share one policy source, so the infrared frames remain drawn while the new
    // ones load and the map doesn't go blank.
    EXPECT_EQ(tilesDrawn(), infraredShown);
    EXPECT_EQ(panel().form(), TyphoonPlaybackPanel::Form::loading);
    clock.advance(100);
    ASSERT_TRUE(testing::eventually([&] { return settled(); }));
    const QStringList visibleShown{drawnIds[3], drawnIds[5]};
    EXPECT_TRUE(testing::eventuallyEquals([&] { return tilesDrawn(); }, visibleShown));
    // Together with the 100 ms above this reaches 500 ms, when the enhanced reply falls due.
    // Events are processed so that a late result would have its chance to show; the visible frames
    // must remain.
    clock.advance(400);
    QCoreApplication::processEvents();
    EXPECT_EQ(tilesDrawn(), visibleShown);

    sheet().onSatSource(WxSatSource::zjCloud);
    // The Himawari frames no longer match the chosen source, so they go at once, before the new
    // reply.
    EXPECT_TRUE(tilesDrawn().isEmpty());
    EXPECT_TRUE(state().overlayLoading);
    clock.advance(100);
    ASSERT_TRUE(testing::eventually([&] { return settled(); }));
    EXPECT_EQ(state().framesSource, u"weather-zj-cloud"_s);

    sheet().onKind(WxKind::none);
    // Switching the overlay off discards the frames and hides the panel, and the overlay's credit
    // goes too, leaving one.
    EXPECT_FALSE(state().frames);
    EXPECT_TRUE(panel().isHidden());
    EXPECT_EQ(page->attributions().size(), 1);
}

TEST_F(TyphoonOverlayTest, AFailedLoadOffersRetryWhichAsksAfresh) {
    // Only the refresh scope has a reply. The ordinary request therefore fails, and a retry that
    // asked the ordinary scope again would fail too.
    scripts[u"weather.rainviewer.24.refresh"_s] = {FakeCatalogFeed::resource(
        tileFrames(u"wx-rainviewer-1700000000-"_s, 2, 10 * kMinuteMs, clock.nowMs()))};
    sheet().onRadarSource(WxRadarSource::rainViewer);
    EXPECT_TRUE(panel().isHidden());  // the overlay is still off
    sheet().onKind(WxKind::radar);
    ASSERT_TRUE(testing::eventually([&] { return settled(); }));
    EXPECT_EQ(panel().form(), TyphoonPlaybackPanel::Form::failure);
    EXPECT_TRUE(state().overlayFailed);
    auto* retry = panel().findChild<QPushButton*>(u"typhoonOverlayRetry"_s);
    EXPECT_EQ(retry->text(), en.retry());
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(testing::eventually([&] { return settled(); }));
    EXPECT_TRUE(scopesAsked().contains(u"weather.rainviewer.24.refresh"_s));
    EXPECT_EQ(panel().form(), TyphoonPlaybackPanel::Form::frames);
}

TEST_F(TyphoonOverlayTest, APausedSourceHidesTheLayersButNotThePanelAndOldFramesCarryTheNote) {
    // The latest frame starts one minute short of the stale limit, so a single minute on the
    // virtual clock brings it exactly there.
    const json old = tileFrames(u"wx-rainviewer-1700000000-"_s, 2, 10 * kMinuteMs, clock.nowMs(),
                                3 * kHourMs - kMinuteMs);
    scripts[u"weather.rainviewer.24"_s] = {FakeCatalogFeed::resource(old)};
    for (const json& frame : old["frames"]) {
        drawnIds.append(QString::fromStdString(frame["tileSource"].get<std::string>()));
    }
    sheet().onRadarSource(WxRadarSource::rainViewer);
    sheet().onKind(WxKind::radar);
    ASSERT_TRUE(testing::eventually([&] { return settled(); }));
    EXPECT_FALSE(shownTo("typhoonNoteStale"));
    // With two frames, the current one and the next one are the whole set, so both ids are drawn.
    EXPECT_TRUE(testing::eventuallyEquals([&] { return tilesDrawn().size(); }, 2));

    // Pausing the source takes away the drawing alone. The loaded frames stay in the state, so the
    // panel keeps its form and remains visible.
    setPolicy({u"typhoonTracks"_s, u"weather-rainviewer"_s});
    EXPECT_TRUE(tilesDrawn().isEmpty());
    EXPECT_EQ(panel().form(), TyphoonPlaybackPanel::Form::frames);
    EXPECT_TRUE(panel().isVisibleTo(page.get()));

    // A minute later the latest frame is three hours old.
    clock.advance(kMinuteMs);
    auto* slider = panel().findChild<QSlider*>(u"typhoonFrameSlider"_s);
    // The slider already stands at 1, and setting the same value again would signal no change.
    // Going to 0 and back makes the panel show the latest frame afresh, with its age measured at
    // the new time.
    slider->setValue(0);
    slider->setValue(1);
    EXPECT_TRUE(shownTo("typhoonNoteStale"));
    EXPECT_EQ(textOf("typhoonNoteStale"), overlay::staleNote(en));
}

}  // namespace
}  // namespace varnek
