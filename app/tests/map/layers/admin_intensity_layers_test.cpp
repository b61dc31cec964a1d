/*
 * Tests the filling of administrative regions with the intensity class forecast for active
 * warnings. The first half calls the pure steps directly: warnings are filtered, the classes of
 * several forecasts are merged to one per region, and polygons are built for a zoom level with
 * simplified rings kept in a cache. The second half runs the whole view on a live scene, with
 * region outlines read from a temporary asset folder and a forecast whose load is held back by a
 * promise. There the order of calls matters: the view is opened first, since releasing the
 * forecast hands over the regions that opening it loaded.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

#include <qcoro/qcorofuture.h>
#include <nlohmann/json.hpp>

#include "live_layers_fixture.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/layers/intensity/admin_intensity_layers.h"
#include "map/layers/intensity/admin_intensity_polygons.h"
#include "map/map_style.h"
#include "map/static_layers.h"
#include "support/eventually.h"
#include "theme/jma_palette.h"

namespace varnek {
namespace {

using testing::LiveLayersFixture;

// A region whose only ring is a square of the given side around the point.
AdminRegion squareRegion(const QString& name, double lat, double lon, double side) {
    const double h = side / 2;
    AdminRegion region;
    region.id = name;
    region.name = name;
    // Four corners without repeating the first; the ring is closed implicitly, unlike in the
    // GeoJSON written further down.
    region.rings = {
        {{lat - h, lon - h}, {lat - h, lon + h}, {lat + h, lon + h}, {lat + h, lon - h}}};
    region.center = {lat, lon};
    return region;
}

AdminIntensityForecast::Summary forecastOf(
    std::initializer_list<std::pair<const char*, const char*>> classes) {
    auto summary = std::make_shared<AdminForecastSummary>();
    for (const auto& [region, classText] : classes) {
        summary->regions.insert(QString::fromUtf8(region), QString::fromUtf8(classText));
    }
    return summary;
}

// The fixture's warnings, for tests without its scene.
struct Warnings : LiveLayersFixture {
    using LiveLayersFixture::warning;
};

TEST(AdminIntensityLayers, ZoomLevelsAndTheirTolerance) {
    struct Case {
        double zoom;
        int level;
    };
    // Zooms round to the nearest whole level and are held between 3 and 10: 7.5 gives 8, 2.4 rises
    // to 3 and 12 falls to 10. NaN compares false with everything, so it needs a defined result
    // too, the lowest level.
    for (const Case& c : {Case{2.4, 3}, Case{3.4, 3}, Case{7.5, 8}, Case{10.4, 10}, Case{12, 10},
                          Case{std::nan(""), 3}}) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(admin_intensity_polygons::zoomLevel(c.zoom), c.level);
    }
    // The tolerance is in degrees and halves with each level: 0.140625 at level 3 divided by 2^7
    // is about 0.0011 at level 10. It is held between 0.001 and 0.2, which the calls with 20 and 1
    // reach.
    EXPECT_DOUBLE_EQ(admin_intensity_polygons::tolerance(3), 0.140625);
    EXPECT_NEAR(admin_intensity_polygons::tolerance(10), 0.0011, 0.00002);
    EXPECT_DOUBLE_EQ(admin_intensity_polygons::tolerance(1), 0.2);
    EXPECT_DOUBLE_EQ(admin_intensity_polygons::tolerance(20), 0.001);
}

TEST(AdminIntensityLayers, OnlyLiveWarningsWithAMagnitudeAndDepthCount) {
    // The variants below each change one field of this event, so a rejected one can only be
    // rejected for that field.
    const EarthquakeEvent live = Warnings::warning("L", 35.6, 139.7, 10, 7.0, 0);
    EarthquakeEvent cancelled = live;
    cancelled.cancelled = true;
    EarthquakeEvent noMagnitude = live;
    noMagnitude.magnitude = 0;
    EarthquakeEvent noDepth = live;
    noDepth.depthKm = std::numeric_limits<double>::quiet_NaN();
    EarthquakeEvent report = live;
    report.isEew = false;
    const QList<EarthquakeEvent> kept =
        admin_intensity_layers::qualifyingWarnings({cancelled, noMagnitude, live, noDepth, report});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.front(), live);

    EarthquakeEvent next = live;
    next.reportNum = 2;
    // The signature joins id and report number, position to four decimals, depth and magnitude. A
    // new report of the same earthquake thus changes it even when the numbers stay equal.
    EXPECT_EQ(admin_intensity_layers::signatureOf({live, next}),
              QStringLiteral("L_1:35.6000:139.7000:10:7.0|L_2:35.6000:139.7000:10:7.0"));
}

TEST(AdminIntensityLayers, MergedRegionsKeepTheirHighestClass) {
    // The weaker "5-" comes after "5+" for the first region, so keeping the last value would fail
    // here. The null entry stands for a warning without a summary and must be skipped.
    const admin_intensity_layers::ClassByRegion merged = admin_intensity_layers::mergeClasses(
        {forecastOf({{"甲", "4"}, {"乙", "2"}}), nullptr, forecastOf({{"甲", "5+"}, {"乙", "1"}}),
         forecastOf({{"甲", "5-"}, {"丙", "0"}})});
    EXPECT_EQ(merged.value(QStringLiteral("甲")), QStringLiteral("5+"));
    EXPECT_EQ(merged.value(QStringLiteral("乙")), QStringLiteral("2"));
    EXPECT_FALSE(merged.contains(QStringLiteral("丙")));  // never above the missing "0"
}

TEST(AdminIntensityLayers, PolygonsStrongestFirstInTheirClassLook) {
    const QList<AdminRegion> regions = {
        squareRegion("weak", 35, 139, 1),     squareRegion("strong", 36, 139, 1),
        squareRegion("level", 37, 139, 1),    squareRegion("odd", 38, 139, 1),
        squareRegion("zero", 39, 139, 1),     squareRegion("unknown", 40, 139, 1),
        squareRegion("sliver", 41, 139, 0.05)};
    // "unknown" has no class and "zero" has class "0"; neither yields a polygon, which leaves four
    // of the seven regions once the sliver is dropped.
    const admin_intensity_layers::ClassByRegion classes{{"weak", "4"},  {"strong", "5+"},
                                                        {"level", "9"}, {"odd", "x"},
                                                        {"zero", "0"},  {"sliver", "7"}};
    admin_intensity_polygons::RingCache cache;
    const QList<MapPolygon> polygons =
        admin_intensity_polygons::polygonsFor(regions, classes, 3, cache);

    struct Expected {
        const char* name;
        QColor fill;
        double width;
        QColor border;
    };
    // Border ink and width follow the class: rank 4 gives 4 * 0.17 + 0.65 = 1.33 and "5+", of rank
    // 6, gives 1.67. Classes without such a tone get the fixed near-black border of 0.5.
    QColor weakInk = jma_palette::jmaToneForCode(u"4")->ink;
    weakInk.setAlphaF(0.62);
    QColor strongInk = jma_palette::jmaToneForCode(u"5+")->ink;
    strongInk.setAlphaF(0.9);
    const QColor nearBlack = QColor::fromRgba(0xFF1F1F1F);
    // The sliver is simplified away at level 3; "x" and "9" rank lowest.
    const std::vector<Expected> expected = {
        {"strong", MapStyle::jmaColors().value("5+"), 6 * 0.17 + 0.65, strongInk},
        {"weak", MapStyle::jmaColors().value("4"), 4 * 0.17 + 0.65, weakInk},
        {"level", MapStyle::intensityColors().value("9"), 0.5, nearBlack},
        {"odd", nearBlack, 0.5, nearBlack}};
    ASSERT_EQ(polygons.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const MapPolygon& polygon = polygons[qsizetype(i)];
        EXPECT_EQ(polygon.hitValue.toString(), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(polygon.color, expected[i].fill);
        EXPECT_DOUBLE_EQ(polygon.borderStrokeWidth, expected[i].width);
        EXPECT_EQ(polygon.borderColor, expected[i].border);
    }
    // The sliver is remembered as empty at level 3 and drawn closer in.
    EXPECT_TRUE(cache[3].value(6).isEmpty());
    // The lookup above also returns an empty value for a missing key, so only this proves that the
    // result was stored. 6 is the sliver's index in the region list, which is what the cache is
    // keyed by within a level.
    EXPECT_TRUE(cache[3].contains(6));
    // At level 10 the tolerance of about 0.0011 degrees is far below the sliver's side of 0.05, so
    // it survives, and its class "7" puts it first.
    EXPECT_EQ(admin_intensity_polygons::polygonsFor(regions, classes, 10, cache).front().hitValue,
              QStringLiteral("sliver"));
}

TEST(AdminIntensityLayers, AtMostNineHundredOfTheHighestClasses) {
    QList<AdminRegion> regions;
    admin_intensity_layers::ClassByRegion classes;
    // "3" is listed twice to make ten entries, so 1000 regions give 100 per entry and dropping the
    // lowest class leaves exactly the limit of 900.
    const QStringList levels = {"1", "2", "3", "4", "5-", "5+", "6-", "6+", "7", "3"};
    for (int i = 0; i < 1000; ++i) {
        const QString name = QString::number(i);
        // A grid of 40 columns and 25 rows, half a degree apart. The side of 0.4 keeps the squares
        // from touching and is much larger than the tolerance at level 8, so none is lost to
        // simplification.
        regions.append(squareRegion(name, 30 + (i / 40) * 0.5, 125 + (i % 40) * 0.5, 0.4));
        classes.insert(name, levels[i % levels.size()]);
    }
    admin_intensity_polygons::RingCache cache;
    const QList<MapPolygon> polygons =
        admin_intensity_polygons::polygonsFor(regions, classes, 8, cache);
    ASSERT_EQ(polygons.size(), 900);
    // The 100 regions of class "1" are the ones left out.
    for (const MapPolygon& polygon : polygons) {
        ASSERT_NE(classes.value(polygon.hitValue.toString()), QStringLiteral("1"));
    }
    EXPECT_EQ(classes.value(polygons.front().hitValue.toString()), QStringLiteral("7"));
    EXPECT_EQ(classes.value(polygons.back().hitValue.toString()), QStringLiteral("2"));
}

// The future is taken by value so that it lives in the coroutine's frame while the coroutine is
// suspended; a reference could dangle by then.
QCoro::Task<AdminForecastSources> awaitSources(QFuture<AdminForecastSources> sources) {
    co_return co_await sources;
}

// Regions around Tokyo Bay in an asset folder, and a forecast over the same
// regions whose load ends when the test says so.
class AdminIntensityViewTest : public LiveLayersFixture {
protected:
    AdminIntensityViewTest() : geodata(writeRegions()) {
        sources.start();
        forecast = std::make_unique<AdminIntensityForecast>(
            [this] { return awaitSources(sources.future()); });
        controller.move({35.6, 139.7}, 8.0);
    }
    // The view goes first because it holds on to the forecast and the regions. The load is then
    // released, in case the test never did so, and awaited, so that it does not end after the
    // promise and the forecast are destroyed.
    ~AdminIntensityViewTest() override {
        view.reset();
        releaseForecast();
        EXPECT_TRUE(testing::eventually([this] { return forecast->ensureReady().isFinished(); }));
    }

    // Writes 16 squares of half a degree, from 34.6 to 36.6 north and 138.7 to 140.7 east, named
    // by row and column. GeoJSON puts longitude before latitude and repeats the first corner to
    // close the ring.
    QString writeRegions() {
        using nlohmann::json;
        json features = json::array();
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                const double south = 34.6 + row * 0.5;
                const double west = 138.7 + column * 0.5;
                features.push_back(
                    {{"type", "Feature"},
                     {"properties",
                      {{"name", QStringLiteral("区%1%2").arg(row).arg(column).toStdString()}}},
                     {"geometry",
                      {{"type", "Polygon"},
                       {"coordinates",
                        {{{west, south},
                          {west + 0.5, south},
                          {west + 0.5, south + 0.5},
                          {west, south + 0.5},
                          {west, south}}}}}}});
            }
        }
        QDir(assets.path()).mkpath(QStringLiteral("Resource"));
        QFile file(assets.filePath(QStringLiteral("Resource/eew_admin_regions.geojson")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(
            json{{"type", "FeatureCollection"}, {"features", features}}.dump()));
        return assets.path();
    }
    // Returns once the regions are loaded. A failed assertion here leaves only this helper, not
    // the test that called it.
    void openView() {
        view = std::make_unique<AdminIntensityLayers>(context(), *forecast, geodata);
        ASSERT_TRUE(testing::eventually([this] { return !geodata.adminRegions().isEmpty(); }));
    }
    // Ends the held load with the regions of the asset folder, so the view must have loaded them
    // before. Both a test and the destructor call it; the flag makes the second call do nothing.
    void releaseForecast() {
        if (!released) {
            released = true;
            sources.addResult(AdminForecastSources{geodata.adminRegions(), {}});
            sources.finish();
        }
    }
    std::shared_ptr<MapLayer> drawn() const {
        const MapLayerList layers = scene.layers(MapSlot::AdminIntensity);
        return layers.isEmpty() ? nullptr : layers.front();
    }

    // Must stay declared before the geodata, whose initializer writes into this folder: members
    // are initialized in the order of declaration.
    QTemporaryDir assets;
    StaticLayers geodata;
    QPromise<AdminForecastSources> sources;
    bool released = false;
    std::unique_ptr<AdminIntensityForecast> forecast;
    std::unique_ptr<AdminIntensityLayers> view;
};

TEST_F(AdminIntensityViewTest, DrawsOnceTheForecastIsReadyWithoutANewWarning) {
    openView();
    setActive({warning("A", 35.6, 139.7, 10, 7.0, testing::kInstantMs - 10'000)});
    endFrame();
    // The frame has passed with an active warning, but without a forecast there is nothing to draw
    // and the view must not claim to be ready.
    EXPECT_EQ(drawn(), nullptr);
    EXPECT_FALSE(view->isReady());

    releaseForecast();
    ASSERT_TRUE(testing::eventually([this] { return drawn() != nullptr; }));
    EXPECT_TRUE(view->isReady());

    // The region holding the epicentre shows the fill of its class.
    const QString centre = QStringLiteral("区22");
    const QString classText =
        forecast->summaryFor(warning("A", 35.6, 139.7, 10, 7.0, 0))->regions.values.value(centre);
    ASSERT_FALSE(classText.isEmpty());
    const QImage image = render();
    const QColor pixel = pixelAt(image, controller.camera().latLngToScreen({35.85, 139.95}));
    EXPECT_EQ(pixel.rgb(), admin_intensity_polygons::fillFor(classText).rgb());
}

TEST_F(AdminIntensityViewTest, TheBuiltLayerServesItsZoomLevelAndGoesAfterTheLastWarning) {
    openView();
    releaseForecast();
    setActive({warning("A", 35.6, 139.7, 10, 7.0, testing::kInstantMs - 10'000)});
    ASSERT_TRUE(testing::eventually([this] { return drawn() != nullptr; }));
    const std::shared_ptr<MapLayer> first = drawn();

    // 8.3 still rounds to level 8, so the very same layer object must remain; 9.0 asks for another
    // level and the layer is replaced once its polygons are built.
    controller.move({35.5, 139.6}, 8.3);
    EXPECT_EQ(drawn(), first);
    controller.move({35.5, 139.6}, 9.0);
    EXPECT_FALSE(view->isReady());  // the level's polygons are on the way
    EXPECT_TRUE(testing::eventually([&] { return drawn() != first; }));
    EXPECT_TRUE(view->isReady());

    // A cancelled warning is no warning: the map empties after the frame.
    EarthquakeEvent cancelled = warning("A", 35.6, 139.7, 10, 7.0, testing::kInstantMs - 10'000, 2);
    cancelled.cancelled = true;
    setActive({cancelled});
    // The old layer stays until the frame ends, so setting the events alone must not clear it yet.
    EXPECT_NE(drawn(), nullptr);
    endFrame();
    EXPECT_EQ(drawn(), nullptr);
}

// The forecast outlives the map: its late call must reach nothing of a view
// that is gone (the sanitizers watch).
TEST_F(AdminIntensityViewTest, AViewGoneBeforeTheForecastIsReadyIsNotCalled) {
    openView();
    setActive({warning("A", 35.6, 139.7, 10, 7.0, testing::kInstantMs - 10'000)});
    view.reset();
    bool calledBack = false;
    // The test's own callback marks the moment the forecast became ready; without it the empty
    // slot below could be checked before any late call had a chance to run.
    forecast->onReady([&calledBack] { calledBack = true; });
    releaseForecast();
    ASSERT_TRUE(testing::eventually([&calledBack] { return calledBack; }));
    endFrame();
    EXPECT_EQ(drawn(), nullptr);
}

}  // namespace
}  // namespace varnek
