/*
 * Checks the city labels from choice to pixels: which cities get a label for a camera, how
 * overlaps are resolved, how label images are made and cached, and how the map layer follows the
 * camera. The first tests call the placement, grid, image and painter code directly with small
 * catalogues. The CityLayersView tests feed a catalogue through a provider and wait for placements
 * made on a worker. In between, the labels already shown move with the map, and several tests
 * compare the result pixel by pixel with a fresh drawing.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "config/asset_paths.h"
#include "live_layers_fixture.h"
#include "map/kit/layers/painter_layer.h"
#include "map/kit/projection/map_crs.h"
#include "map/kit/render/map_renderer.h"
#include "map/layers/cities/city_catalog_provider.h"
#include "map/layers/cities/city_label_image.h"
#include "map/layers/cities/city_label_painter.h"
#include "map/layers/cities/city_layers.h"
#include "map/layers/cities/city_rect_grid.h"
#include "map/layers/stations/station_badge_layer.h"
#include "map/layers/stations/station_layers.h"
#include "support/differing_pixels.h"
#include "support/eventually.h"
#include "support/fakes/busy_worker_pool.h"
#include "theme/jma_palette.h"

namespace varnek::city_layers_test {
namespace {

QStringList namesOf(const QList<CityLabel>& labels) {
    QStringList names;
    for (const CityLabel& label : labels) {
        names.append(label.name);
    }
    return names;
}

CityCatalog catalogOf(const char* json) {
    return CityCatalog::parse(QByteArrayView(json));
}

// The area a label claims: it starts at the city's point, is centred on it vertically and is wider
// than the text by the extra width. The overlap check on the shipped catalogue uses it to judge
// the placement from outside.
QRectF boxOf(const CityLabel& label) {
    const QSizeF text = CityLayers::measureText(label.name, label.tier);
    return {label.point.x(), label.point.y() - text.height() / 2,
            text.width() + CityLayers::kBoxExtraWidthPx, text.height()};
}

TEST(CityLabels, TheZoomDecidesTheTiersShown) {
    // Far apart, so that only the tiers decide; file order puts tier 2 first.
    const CityCatalog catalog = catalogOf(R"({"cities": [
        ["Two", 35, 147, 2, 0], ["One", 35, 131, 1, 0], ["Zero", 35, 139, 0, 0]
    ]})");
    // Each limit is tested from both sides: tier 1 joins at exactly 4.0 and tier 2 at exactly 5.5.
    // The expected names are in tier order although the file lists them the other way round.
    const struct {
        double zoom;
        QStringList names;
    } cases[] = {
        {3.9, {"Zero"}},
        {4.0, {"Zero", "One"}},
        {5.49, {"Zero", "One"}},
        {5.5, {"Zero", "One", "Two"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        // The cities lie 8 degrees apart, about 85 pixels at zoom 3.9, so their boxes do not meet.
        const MapCamera camera({35, 139}, c.zoom, QSizeF(1200, 800));
        EXPECT_EQ(
            namesOf(CityLayers::buildLabels(camera, catalog, CityLayers::highestTierFor(c.zoom))),
            c.names);
    }
}

TEST(CityLabels, OfOverlappingLabelsTheEarlierInTierThenFileOrderWins) {
    // 0.01 deg apart at zoom 6: the boxes overlap.
    const CityCatalog catalog = catalogOf(R"({"cities": [
        ["Later tier", 35.0, 139.0, 2, 0], ["First of tier 1", 35.01, 139.0, 1, 0],
        ["Second of tier 1", 35.0, 139.01, 1, 0], ["Apart", 36.5, 139.0, 2, 0],
        ["Top tier", 35.0, 139.02, 0, 0]
    ]})");
    // At zoom 6 a degree of longitude is about 46 pixels, so 0.01 degrees is less than half a
    // pixel and the four close labels practically coincide.
    const MapCamera camera({35, 139}, 6, QSizeF(1200, 800));
    const QList<CityLabel> labels = CityLayers::buildLabels(camera, catalog, 2);
    // Top tier comes last in the file and still wins, since tier 0 is placed before the others.
    // Apart is 1.5 degrees north and has room although its tier comes last.
    EXPECT_EQ(namesOf(labels), (QStringList{"Top tier", "Apart"}));
    EXPECT_EQ(labels[0].point, camera.latLngToScreen({35.0, 139.02}));

    const CityCatalog sameTier = catalogOf(R"({"cities": [
        ["First", 35.01, 139.0, 1, 0], ["Second", 35.0, 139.0, 1, 0]
    ]})");
    EXPECT_EQ(namesOf(CityLayers::buildLabels(camera, sameTier, 2)), (QStringList{"First"}));
}

TEST(CityLabels, BoxesOverlapOnlyWhenTheyShareArea) {
    // Covers x from 100 to 160 and y from 100 to 114. A box that starts exactly at 160 or 114 only
    // shares an edge and counts as free.
    const QRectF placed(100, 100, 60, 14);
    const struct {
        const char* name;
        QRectF box;
        bool overlaps;
    } cases[] = {
        {"touching on the right", {160, 100, 30, 14}, false},
        {"touching below", {100, 114, 60, 14}, false},
        {"one pixel in", {159, 113, 30, 14}, true},
        {"inside", {110, 103, 5, 5}, true},
        // The placed box reaches into cell column 2; the new one lies only there.
        {"in another cell of the placed box", {150, 110, 20, 30}, true},
        {"far", {400, 400, 60, 14}, false},
        {"left of the screen", {-50, 100, 60, 14}, false},
    };
    // The grid's area runs from -60 to 740 across and from -20 to 580 down, so negative
    // coordinates are ordinary ones here.
    const QRectF screen(-60, -20, 800, 600);
    CityRectGrid grid(screen);
    grid.insert(placed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grid.overlaps(c.box), c.overlaps);
    }
    // Boxes reaching past the grid's area are still found.
    CityRectGrid offScreen(screen);
    // This box sticks out over the left edge of the area, while the one inserted at 900, 700 lies
    // wholly outside it. Neither may be lost, or a later label could be placed on top.
    offScreen.insert({-70, -10, 40, 14});
    EXPECT_TRUE(offScreen.overlaps({-40, -5, 10, 5}));
    offScreen.insert({900, 700, 40, 14});
    EXPECT_TRUE(offScreen.overlaps({920, 705, 10, 5}));
    // A free spot near the bottom right corner must stay free although a box beyond that corner is
    // held.
    EXPECT_FALSE(offScreen.overlaps({700, 500, 10, 5}));
}

TEST(CityLabels, CitiesJustOutsideTheViewAreLabelledWithinBothMargins) {
    const MapCamera camera({35, 139}, 9, QSizeF(1200, 800));
    // Positions are derived from the real edge of the view, so the margins are measured in pixels
    // whatever the projection gives.
    const double west = camera.visibleBounds().west;
    const double pxPerDegree = camera.worldWidth() / 360.0;  // about 364 at zoom 9
    // The cases bracket the limits. To the west 59 pixels are accepted and 61 are not; to the
    // north, where a label reaches less far, 15 are and 25 are not.
    const struct {
        const char* name;
        LatLng city;
        bool labelled;
    } cases[] = {
        {"west by 0.1 deg, 36 px", {35, west - 0.1}, true},
        {"west by 59 px", {35, west - 59 / pxPerDegree}, true},
        {"west by 61 px", {35, west - 61 / pxPerDegree}, false},
        {"north by 15 px", {camera.screenToLatLng({600, -15}).latitude, 139}, true},
        {"north by 25 px", {camera.screenToLatLng({600, -25}).latitude, 139}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Seventeen significant digits bring a double back unchanged, so the city does not slip
        // across a limit that is only a pixel or two away.
        const QByteArray json = QStringLiteral(R"({"cities": [["X", %1, %2, 0, 0]]})")
                                    .arg(c.city.latitude, 0, 'g', 17)
                                    .arg(c.city.longitude, 0, 'g', 17)
                                    .toUtf8();
        const QList<CityLabel> labels =
            CityLayers::buildLabels(camera, CityCatalog::parse(json), 2);
        ASSERT_EQ(labels.size(), c.labelled ? 1 : 0);
    }

    // At a low zoom 0.25 deg is only a few pixels: the bounds margin holds first.
    const MapCamera wide({35, 139}, 5, QSizeF(1200, 800));
    const double wideWest = wide.visibleBounds().west;
    // At zoom 5 a degree is about 23 pixels, so 0.2 and 0.3 degrees are roughly 5 and 7 pixels,
    // both well inside the pixel margin. What separates them is the 0.25 degree margin around the
    // bounds.
    for (const double beyond : {0.2, 0.3}) {
        SCOPED_TRACE(beyond);
        const QByteArray json = QStringLiteral(R"({"cities": [["X", 35, %1, 0, 0]]})")
                                    .arg(wideWest - beyond, 0, 'g', 17)
                                    .toUtf8();
        const QList<CityLabel> labels = CityLayers::buildLabels(wide, CityCatalog::parse(json), 2);
        ASSERT_EQ(labels.size(), beyond < 0.25 ? 1 : 0);
        if (!labels.isEmpty()) {
            EXPECT_LT(labels[0].point.x(), 0);  // its label runs into the view
        }
    }
    // A view without width gets no labels, even for a city exactly at its centre.
    EXPECT_TRUE(CityLayers::buildLabels(MapCamera({35, 139}, 9, QSizeF(0, 800)),
                                        catalogOf(R"({"cities": [["X", 35, 139, 0, 0]]})"), 2)
                    .isEmpty());
}

TEST(CityLabels, TheShippedCataloguePlacesNoOverlapOverEastAsia) {
    const CityCatalog catalog =
        city_layers::loadCityCatalog(asset_paths::assetPath(QStringLiteral("data/cities.json")));
    // The zooms include both tier limits and a value just below the first, so the mix of tiers
    // changes between the rounds.
    for (const double zoom : {3.9, 4.0, 5.0, 5.5, 7.0}) {
        SCOPED_TRACE(zoom);
        const MapCamera camera({35, 125}, zoom, QSizeF(1920, 1080));
        const QList<CityLabel> labels =
            CityLayers::buildLabels(camera, catalog, CityLayers::highestTierFor(zoom));
        // Without a minimum, an empty result would pass the pairwise check below.
        EXPECT_GE(labels.size(), 3);
        for (qsizetype i = 0; i < labels.size(); ++i) {
            EXPECT_LE(labels[i].tier, CityLayers::highestTierFor(zoom));
            for (qsizetype j = i + 1; j < labels.size(); ++j) {
                EXPECT_FALSE(boxOf(labels[i]).intersects(boxOf(labels[j])))
                    << labels[i].name.toStdString() << " / " << labels[j].name.toStdString();
            }
        }
    }
}

TEST(CityLabelImages, SizeFollowsTheTextAndTheRatio) {
    const QString name = QStringLiteral("图像尺寸");
    const QSizeF text = CityLayers::measureText(name, 0);
    // Makes sure that a font really measured the text; with no width the size checks below would
    // say little.
    ASSERT_GT(text.width(), 20);
    // Zero, negative, NaN and infinite ratios are all treated as 1, so a bad ratio cannot lead to
    // an empty or endless image.
    const struct {
        double ratio;
        double effective;
    } cases[] = {{1.0, 1.0},
                 {2.0, 2.0},
                 {1.25, 1.25},
                 {0.0, 1.0},
                 {-2.0, 1.0},
                 {std::numeric_limits<double>::quiet_NaN(), 1.0},
                 {std::numeric_limits<double>::infinity(), 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        const QImage image = CityLabelImageCache::imageFor(name, 0, c.ratio);
        // The image is 8 logical pixels larger than the text each way, scaled and then rounded up.
        // A text 48 wide at ratio 1.25 gives (48 + 8) * 1.25 = 70.
        EXPECT_EQ(image.width(), static_cast<int>(std::ceil((text.width() + 8) * c.effective)));
        EXPECT_EQ(image.height(), static_cast<int>(std::ceil((text.height() + 8) * c.effective)));
    }
    // Tier 0 is larger and bolder than the others, which share one style.
    EXPECT_GT(CityLayers::measureText(name, 0).height(), CityLayers::measureText(name, 1).height());
    EXPECT_EQ(CityLayers::measureText(name, 1), CityLayers::measureText(name, 2));
    EXPECT_EQ(CityLayers::styleFor(0).font.pixelSize(), 12);
    EXPECT_EQ(CityLayers::styleFor(0).font.weight(), QFont::DemiBold);
    // Tiers outside 0 to 2 are legal input, as the catalogue keeps them as they are. 7 and -1 both
    // get the ordinary style.
    EXPECT_EQ(CityLayers::styleFor(7).font.pixelSize(), 11);
    EXPECT_EQ(CityLayers::styleFor(-1).font.weight(), QFont::Normal);
    EXPECT_EQ(CityLayers::styleFor(0).font.families().value(0), QStringLiteral("MiSans"));
}

TEST(CityLabelImages, TheCacheEmptiesPast4096Images) {
    // The cache is process-wide: fill it from wherever it stands to 4,097.
    int made = 0;
    // The loop goes by the cache's own count and not by the number of calls, because earlier tests
    // may have left images behind and a name already cached adds nothing.
    while (CityLabelImageCache::cachedCount() < CityLabelImageCache::kMaxImages) {
        CityLabelImageCache::imageFor(QStringLiteral("fill %1").arg(made++), 2, 1.0);
    }
    // The limit is checked before an image is added, not after, so the count may stand one above
    // kMaxImages.
    CityLabelImageCache::imageFor(QStringLiteral("the 4,097th"), 2, 1.0);
    ASSERT_EQ(CityLabelImageCache::cachedCount(), CityLabelImageCache::kMaxImages + 1);
    CityLabelImageCache::imageFor(QStringLiteral("the 4,097th"), 2, 1.0);  // a hit adds nothing
    ASSERT_EQ(CityLabelImageCache::cachedCount(), CityLabelImageCache::kMaxImages + 1);
    // The next new name finds the cache over its limit, empties it and then adds itself, which
    // leaves 1.
    CityLabelImageCache::imageFor(QStringLiteral("one more"), 2, 1.0);
    EXPECT_EQ(CityLabelImageCache::cachedCount(), 1);
}

// Labels placed on a worker are the images the UI thread then finds: no
// thread rasterises a label another one already made.
TEST(CityLabelImages, ThreadsShareTheImagesTheyMake) {
    const QString name = QStringLiteral("shared by threads");
    QImage made;
    std::thread worker([&] { made = CityLabelImageCache::imageFor(name, 1, 2.0); });
    // Joining first makes the worker's write to `made` visible here, so the comparison is free of
    // a race.
    worker.join();
    // Equal cache keys mean that both QImage objects share the same pixel data; an image drawn a
    // second time would have another key even if it looked the same.
    EXPECT_EQ(CityLabelImageCache::imageFor(name, 1, 2.0).cacheKey(), made.cacheKey());
}

// The image's colour at a logical point.
QColor colourAt(const QImage& image, QPointF at) {
    // pixelColor counts device pixels, so the logical point is scaled first: 40, 30 becomes 80, 60
    // at ratio 2.
    return image.pixelColor(static_cast<int>(at.x() * image.devicePixelRatio()),
                            static_cast<int>(at.y() * image.devicePixelRatio()));
}

TEST(CityLabelPainting, DrawsTheDotTheWhiteTextAndItsShadows) {
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        QImage image(QSize(200, 60) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // Mid grey leaves room both ways, so white text and dark shadow can each be told from the
        // background.
        image.fill(QColor(128, 128, 128));
        const CityLabel label{{40, 30}, QStringLiteral("東京都東京"), 0};
        {
            // The painter lives in its own block so that it has finished with the image before
            // pixels are read.
            QPainter painter(&image);
            CityLabelPainter({label}, ratio).paint(painter);
        }
        // The dot: white at 0.82 over grey.
        const QColor dot = colourAt(image, {40, 30});
        // 0.82 * 255 + 0.18 * 128 is about 232; the tolerance allows for rounding in the blend.
        EXPECT_NEAR(dot.red(), 0.82 * 255 + 0.18 * 128, 4);
        const QSizeF text = CityLayers::measureText(label.name, 0);
        int white = 0;
        int darker = 0;
        // The text begins 5 pixels to the right of the dot's centre. Half-pixel steps visit each
        // device pixel at ratio 2 and each one twice at ratio 1, and the 3 extra pixels above and
        // below take in the shadow.
        for (double x = 45; x < 45 + text.width(); x += 0.5) {
            for (double y = 30 - text.height() / 2 - 3; y < 30 + text.height() / 2 + 3; y += 0.5) {
                const QColor c = colourAt(image, {x, y});
                // Above 225 counts as text and below 110 as shadow; the untouched grey of 128
                // falls in neither.
                white += c.red() > 225 ? 1 : 0;
                darker += c.red() < 110 ? 1 : 0;
            }
        }
        EXPECT_GT(white, 20);
        EXPECT_GT(darker, 20);
        // Nothing left of the dot but its edge and the shadow's reach.
        EXPECT_EQ(colourAt(image, {20, 30}), QColor(128, 128, 128));
        EXPECT_EQ(colourAt(image, {45 + text.width() + 12, 30}), QColor(128, 128, 128));
    }
}

// Holds the catalogue notifier itself, so a test decides when the cities arrive or fail, before or
// after the view is built.
class CityLayersView : public testing::LiveLayersFixture {
protected:
    CityLayersView() {
        // An empty AsyncValue, with neither value nor error, stands for a catalogue still loading.
        catalog = new CityCatalogNotifier(std::make_shared<const AsyncValue<CityCatalog>>());
        scope.overrideWith(cityCatalogProvider, [this](ProviderScope&) {
            // Ownership of this one notifier passes to the scope here, so the factory must not run
            // a second time for the same fixture.
            return std::unique_ptr<CityCatalogNotifier>(catalog);
        });
        controller.move({35, 139}, 6);
    }
    void load(const char* json) {
        catalog->setState(
            AsyncValue<CityCatalog>{.value = CityCatalog::parse(QByteArrayView(json))});
    }
    // An error without a value: the load is over, but there are no cities.
    void fail() { catalog->setState(AsyncValue<CityCatalog>{.error = QStringLiteral("bad")}); }
    const MapLayerList& shown() const { return scene.layers(MapSlot::Cities); }
    // Waits for the placement under way.
    static ::testing::AssertionResult placed(const CityLayers& view) {
        // Placement is done by a worker and its result arrives later, so this polls isReady
        // instead of checking once.
        return testing::eventually([&view] { return view.isReady(); });
    }

    // The camera whose view lies the logical pixels away.
    static LatLng movedBy(const MapCamera& camera, QPointF pixels) {
        // Works in projected pixels and turns the result back into a place. A positive x moves the
        // view east and a positive y south, so things on the map shift the opposite way on screen.
        return camera.unproject(camera.project(camera.center()) + pixels);
    }
    // A catalogue of tier-0 cities at the points of the camera's view.
    static QByteArray catalogueAt(const MapCamera& camera,
                                  const QList<std::pair<const char*, QPointF>>& cities) {
        QStringList entries;
        for (const auto& [name, point] : cities) {
            const LatLng at = camera.screenToLatLng(point);
            // Six decimals are a tiny fraction of a pixel at the zooms used, so each city lands
            // practically at the point asked for.
            entries.append(QStringLiteral(R"(["%1", %2, %3, 0, 0])")
                               .arg(QLatin1String(name))
                               .arg(at.latitude, 0, 'f', 6)
                               .arg(at.longitude, 0, 'f', 6));
        }
        return QStringLiteral(R"({"cities": [%1]})").arg(entries.join(u',')).toUtf8();
    }
    // The labels placed afresh for the controller's camera, over the map's black.
    QImage freshLabels(const CityCatalog& cities) const {
        // Bypasses the layer, its worker and any moved picture, which makes it the reference that
        // the rendered map is compared with.
        const MapCamera& camera = controller.camera();
        QImage image(camera.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        CityLabelPainter(
            CityLayers::buildLabels(camera, cities, CityLayers::highestTierFor(camera.zoom())), 1.0)
            .paint(painter);
        return image;
    }

    CityCatalogNotifier* catalog;  // owned by the scope
};

TEST_F(CityLayersView, DrawsOnceTheCatalogueIsThereAndWhileTheSettingIsOn) {
    CityLayers view(context());
    QSignalSpy ready(&view, &MapLayerView::readyChanged);
    // Not ready while the catalogue is loading, so a wait for the map also waits for its labels.
    EXPECT_FALSE(view.isReady());
    EXPECT_TRUE(shown().isEmpty());

    load(R"({"cities": [["Tokyo", 35.68, 139.77, 0, 0]]})");
    ASSERT_TRUE(placed(view));
    // One signal for the whole way from loading to placed; a second would mean that readiness had
    // flickered.
    EXPECT_EQ(ready.size(), 1);
    ASSERT_EQ(shown().size(), 1);
    const QPointF tokyo = controller.camera().latLngToScreen({35.68, 139.77});
    // The dot is white at 0.82 over black, about 209, so a red value above 180 means that a dot is
    // there. The tests below use the same limit.
    EXPECT_GT(pixelAt(render(), tokyo).red(), 180);

    changeSettings([](Settings& s) { s.showCityLabels = false; });
    EXPECT_TRUE(shown().isEmpty());
    changeSettings([](Settings& s) { s.showCityLabels = true; });
    ASSERT_TRUE(placed(view));
    EXPECT_EQ(shown().size(), 1);

    // A failed load counts as ready with nothing to show, otherwise a wait for the map would not
    // end.
    fail();
    EXPECT_TRUE(view.isReady());
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(CityLayersView, PlacesAgainOnlyWhenTheCameraMoves) {
    load(R"({"cities": [["Tokyo", 35.68, 139.77, 0, 0], ["Osaka", 34.69, 135.5, 1, 0]]})");
    CityLayers view(context());
    ASSERT_TRUE(placed(view));
    ASSERT_EQ(shown().size(), 1);
    const std::shared_ptr<MapLayer> first = shown().first();

    // A setting that has nothing to do with labels must neither start a placement nor replace the
    // layer.
    changeSettings([](Settings& s) { s.autoZoom = !s.autoZoom; });
    EXPECT_TRUE(view.isReady());
    EXPECT_EQ(shown().first(), first);

    // Placed anew, the same labels at the same places on the map: the shown ones, moved, stay.
    controller.move({35, 138}, 6);
    ASSERT_TRUE(placed(view));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first(), first);
    const QPointF osaka = controller.camera().latLngToScreen({34.69, 135.5});
    EXPECT_GT(pixelAt(render(), osaka).red(), 180);

    // Zoomed out below 4, Osaka's tier is no longer shown.
    controller.move({35, 138}, 3.9);
    ASSERT_TRUE(placed(view));
    const QImage zoomedOut = render();
    EXPECT_GT(pixelAt(zoomedOut, controller.camera().latLngToScreen({35.68, 139.77})).red(), 180);
    // Below 60 means that the dark background shows through, so no dot was drawn there.
    EXPECT_LT(pixelAt(zoomedOut, controller.camera().latLngToScreen({34.69, 135.5})).red(), 60);
}

// A placement that draws in the view what the shown labels, moved with the
// map, already draw there leaves the layer as it is: a label out of view on
// either side of the change counts for nothing.
TEST_F(CityLayersView, APlacementKeepsTheShownLabelsWhereTheyDrawAlikeInTheView) {
    // In the middle, near the west edge, and east of the view past the margin placed for.
    const QByteArray json = catalogueAt(
        controller.camera(),
        {{"Middle", {900.3, 500.2}}, {"West", {30.3, 300.2}}, {"East", {1920 + 700.3, 700.2}}});
    load(json.constData());
    // Parsed again from the same bytes, so the reference drawing uses exactly the coordinates the
    // view was given.
    const CityCatalog cities = CityCatalog::parse(QByteArrayView(json));
    const struct {
        const char* name;
        QPointF move;  // logical pixels the view moves by
        bool kept;
    } moves[] = {
        {"a little, every label still in view", {7, -5}, true},
        {"the west label out of view", {400, 0}, true},
        {"the west label back into view, as the shown ones still have it", {-400, 0}, true},
        {"the east label into view", {800, 0}, false},
        {"by part of a pixel", {0.37, 0.61}, true},
    };
    // One view goes through all the moves, and each starts where the last one ended. East begins
    // at 2620.3 across, outside the 1920 wide view; after 7, 400, -400 and 800 pixels it stands at
    // 1813.3, inside it. That step needs a new layer.
    CityLayers view(context());
    ASSERT_TRUE(placed(view));
    for (const auto& move : moves) {
        SCOPED_TRACE(move.name);
        // The pointer is held across the move, so that a replaced layer stays alive and its
        // address cannot be reused by the new one.
        const std::shared_ptr<MapLayer> before = shown().first();
        controller.move(movedBy(controller.camera(), move.move), controller.camera().zoom());
        ASSERT_TRUE(placed(view));
        EXPECT_EQ(shown().first() == before, move.kept);
        // Whichever layer shows, it draws what labels placed for this camera draw.
        EXPECT_EQ(testing::differingPixels(render(), freshLabels(cities)), 0);
    }
}

// A drag moves the shown labels with the map, one layer all along, which the
// map's picture can hold; once it rests they are placed for where it ended.
TEST_F(CityLayersView, ADragMovesTheShownLabelsUntilItRests) {
    // East starts 150.3 pixels beyond the right edge, past the margin for labels, so the first
    // placement leaves it out.
    const QByteArray json = catalogueAt(
        controller.camera(), {{"Middle", {900.3, 500.2}}, {"East", {1920 + 150.3, 700.2}}});
    load(json.constData());
    const CityCatalog cities = CityCatalog::parse(QByteArrayView(json));
    CityLayers view(context());
    ASSERT_TRUE(placed(view));
    const std::shared_ptr<MapLayer> first = shown().first();
    const CityEntry& eastCity = cities.cities().at(1);
    const LatLng east{eastCity.latitude, eastCity.longitude};
    // Thirty steps of 20 pixels move the view by 600, which brings East from 2070.3 to about 1470.
    // At 16 ms a step they take 480 ms, longer than the 250 ms rest below, so the rest has to be
    // counted from the latest move and not from the first.
    for (int step = 1; step <= 30; ++step) {
        // A move by gesture puts the placement off until the view rests, while the plain move in
        // the other tests starts one straight away.
        controller.moveByGesture(movedBy(controller.camera(), {20, 0}), controller.camera().zoom());
        clock.advance(16);
        // Waiting for the drag to end does not count as unready.
        EXPECT_TRUE(view.isReady());
        ASSERT_EQ(shown().first(), first) << "step " << step;
    }
    // The east city came into view unlabelled; a rest places its label.
    const QPointF eastAt = controller.camera().latLngToScreen(east);
    ASSERT_LT(eastAt.x(), 1900);
    EXPECT_LT(pixelAt(render(), eastAt).red(), 60);
    // The rest is measured on the fixture's clock, so the test steps past it without really
    // waiting.
    clock.advance(250);
    ASSERT_TRUE(placed(view));
    EXPECT_NE(shown().first(), first);
    EXPECT_GT(pixelAt(render(), eastAt).red(), 180);
    EXPECT_EQ(testing::differingPixels(render(), freshLabels(cities)), 0);
}

TEST_F(CityLayersView, LabelsTheWorldCopyAcrossTheAntimeridian) {
    load(R"({"cities": [["Suva", -18.14, 178.44, 0, 0], ["Apia", -13.83, -171.77, 0, 0]]})");
    // Centred on the antimeridian, the view takes in both sides: Suva lies at 178.44 just west of
    // the centre, and Apia at -171.77 is the same meridian as 188.23.
    controller.move({-16, 180}, 5);
    CityLayers view(context());
    ASSERT_TRUE(placed(view));
    const QImage image = render();
    EXPECT_GT(pixelAt(image, controller.camera().latLngToScreen({-18.14, 178.44})).red(), 180);
    // Apia lies in the copy east of the antimeridian, at 188.23 deg of this camera.
    const QPointF apia = controller.camera().latLngToScreen({-13.83, 188.23});
    ASSERT_GT(apia.x(), 0);
    ASSERT_LT(apia.x(), 1920);
    EXPECT_GT(pixelAt(image, apia).red(), 180);
}

TEST_F(CityLayersView, UntilTheNewPlacementArrivesTheShownLabelsMoveWithTheMap) {
    load(R"({"cities": [["Tokyo", 35.68, 139.77, 0, 0]]})");
    CityLayers view(context());
    ASSERT_TRUE(placed(view));
    const std::shared_ptr<MapLayer> first = shown().first();
    const QPointF before = controller.camera().latLngToScreen({35.68, 139.77});

    // Keeps the worker occupied, so the placement started by the move cannot finish and the state
    // in between can be examined.
    testing::BusyWorkerPool busyWorker(scene.layerBuilds());
    controller.move({34, 137}, 6.5);  // panned and zoomed in
    EXPECT_FALSE(view.isReady());
    EXPECT_EQ(shown().first(), first);
    const QPointF after = controller.camera().latLngToScreen({35.68, 139.77});
    // The old and new places must be well apart, otherwise one dot could satisfy or spoil both
    // pixel checks below.
    ASSERT_GT(std::hypot(after.x() - before.x(), after.y() - before.y()), 50.0);
    const QImage moved = render();
    EXPECT_GT(pixelAt(moved, after).red(), 180);
    // The old place must be dark again: the labels were moved, not drawn a second time.
    EXPECT_LT(pixelAt(moved, before).red(), 60);

    busyWorker.release();
    ASSERT_TRUE(placed(view));
    // The zoom has changed, so the labels are placed for the new view and the moved layer gives
    // way to them.
    EXPECT_NE(shown().first(), first);
    EXPECT_GT(pixelAt(render(), after).red(), 180);
}

TEST_F(CityLayersView, APlacementUnderWayIsDroppedWhenTheLabelsGoOrTheViewCloses) {
    load(R"({"cities": [["Tokyo", 35.68, 139.77, 0, 0]]})");
    // Two ways for a placement to lose its purpose: the setting is switched off while the view
    // lives on, or the view itself is destroyed.
    const std::function<void(std::unique_ptr<CityLayers>&)> ends[] = {
        [this](std::unique_ptr<CityLayers>&) {
            changeSettings([](Settings& s) { s.showCityLabels = false; });
        },
        [](std::unique_ptr<CityLayers>& view) { view.reset(); },
    };
    for (const auto& end : ends) {
        // The first round leaves the setting off, so it is switched on again before the next view
        // is built.
        changeSettings([](Settings& s) { s.showCityLabels = true; });
        auto view = std::make_unique<CityLayers>(context());
        ASSERT_TRUE(placed(*view));
        {
            // The worker is kept busy until the block ends, so the labels go while their placement
            // is still waiting.
            testing::BusyWorkerPool busyWorker(scene.layerBuilds());
            controller.move({34, 137}, 6.5);
            end(view);
            // The slot is emptied at once, without waiting for the worker.
            EXPECT_TRUE(shown().isEmpty());
        }
        // Lets the late placement run to its end, then handles the events it may have posted to
        // this thread. Only after both does an empty slot show that the result was dropped.
        scene.layerBuilds().waitForDone();
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown().isEmpty());
        if (view) {
            // With the labels switched off nothing is pending, so the view must not stay unready
            // because of the dropped work.
            EXPECT_TRUE(view->isReady());
        }
    }
}

// Under a warning's moving rings, a view dragged by whole device pixels scrolls the labels and
// station badges it holds and paints only the strips that came into view: each frame equals a
// fresh rendering, labels and badges at their points, at both pixel ratios.
TEST_F(CityLayersView, ADraggedViewScrollsLabelsAndBadgesWithTheMap) {
    const QSizeF view(480, 320);
    // Shifts are whole device pixels, because a held picture can be scrolled by those without
    // resampling. They add up, so the last drag ends 8 right and 10 down of the start.
    const struct {
        const char* name;
        QPoint shift;  // device pixels
    } drags[] = {{"east", {37, 0}}, {"south", {0, 23}}, {"back north-west", {-29, -13}}};
    scene.setBackground(QColor("#102030"));
    // A ring layer that reports itself as animating all the time, lying in the middle of the view
    // and redrawn over the held labels and badges.
    scene.setLayers(MapSlot::Quake,
                    {std::make_shared<PainterLayer>(
                        [](QPainter& painter, const MapCamera& camera) {
                            painter.setRenderHint(QPainter::Antialiasing);
                            painter.setPen(QPen(QColor(255, 80, 40, 200), 3.0));
                            painter.drawEllipse(camera.latLngToScreen({35.3, 139.4}), 60.0, 60.0);
                        },
                        PainterLayerOptions{.animating = [] { return true; }})});
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        controller.setViewSize(view, ratio);
        controller.move({35.3, 139.4}, 8);
        // A copy, so the points worked out below belong to this camera whatever becomes of the
        // controller's.
        const MapCamera start = controller.camera();
        // A label and a badge just inside each edge the drags bring new pixels in at, off the
        // half pixels where rounding a place a hair's breadth apart could go either way.
        const auto at = [&start](double x, double y) { return start.screenToLatLng({x, y}); };
        // The label begins about 20 pixels from the right edge, so its text is cut off there; the
        // drag east brings the rest into view and the strip has to continue it without a seam.
        const LatLng east = at(view.width() - 20.3, 100.2);
        const LatLng south = at(200.2, view.height() - 2.3);
        const LatLng west = at(6.3, 220.2);
        load(QStringLiteral(R"({"cities": [["Yokohama", %1, %2, 0, 0], ["Chiba", %3, %4, 0, 0],
                                           ["Kofu", %5, %6, 0, 0]]})")
                 .arg(east.latitude, 0, 'f', 6)
                 .arg(east.longitude, 0, 'f', 6)
                 .arg(south.latitude, 0, 'f', 6)
                 .arg(south.longitude, 0, 'f', 6)
                 .arg(west.latitude, 0, 'f', 6)
                 .arg(west.longitude, 0, 'f', 6)
                 .toUtf8()
                 .constData());
        CityLayers cities(context());
        ASSERT_TRUE(placed(cities));
        const JmaColorTone* tone = jma_palette::jmaToneForCode(QStringLiteral("5-"));
        // The badges lie 1 to 2 pixels inside the east, south and west edges, so each is cut by
        // its edge and has to be completed when a drag uncovers the rest.
        auto badges = std::make_shared<const QList<StationBadge>>(
            QList<StationBadge>{{at(view.width() - 2.2, 60.3), tone, {}},
                                {at(120.3, view.height() - 1.2), tone, {}},
                                {at(1.3, 40.2), tone, {}}});
        scene.setLayers(MapSlot::Stations, {std::make_shared<StationBadgeLayer>(
                                               badges, StationLayers::badgeLook(ratio), start)});

        // A new renderer for each ratio, so no picture held at the other ratio can be reused.
        MapRenderer renderer(scene);
        const auto frame = [&](const MapCamera& camera) {
            QImage image((view * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            // Magenta occurs nowhere in the scene, so a strip left unpainted shows up as differing
            // pixels.
            image.fill(Qt::magenta);
            QPainter painter(&image);
            renderer.paint(painter, camera, MapRenderer::Mode::Sync);
            return image;
        };
        // The held picture may not be there at the first frame, so the start is painted again
        // until a frame is made from it. The drags then begin from a known state.
        ASSERT_TRUE(testing::eventually([&] {
            frame(start);
            return renderer.lastFrame().fromBackdrop;
        }));
        MapCamera camera = start;
        for (const auto& drag : drags) {
            SCOPED_TRACE(drag.name);
            // Divided by the ratio, since the projection counts logical pixels: 37 device pixels
            // are 18.5 logical ones at ratio 2. The moved camera goes to the renderer alone; the
            // controller stays put, so no new placement disturbs the comparison.
            const QPointF centre = camera.project(camera.center()) + QPointF(drag.shift) / ratio;
            camera = camera.withCenterZoom(camera.unproject(centre), camera.zoom());
            const QImage shown = frame(camera);
            EXPECT_TRUE(renderer.lastFrame().fromBackdrop);
            // A frame that reused the picture and painted no strip would have missed the newly
            // uncovered edge.
            EXPECT_GT(renderer.lastFrame().stripPixels, 0);
            // The reference is the same scene drawn for the same camera without this renderer's
            // held picture, and not a single pixel may differ.
            EXPECT_EQ(testing::differingPixels(shown, renderToImage(scene, camera, ratio)), 0);
        }
    }
}

}  // namespace
}  // namespace varnek::city_layers_test
