#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>

#include <sys/stat.h>

#include "async/worker_pool.h"
#include "config/settings.h"
#include "map/cached_look.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/kit/layers/polyline_layer.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/frame_interval.h"
#include "map/kit/widget/map_controller.h"
#include "map/kit/widget/map_widget.h"
#include "map/layers/cities/city_catalog_provider.h"
#include "map/map_auto_view.h"
#include "map/map_view.h"
#include "map/map_view_controls.h"
#include "map/static_base_layers.h"
#include "map/static_layers.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/earthquake_provider.h"
#include "state/view_providers.h"
#include "support/eventually.h"
#include "support/fakes/busy_worker_pool.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"
#include "ui/gate/cloud_feature_gate.h"

namespace varnek {
namespace {

using nlohmann::json;

// Land around Japan and one named fault line across it, as the shipped files hold them. The
// land file is a pipe: the view's load waits on it until the test lets the land through, so
// what the view shows before its geodata arrives never depends on how fast a worker runs.
class SmallGeodata {
public:
    SmallGeodata() {
        QDir(m_dir.path()).mkpath(QStringLiteral("Resource"));
        EXPECT_EQ(::mkfifo(QFile::encodeName(filePath("SEKAI.geo.json")).constData(), 0600), 0);
        write("cn.fault.modified.geo.json",
              {{"type", "FeatureCollection"},
               {"features",
                {{{"type", "Feature"},
                  {"properties", {{"name", "糸魚川-静岡構造線"}}},
                  {"geometry",
                   {{"type", "LineString"}, {"coordinates", {{137.0, 34.0}, {138.0, 37.5}}}}}}}}});
    }
    QString path() const { return m_dir.path(); }

    // Blocks until the load opens the land file, so a load must have been started.
    void releaseLand() {
        if (m_released) {
            return;
        }
        m_released = true;
        const json land = {
            {"type", "FeatureCollection"},
            {"features",
             {{{"type", "Feature"},
               {"properties", {{"name", "Japan"}}},
               {"geometry",
                {{"type", "Polygon"},
                 {"coordinates", {{{130, 30}, {145, 30}, {145, 45}, {130, 45}, {130, 30}}}}}}}}}};
        write("SEKAI.geo.json", land);
    }

private:
    QString filePath(const char* name) const {
        return QDir(m_dir.path()).filePath(QStringLiteral("Resource/") + QLatin1String(name));
    }
    void write(const char* name, const json& value) const {
        QFile file(filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(value.dump()));
    }
    QTemporaryDir m_dir;
    bool m_released = false;
};

// Counts the events of one type a watched object receives.
class EventCounter final : public QObject {
public:
    EventCounter(QEvent::Type type, int& count) : m_type(type), m_count(count) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        m_count += event->type() == m_type ? 1 : 0;
        return false;
    }

private:
    QEvent::Type m_type;
    int& m_count;
};

Station knet(const QString& id, double lat, double lon) {
    return Station{.id = id, .name = id, .lat = lat, .lon = lon, .kind = QStringLiteral("knet")};
}

class MapViewTest : public ::testing::Test {
protected:
    MapViewTest() : geodata(assets.path()) {
        testing::useClock(scope, clock);
        scope.overrideWith(cloudAccountProvider, [this](ProviderScope&) {
            auto made = std::make_unique<testing::FakeAccount>();
            account = made.get();
            return made;
        });
        scope.read(cloudAccountProvider);
        // Only the small geodata decides when the view has settled.
        scope.overrideWith(cityCatalogProvider, [](ProviderScope&) {
            return std::make_unique<CityCatalogNotifier>(
                std::make_shared<const AsyncValue<CityCatalog>>(
                    AsyncValue<CityCatalog>{.value = CityCatalog()}));
        });
    }
    // A load still running when its holder goes would answer into nothing.
    ~MapViewTest() override {
        view.reset();
        loadGeodata();
    }

    MapView& open(MapViewOptions options = {}) {
        options.staticLayers = &geodata;
        view = std::make_unique<MapView>(scope, std::move(options));
        view->resize(800, 600);
        view->show();
        return *view;
    }
    void loadGeodata() {
        geodata.ensureLoaded();
        assets.releaseLand();
        ASSERT_TRUE(testing::eventually([this] { return geodata.loaded(); }));
    }
    MapController& controller() { return view->controller(); }
    MapWidget& map() { return view->mapWidget(); }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, map().mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&map(), &event);
    }
    void tap(QPointF at) {
        clock.advance(400);  // never the second tap of a double tap
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
        QCoreApplication::processEvents();
    }
    QPointF screenOf(LatLng point) { return controller().camera().latLngToScreen(point); }
    Viewport viewport() { return *scope.read(viewportProvider).state(); }
    void setStations(const QList<Station>& stations) {
        scope.read(earthquakeProvider).setStations(stations);
    }
    void updateSettings(const std::function<void(Settings&)>& change) {
        scope.read(settingsProvider).update([&change](const Settings& current) {
            Settings next = current;
            change(next);
            return next;
        });
    }

    testing::VirtualClock clock;
    ProviderScope scope;
    testing::FakeAccount* account = nullptr;
    SmallGeodata assets;
    StaticLayers geodata;
    std::unique_ptr<MapView> view;
};

TEST(StaticBaseLayersBucket, RoundsHalvesAwayFromZeroWithinThreeToTen) {
    const std::pair<double, int> cases[] = {{10.5, 10}, {11.0, 10}, {3.4, 3}, {2.0, 3},
                                            {3.5, 4},   {6.49, 6},  {6.5, 7}, {-1.0, 3}};
    for (const auto& [zoom, bucket] : cases) {
        SCOPED_TRACE(zoom);
        EXPECT_EQ(StaticBaseLayers::bucketFor(zoom), bucket);
    }
}

TEST_F(MapViewTest, BaseLayerWaitsForTheGeodataAndIsReusedWithinABucket) {
    open();
    const MapLayerList& base = view->scene().layers(MapSlot::StaticBase);
    EXPECT_TRUE(base.isEmpty());
    EXPECT_FALSE(view->isSettled());
    loadGeodata();
    ASSERT_TRUE(testing::eventually([this] { return view->isSettled(); }));
    ASSERT_EQ(base.size(), 2);  // land, then the fault line
    EXPECT_NE(dynamic_cast<PolygonLayer*>(base[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<PolylineLayer*>(base[1].get()), nullptr);
    EXPECT_EQ(base[0]->caching(), MapLayerCaching::Cached);
    EXPECT_EQ(base[1]->caching(), MapLayerCaching::Cached);

    const auto land = base[0];
    controller().move({36.0, 139.0}, 6.4);  // same bucket: the same layers
    EXPECT_EQ(base[0], land);
    EXPECT_TRUE(view->isSettled());
    {
        // Bucket 7's layers are built on the worker; bucket 6's are drawn meanwhile.
        testing::BusyWorkerPool busyWorker(view->scene().layerBuilds());
        controller().move({36.0, 139.0}, 6.6);
        EXPECT_EQ(base[0], land);
        EXPECT_FALSE(view->isSettled());
    }
    ASSERT_TRUE(testing::eventually([this] { return view->isSettled(); }));
    EXPECT_NE(base[0], land);

    updateSettings([](Settings& s) { s.showFault = false; });
    EXPECT_TRUE(testing::eventuallyEquals([&base] { return base.size(); }, 1));
    updateSettings([](Settings& s) { s.showFault = true; });
    EXPECT_TRUE(testing::eventuallyEquals([&base] { return base.size(); }, 2));
}

// What the start-up's work left free in the heap goes back to the system once the map shows
// its first layers whole: not while its frames show no layers yet, on a worker, and only once.
TEST_F(MapViewTest, GivesTheHeapBackOnceOnAWorkerWhenItsFirstLayersShowWhole) {
    QThread* const uiThread = QThread::currentThread();
    std::atomic<bool> landReleased = false;
    std::atomic<int> givenBack = 0;
    std::atomic<int> givenBackBeforeLand = 0;
    std::atomic<bool> onUiThread = false;
    open({.giveBackHeap = [&] {
        ++givenBack;
        givenBackBeforeLand += landReleased ? 0 : 1;
        onUiThread = onUiThread || QThread::currentThread() == uiThread;
    }});
    QSignalSpy frames(&map(), &MapWidget::framePainted);
    ASSERT_TRUE(testing::eventually([&frames] { return !frames.isEmpty(); }));
    ASSERT_TRUE(isWhole(map().lastFrame()));  // whole, but without the layers still loading

    landReleased = true;
    loadGeodata();
    ASSERT_TRUE(testing::eventuallyEquals([&givenBack] { return givenBack.load(); }, 1));
    EXPECT_EQ(givenBackBeforeLand, 0);
    EXPECT_FALSE(onUiThread);

    controller().move({36.0, 139.0}, 7.6);  // new layers, new tiles, whole frames again
    clock.advance(1000);                    // the zoom has held: its tiles are asked for
    ASSERT_TRUE(testing::eventually([this] {
        return view->isSettled() && isWhole(map().lastFrame()) && map().lastFrame().exactTiles > 0;
    }));
    worker::pool().waitForDone();
    EXPECT_EQ(givenBack, 1);
}

TEST_F(MapViewTest, FaultTapShowsItsNameAboveThePointAndTheNextTapClosesIt) {
    open();
    loadGeodata();
    ASSERT_TRUE(testing::eventually([this] { return view->isSettled(); }));
    const QPointF onFault = screenOf({35.75, 137.5});
    tap(onFault + QPointF(0, 4));
    const MapPopup* popup = view->openPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->text(), QStringLiteral("糸魚川-静岡構造線"));
    EXPECT_EQ(popup->pos(), map_view::popupPosition(onFault + QPointF(0, 4), 800).toPoint());
    tap({700, 500});
    EXPECT_EQ(view->openPopup(), nullptr);
}

TEST(MapViewPopup, StaysInsideTheViewAndGoesBelowThePointNearTheTop) {
    struct Case {
        QPointF hit;
        QPointF topLeft;
    };
    const Case cases[] = {
        {{400, 300}, {290, 204}},  // centred above
        {{50, 300}, {8, 204}},     // kept off the left edge
        {{790, 40}, {572, 56}},    // top-right corner: inside the right edge, below the point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hit.x());
        EXPECT_EQ(map_view::popupPosition(c.hit, 800), c.topLeft);
    }
}

TEST(MapViewLocalPoint, ParsesTrimmedDecimalsWithinTheGlobe) {
    struct Case {
        const char* lat;
        const char* lon;
        std::optional<LatLng> point;
    };
    const Case cases[] = {
        {"  35.68 ", "139.77", LatLng{35.68, 139.77}},
        {"90.5", "139.77", std::nullopt},
        {"-90", "180", LatLng{-90, 180}},
        {"35", "-180.01", std::nullopt},
        {"", "139", std::nullopt},
        {"35,6", "139", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lat);
        Settings settings;
        settings.localLat = QString::fromUtf8(c.lat);
        settings.localLon = QString::fromUtf8(c.lon);
        EXPECT_EQ(map_view::parseLocalPoint(settings), c.point);
    }
}

TEST_F(MapViewTest, HomeMarkerFollowsTheSettings) {
    open();
    EXPECT_TRUE(view->scene().layers(MapSlot::LocalMarker).isEmpty());
    updateSettings([](Settings& s) {
        s.localLat = QStringLiteral(" 35.68 ");
        s.localLon = QStringLiteral("139.77");
    });
    EXPECT_EQ(view->scene().layers(MapSlot::LocalMarker).size(), 1);
    updateSettings([](Settings& s) { s.localLat = QStringLiteral("90.5"); });
    EXPECT_TRUE(view->scene().layers(MapSlot::LocalMarker).isEmpty());
}

TEST_F(MapViewTest, CameraAndViewportRequestFollowEachOtherPastTheirThresholds) {
    // Before the first layout a request is not applied.
    view = std::make_unique<MapView>(scope, MapViewOptions{.staticLayers = &geodata});
    scope.read(viewportProvider).setState(Viewport{100.0, 20.0, 4.0});
    EXPECT_DOUBLE_EQ(controller().camera().center().longitude, 138.491635);
    view->resize(800, 600);
    view->show();
    // The first layout's camera is the request now.
    EXPECT_NEAR(viewport().centerLon, 138.491635, 1e-9);
    EXPECT_DOUBLE_EQ(viewport().zoom, 6.0);

    const Viewport before = viewport();
    controller().move({38.6329231 + 0.0004, 138.491635}, 6.01);
    EXPECT_EQ(viewport(), before);
    controller().move({38.6329231 + 0.0005, 138.491635}, 6.01);
    EXPECT_NEAR(viewport().centerLat, 38.6334231, 1e-9);

    scope.read(viewportProvider).setState(Viewport{140.0, 35.0, 14.0});
    EXPECT_DOUBLE_EQ(controller().camera().zoom(), 11.0);
    EXPECT_DOUBLE_EQ(controller().camera().center().latitude, 35.0);
}

// Two views share the camera request, as the setup wizard's map does with the home screen's
// under it, and both fit the same event's bounds: the larger view to bucket 7, the smaller
// to bucket 6. Were each to fly on after the other moved the shared camera, every frame
// would pull both across the bucket edge and rebuild their land.
TEST_F(MapViewTest, ViewsSharingTheCameraFollowOneFlightAndBuildLandOncePerBucket) {
    open();
    MapView small(scope, MapViewOptions{.staticLayers = &geodata});
    small.resize(400, 300);
    small.show();
    loadGeodata();
    const auto settled = [&] { return view->isSettled() && small.isSettled(); };
    ASSERT_TRUE(testing::eventually(settled));
    ASSERT_EQ(StaticBaseLayers::bucketFor(controller().camera().zoom()), 6);

    QList<MapView*> views{view.get(), &small};
    QList<int> landBuilt(views.size(), 0);
    QObject counting;  // goes before landBuilt; the views, which clear their layers, after it
    for (qsizetype i = 0; i < views.size(); ++i) {
        MapScene& scene = views[i]->scene();
        QObject::connect(
            &scene, &MapScene::layersChanged, &counting,
            [&landBuilt, i, &scene, land = scene.layers(MapSlot::StaticBase).value(0)]() mutable {
                const auto now = scene.layers(MapSlot::StaticBase).value(0);
                if (now != land) {
                    land = now;
                    ++landBuilt[i];
                }
            });
    }
    const LatLngBounds box{33.0, 130.0, 36.0, 137.2};
    for (MapView* each : views) {
        ASSERT_TRUE(each->autoView().fitBounds(box, QStringLiteral("quake"), {}));
    }
    for (qint64 ms = 0; ms <= MapAutoView::kAnimationMs + kMapFrameMs; ms += kMapFrameMs) {
        clock.advance(kMapFrameMs);
        ASSERT_TRUE(testing::eventually(settled));
    }
    // The follower keeps up to within the request's own thresholds.
    const MapCamera& followed = small.controller().camera();
    EXPECT_NEAR(followed.zoom(), controller().camera().zoom(), 0.02);
    EXPECT_NEAR(followed.center().latitude, controller().camera().center().latitude, 0.0005);
    EXPECT_NEAR(followed.center().longitude, controller().camera().center().longitude, 0.0005);
    // Either flight may lead; the bucket changes once at most, in both views alike.
    EXPECT_LE(landBuilt[0], 1);
    EXPECT_EQ(landBuilt[1], landBuilt[0]);
}

// A map off screen, hidden or in a minimised window, paints nothing, follows no camera request
// and builds no layers. Shown again, it is at once where the shared camera is, with the
// stations of now, and its land follows for the new zoom.
TEST_F(MapViewTest, AMapOffScreenDoesNoWorkAndCatchesUpWhenShown) {
    const auto shaking = [](const QString& id, double shindo) {
        Station station = knet(id, 38.6 + shindo / 100.0, 138.5);  // in view at any zoom here
        station.shindo = shindo;
        return station;
    };
    struct Case {
        const char* name;
        std::function<void(MapView&)> leave;
        std::function<void(MapView&)> back;
        double zoom;
        QList<Station> stations;
    };
    const Case cases[] = {
        {"hidden",
         [](MapView& map) { map.hide(); },
         [](MapView& map) { map.show(); },
         7.6,
         {shaking(QStringLiteral("N.ONE"), 3.0)}},
        {"minimised",
         [](MapView& map) { map.setWindowState(Qt::WindowMinimized); },
         [](MapView& map) { map.setWindowState(Qt::WindowNoState); },
         6.0,
         {shaking(QStringLiteral("N.ONE"), 3.0), shaking(QStringLiteral("N.TWO"), 1.0)}},
    };
    open();
    loadGeodata();
    setStations({shaking(QStringLiteral("N.ONE"), 2.0)});
    const MapLayerList& base = view->scene().layers(MapSlot::StaticBase);
    const MapLayerList& stations = view->scene().layers(MapSlot::Stations);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(testing::eventually(
            [this] { return view->isSettled() && isWhole(map().lastFrame()); }));
        const MapCamera before = controller().camera();
        const auto land = base.value(0);
        const MapLayerList stationsBefore = stations;
        each.leave(*view);
        QSignalSpy frames(&map(), &MapWidget::framePainted);
        QSignalSpy published(&view->scene(), &MapScene::layersChanged);
        // As a tile a worker finishes only now does: a minimised window's backing store is still
        // painted when asked to.
        Q_EMIT view->scene().repaintRequested();
        scope.read(viewportProvider).setState(viewport().copyWith({.zoom = each.zoom}));
        setStations(each.stations);
        clock.advance(1000);
        // Whatever the map would have started has finished and been handed back by now.
        worker::pool().waitForDone();
        view->scene().layerBuilds().waitForDone();
        QCoreApplication::processEvents();
        EXPECT_TRUE(frames.isEmpty());
        EXPECT_TRUE(published.isEmpty());
        EXPECT_EQ(controller().camera().zoom(), before.zoom());
        EXPECT_FALSE(map().isFrameClockRunning());

        each.back(*view);
        EXPECT_DOUBLE_EQ(controller().camera().zoom(), each.zoom);
        ASSERT_FALSE(stations.isEmpty()) << "built before the first frame";
        EXPECT_NE(stations.front(), stationsBefore.value(0));
        clock.advance(1000);  // the zoom has held: its tiles are asked for
        ASSERT_TRUE(testing::eventually([&] {
            return view->isSettled() && !frames.isEmpty() && isWhole(map().lastFrame()) &&
                   map().lastFrame().exactTiles > 0;
        }));
        EXPECT_NE(base.value(0), land) << "the land of the new zoom's bucket";
    }
}

TEST_F(MapViewTest, CameraPastTheAntimeridianComesBackAfterThePointerIsReleased) {
    open();
    controller().move({35.0, 175.0}, 5.0);
    mouse(QEvent::MouseButtonPress, {400, 300}, Qt::LeftButton);
    controller().moveByGesture({35.0, 190.0}, 5.0);
    EXPECT_NEAR(viewport().centerLon, -170.0, 1e-9);  // the request is normalised at once
    clock.advance(1000);                              // held down: the timer keeps starting again
    EXPECT_DOUBLE_EQ(controller().camera().center().longitude, 190.0);
    mouse(QEvent::MouseButtonRelease, {400, 300}, Qt::NoButton);
    clock.advance(MapView::kWrapCenterDelayMs - 1);
    EXPECT_DOUBLE_EQ(controller().camera().center().longitude, 190.0);
    clock.advance(1);
    EXPECT_NEAR(controller().camera().center().longitude, -170.0, 1e-9);
}

TEST_F(MapViewTest, PickModeReportsTheTappedPointInTheCentralWorld) {
    std::vector<LatLng> picks;
    int cancels = 0;
    open({.pickMode = true,
          .onPick = [&picks](LatLng point) { picks.push_back(point); },
          .onCancelPick = [&cancels] { ++cancels; }});
    setStations({knet(QStringLiteral("AAA"), 35.0, -160.0)});
    controller().move({35.0, 190.0}, 5.0);
    tap(screenOf({35.0, 200.0}));
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_NEAR(picks[0].longitude, -160.0, 1e-6);
    EXPECT_NEAR(picks[0].latitude, 35.0, 1e-6);
    EXPECT_TRUE(account->waveformRequests.isEmpty());  // nothing else happens
    EXPECT_EQ(map().cursor().shape(), Qt::CrossCursor);

    auto* banner = view->findChild<PickLocationBanner*>();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->y(), 56);
    banner->cancelButton()->click();
    EXPECT_EQ(cancels, 1);
    view->setPickMode(false);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(map().cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MapViewTest, StationTapFindsTheNearestWithin28PxInEveryWorldCopy) {
    open();
    account->signIn(QStringLiteral("user"));
    controller().move({35.0, 179.0}, 5.0);
    // Equal distances: the later station wins.
    setStations(
        {knet(QStringLiteral("FIRST"), 35.0, 170.0), knet(QStringLiteral("LATER"), 35.0, 170.0)});
    tap(screenOf({35.0, 170.0}));
    ASSERT_EQ(account->waveformRequests.size(), 1);
    EXPECT_EQ(account->waveformRequests.last().station.id, QStringLiteral("LATER"));

    // A station drawn only in the copy east of the antimeridian.
    setStations({knet(QStringLiteral("EAST"), 35.0, -178.0)});
    tap(screenOf({35.0, 182.0}));
    ASSERT_EQ(account->waveformRequests.size(), 2);
    EXPECT_EQ(account->waveformRequests.last().station.id, QStringLiteral("EAST"));

    // Exactly 28 px away still counts; 29 px does not.
    setStations({knet(QStringLiteral("EDGE"), 35.0, 175.0)});
    tap(screenOf({35.0, 175.0}) + QPointF(28, 0));
    EXPECT_EQ(account->waveformRequests.size(), 3);
    tap(screenOf({35.0, 175.0}) + QPointF(29, 0));
    EXPECT_EQ(account->waveformRequests.size(), 3);
}

TEST_F(MapViewTest, WaveformOpensOnlyForSignedInUsersAndFallsBackToTheDialog) {
    open();
    const QPointF at = screenOf({38.0, 140.0});
    setStations({knet(QStringLiteral("MYG001"), 38.0, 140.0)});
    tap(at);  // signed out
    EXPECT_TRUE(account->waveformRequests.isEmpty());

    account->signIn(QStringLiteral("user"));
    scope.read(cloudProvider).setState(CloudState{.policy = {.disabledFeatures = {"waveform"}}});
    tap(at);  // paused
    EXPECT_TRUE(account->waveformRequests.isEmpty());

    setStations({Station{
        .id = QStringLiteral("  "), .lat = 38.0, .lon = 140.0, .kind = QStringLiteral("knet")}});
    scope.read(cloudProvider).setState(CloudState{});
    tap(at);  // no waveform for a station without a code
    EXPECT_TRUE(account->waveformRequests.isEmpty());

    setStations({knet(QStringLiteral("MYG001"), 38.0, 140.0)});
    tap(at);  // the second process started
    EXPECT_EQ(account->waveformRequests.size(), 1);
    EXPECT_EQ(view->waveformDialog(), nullptr);

    account->launchAnswer = false;
    tap(at);
    ASSERT_NE(view->waveformDialog(), nullptr);
    EXPECT_TRUE(view->waveformDialog()->isModal());
    auto* gate = view->waveformDialog()->findChild<CloudFeatureGate*>();
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->allowed());
    // Pausing the feature while it is open turns it into the paused page.
    scope.read(cloudProvider).setState(CloudState{.policy = {.disabledFeatures = {"waveform"}}});
    EXPECT_FALSE(gate->allowed());
    view->waveformDialog()->reject();
}

// The in-app dialog, when no window of its own was started and when the one started ended at
// once with a failure: its view reads the station from the signed-in account's feed.
TEST_F(MapViewTest, TheDialogShowsTheStationWhenItsOwnWindowCannotStartOrEndsAtOnce) {
    QTemporaryDir records;
    qputenv("VARNEK_TEST_CHILD_RECORD_DIR", records.path().toLocal8Bit());
    qputenv("VARNEK_TEST_CHILD_EXIT_CODE", "3");
    account->scriptFeed = [this](testing::FakeCatalogFeed& feed) {
        feed.script(QStringLiteral("waveform.knet.MYG001"),
                    {FeedResource{json{{"at", clock.nowMs() - 1'000},
                                       {"values", {std::log10(123.4), -1, -1, -1, -1, -1, -1}}},
                                  clock.nowMs() + 60'000}});
    };
    open();
    account->signIn(QStringLiteral("user"));
    setStations({knet(QStringLiteral("MYG001"), 38.0, 140.0)});
    const QPointF at = screenOf({38.0, 140.0});
    auto shownPga = [this]() -> QString {
        QDialog* dialog = view->waveformDialog();
        auto* badge = dialog ? dialog->findChild<QLabel*>(QStringLiteral("pgaBadge")) : nullptr;
        return badge ? badge->text() : QString();
    };
    for (const bool launchChild : {false, true}) {
        SCOPED_TRACE(launchChild ? "the child ended with 3" : "no child started");
        account->launchAnswer = false;
        account->launchChild = launchChild;
        const int feedsBefore = account->feedsMade;
        const int disposedBefore = account->feedsDisposed;
        tap(at);
        EXPECT_TRUE(testing::eventuallyEquals(shownPga, QStringLiteral("123 gal")));
        EXPECT_EQ(account->feedsMade, feedsBefore + 1);
        view->waveformDialog()->reject();
        ASSERT_TRUE(testing::eventually([this] { return view->waveformDialog() == nullptr; }));
        EXPECT_EQ(account->feedsDisposed, disposedBefore + 1) << "the view gave its feed back";
    }
    qunsetenv("VARNEK_TEST_CHILD_EXIT_CODE");
    qunsetenv("VARNEK_TEST_CHILD_RECORD_DIR");
}

TEST_F(MapViewTest, BackToEpicenterFitsActiveWarningsElseTheFirstEventElseNothing) {
    open();
    const MapCamera start = controller().camera();
    view->backToEpicenter();  // nothing at all
    EXPECT_EQ(controller().camera().center(), start.center());

    EarthquakeEvent listed;
    listed.id = QStringLiteral("L");
    listed.latitude = 33.0;
    listed.longitude = 132.0;
    EarthquakeEvent cancelled;
    cancelled.id = QStringLiteral("C");
    cancelled.isEew = true;
    cancelled.cancelled = true;
    cancelled.latitude = 40.0;
    cancelled.longitude = 142.0;
    cancelled.magnitude = 6.0;
    cancelled.depthKm = 10.0;
    cancelled.originTime = QStringLiteral("2023-11-14T22:13:10.000Z");
    scope.read(earthquakeProvider).update({listed}, {cancelled});
    view->backToEpicenter();
    EXPECT_EQ(controller().camera().center(), (LatLng{33.0, 132.0}));
    EXPECT_DOUBLE_EQ(controller().camera().zoom(), 5.0);

    EarthquakeEvent active = cancelled;
    active.cancelled = false;
    // The automatic view has just fitted this key; the button lets it fit it again.
    const LatLngBounds box{30.0, 130.0, 35.0, 135.0};
    ASSERT_TRUE(view->autoView().fitBounds(box, QStringLiteral("k"), {}));
    clock.advance(1000);
    scope.read(earthquakeProvider).update({listed}, {active});
    view->backToEpicenter();
    const LatLng centre = controller().camera().center();
    EXPECT_NEAR(centre.latitude, 40.0, 1.0);
    EXPECT_NEAR(centre.longitude, 142.0, 1.0);
    EXPECT_GT(controller().camera().zoom(), 5.0);
    EXPECT_TRUE(view->autoView().fitBounds(box, QStringLiteral("k"), {}));
}

TEST_F(MapViewTest, ZoomButtonsStepWithinTheMapsRange) {
    open();
    auto buttons = view->findChild<MapZoomControl*>()->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("放大"));
    EXPECT_EQ(buttons[0]->accessibleName(), QStringLiteral("放大"));
    EXPECT_EQ(buttons[1]->toolTip(), QStringLiteral("缩小"));
    auto* back = view->findChild<MapIconButton*>();
    EXPECT_EQ(back->accessibleName(), QStringLiteral("回到震中"));
    EXPECT_EQ(back->geometry().bottomLeft(), QPoint(16, 600 - 16 - 1));

    controller().move({35.0, 139.0}, 10.6);
    buttons[0]->click();
    EXPECT_DOUBLE_EQ(controller().camera().zoom(), 11.0);
    controller().move({35.0, 139.0}, 3.4);
    buttons[1]->click();
    EXPECT_DOUBLE_EQ(controller().camera().zoom(), 3.0);
}

// Every map frame makes the window paint the translucent controls over it
// again; they copy the looks they rasterised once instead of drawing them.
TEST_F(MapViewTest, MapFramesRepaintTheControlsFromTheirRasters) {
    open();
    int controlPaints = 0;
    EventCounter counter(QEvent::Paint, controlPaints);
    view->findChild<MapZoomControl*>()->installEventFilter(&counter);
    const auto mapFrame = [this](double zoom) {
        controller().move({35.0, 139.0}, zoom);
        QCoreApplication::processEvents();
    };
    mapFrame(5.0);
    ASSERT_GT(controlPaints, 0);
    const int paintsBefore = controlPaints;
    const int rendersBefore = CachedLook::rendersSoFar();
    for (const double zoom : {5.5, 6.0, 6.5}) {
        mapFrame(zoom);
    }
    EXPECT_GE(controlPaints - paintsBefore, 3);
    EXPECT_EQ(CachedLook::rendersSoFar(), rendersBefore);

    // A pressed button has a look of its own, made once.
    auto* back = view->findChild<MapIconButton*>();
    back->setDown(true);
    mapFrame(6.0);
    mapFrame(6.5);
    EXPECT_EQ(CachedLook::rendersSoFar(), rendersBefore + 1);
}

}  // namespace
}  // namespace varnek
