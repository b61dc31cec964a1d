/*
 * Checks how plugin overlays become painted map layers, from the functions that build the layers
 * up to the view that watches the plugins. The painting tests make overlays by hand, lay them into
 * a scene, render it once to an image and compare single pixels with expected colours. The last
 * test drives the real plugin runtime instead: files on disk become a snapshot, the view fills the
 * scene's overlay slot, and the test looks at when that slot is rebuilt or emptied.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "config/asset_paths.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "map/layers/plugins/plugin_overlay_layer.h"
#include "map/map_auto_view.h"
#include "map/static_layers.h"
#include "plugin_page/plugin_scope_fixture.h"
#include "state/plugin_providers.h"
#include "support/eventually.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

namespace layer = plugin_overlay_layer;
using testing::eventually;
using testing::settle;

const QColor kBackground(0x10, 0x10, 0x10);

SourcedItem<PluginOverlayData> overlay(PluginOverlayShape shape, QList<PluginPoint> points,
                                       quint32 color = PluginOverlayData::kDefaultColor) {
    PluginOverlayData data;
    data.shape = shape;
    data.points = std::move(points);
    data.color = color;
    return {.pluginId = QStringLiteral("p"), .item = data};
}

// Paints the layers on a 1920 x 1080 camera over Japan.
class PaintedOverlays {
public:
    // Renders once, here; at() and atScreen() then read the finished image. The scale of 1.0 is
    // what lets them use camera coordinates directly as image pixels.
    explicit PaintedOverlays(const QList<SourcedItem<PluginOverlayData>>& overlays,
                             MapCamera camera = MapCamera({35.0, 135.0}, 6, QSizeF(1920, 1080)))
        : m_camera(std::move(camera)) {
        m_scene.setBackground(kBackground);
        m_scene.setLayers(MapSlot::PluginOverlay, layer::layersOf(overlays));
        m_image = renderToImage(m_scene, m_camera, 1.0);
    }
    QColor at(const LatLng& point, QPointF offset = {}) const {
        const QPointF screen = m_camera.latLngToScreen(point) + offset;
        return m_image.pixelColor(int(screen.x()), int(screen.y()));
    }
    QColor atScreen(double x, double y) const { return m_image.pixelColor(int(x), int(y)); }

private:
    MapCamera m_camera;
    MapScene m_scene;
    QImage m_image;
};

// The colour of fill over the background, as a painter blends them.
QColor over(const QColor& fill, const QColor& under) {
    // Source-over with integer division. 0x334488FF has alpha 51, so over the grey 16 its red is
    // (68 * 51 + 16 * 204) / 255 = 26, its green 40 and its blue 63.
    const int a = fill.alpha();
    const auto mix = [a](int top, int bottom) { return (top * a + bottom * (255 - a)) / 255; };
    return QColor(mix(fill.red(), under.red()), mix(fill.green(), under.green()),
                  mix(fill.blue(), under.blue()));
}

::testing::AssertionResult near(const QColor& actual, const QColor& expected) {
    // Leaves room for rounding in the painter, and is still below the differences the tests rely
    // on, such as 7 against 16 for the text box.
    constexpr int kTolerance = 3;
    if (std::abs(actual.red() - expected.red()) <= kTolerance &&
        std::abs(actual.green() - expected.green()) <= kTolerance &&
        std::abs(actual.blue() - expected.blue()) <= kTolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actual.name().toStdString() << " instead of " << expected.name().toStdString();
}

// Colours are 0xAARRGGBB. Without a fillColor the fill takes the RGB of color and replaces its
// alpha FF by 33; a given fillColor is used whole, alpha included.
TEST(PluginOverlayColours, TheFillIsTheColourAtAlpha33UnlessGiven) {
    PluginOverlayData data;
    data.color = 0xFF4488FF;
    EXPECT_EQ(layer::strokeOf(data).rgba(), 0xFF4488FFu);
    EXPECT_EQ(layer::fillOf(data).rgba(), 0x334488FFu);
    data.fillColor = 0x80FF0000;
    EXPECT_EQ(layer::fillOf(data).rgba(), 0x80FF0000u);
}

TEST(PluginOverlayLayers, ShapesShortOfPointsAreSkippedAndGroupsStackBottomToTop) {
    EXPECT_TRUE(layer::layersOf({}).isEmpty());
    // Polygon and polyline are each one point short of the three and two accepted below; marker
    // and text have none.
    EXPECT_TRUE(layer::layersOf({overlay(PluginOverlayShape::polygon, {{35, 135}, {36, 136}}),
                                 overlay(PluginOverlayShape::polyline, {{35, 135}}),
                                 overlay(PluginOverlayShape::marker, {}),
                                 overlay(PluginOverlayShape::text, {})})
                    .isEmpty());
    // Given markers first and polygons last, the polygons still lie lowest.
    const MapLayerList layers =
        layer::layersOf({overlay(PluginOverlayShape::text, {{35, 135}}),
                         overlay(PluginOverlayShape::circle, {{35, 135}}),
                         overlay(PluginOverlayShape::polyline, {{35, 135}, {36, 136}}),
                         overlay(PluginOverlayShape::polygon, {{35, 135}, {36, 136}, {35, 137}})});
    ASSERT_EQ(layers.size(), 4);
    EXPECT_EQ(layers[0]->caching(), MapLayerCaching::Cached);  // polygons
}

TEST(PluginOverlayLayers, EachShapeIsPaintedAsDrawn) {
    SourcedItem<PluginOverlayData> polygon =
        overlay(PluginOverlayShape::polygon, {{34, 130}, {34, 132}, {36, 131}}, 0xFF4488FF);
    polygon.item.strokeWidth = 4;
    SourcedItem<PluginOverlayData> line =
        overlay(PluginOverlayShape::polyline, {{38, 130}, {38, 134}}, 0xFF00FFFF);
    line.item.strokeWidth = 8;
    SourcedItem<PluginOverlayData> marker =
        overlay(PluginOverlayShape::marker, {{35, 138}, {30, 120}}, 0xFFFFA000);
    marker.item.radius = 8;
    SourcedItem<PluginOverlayData> circle =
        overlay(PluginOverlayShape::circle, {{33, 136}}, 0xFFFF0000);
    circle.item.radius = 20;
    // Opaque green inside a red outline, so the pixel read 10 px from the centre tells fill from
    // stroke.
    circle.item.fillColor = 0xFF00FF00;
    SourcedItem<PluginOverlayData> text =
        overlay(PluginOverlayShape::text, {{37, 140}}, 0xFFFFFFFF);
    // A marker over the polygon's middle: markers lie on top whatever the order.
    SourcedItem<PluginOverlayData> onTop =
        overlay(PluginOverlayShape::marker, {{34.7, 131}}, 0xFFFF00FF);
    // Painting in list order would put the polygon's translucent fill over the first marker and
    // turn its FF00FF into about 217, 27, 255, which the last check would catch.
    const PaintedOverlays painted({onTop, marker, text, circle, line, polygon});

    EXPECT_TRUE(near(painted.at({34.3, 131.6}), over(QColor::fromRgba(0x334488FF), kBackground)));
    EXPECT_TRUE(near(painted.at({34.0, 131.0}), QColor(0x44, 0x88, 0xFF)));  // the border
    EXPECT_TRUE(near(painted.at({38.0, 132.0}), QColor(0x00, 0xFF, 0xFF)));
    // A line along one latitude is level on screen, so a vertical offset measures its half width:
    // 4 px, with 2.5 inside and 6 outside.
    EXPECT_TRUE(near(painted.at({38.0, 132.0}, {0, 2.5}), QColor(0x00, 0xFF, 0xFF))) << "8 px wide";
    EXPECT_TRUE(near(painted.at({38.0, 132.0}, {0, 6}), kBackground));
    // 16 px across: inside at 6 px from the centre, outside at 9.
    EXPECT_TRUE(near(painted.at({35, 138}, {6, 0}), QColor(0xFF, 0xA0, 0x00)));
    EXPECT_TRUE(near(painted.at({35, 138}, {9, 0}), kBackground));
    // At zoom 6 the world is 16384 px wide, so this point lies about 683 px left of the centre,
    // within the 960 px the image has on that side: the background is really seen there.
    EXPECT_TRUE(near(painted.at({30, 120}), kBackground)) << "only the first point is used";
    EXPECT_TRUE(near(painted.at({33, 136}, {10, 0}), QColor(0x00, 0xFF, 0x00)));
    EXPECT_TRUE(near(painted.at({33, 136}, {25, 0}), kBackground));
    // The text box: 160 x 30 of black at 54 % over the background, with no text in it.
    EXPECT_TRUE(near(painted.at({37, 140}, {-75, -12}), over(QColor(0, 0, 0, 138), kBackground)));
    // Centred on the point, the box reaches 80 px sideways and 15 px up, so 85 and 17 fall just
    // outside.
    EXPECT_TRUE(near(painted.at({37, 140}, {-85, 0}), kBackground));
    EXPECT_TRUE(near(painted.at({37, 140}, {0, -17}), kBackground));
    EXPECT_TRUE(near(painted.at({34.7, 131}), QColor(0xFF, 0x00, 0xFF)));
}

TEST(PluginOverlayLayers, EveryWorldCopyShowsTheShapes) {
    SourcedItem<PluginOverlayData> marker =
        overlay(PluginOverlayShape::marker, {{0, 0}}, 0xFFFF0000);
    // Zoom 1: the world is 512 px wide, so a 1600 px view shows it three times.
    const MapCamera camera({0, 0}, 1, QSizeF(1600, 400));
    const PaintedOverlays painted({marker}, camera);
    // Longitude 0 lies at x = 288, 800 and 1312; the next copies, at -224 and 1824, are off the
    // image.
    for (const double x : {800.0 - 512.0, 800.0, 800.0 + 512.0}) {
        EXPECT_TRUE(near(painted.atScreen(x, 200), QColor(0xFF, 0, 0)));
    }
}

// Supplies what the view needs besides the scope and clock of the base. autoView is built from
// controller, so controller has to stay declared before it.
class PluginOverlayLayerViewTest : public testing::PluginScopeFixture {
protected:
    PluginOverlayLayerViewTest()
        : controller(MapCamera({35.0, 135.0}, 6, QSizeF(800, 600)), 3, 11),
          autoView(controller, m_clock) {}

    MapScene scene;
    MapController controller;
    MapAutoView autoView;
    StaticLayers geodata{asset_paths::assetsDir()};
};

TEST_F(PluginOverlayLayerViewTest, RebuildsOnlyWhenTheOverlaysChange) {
    // The plugin has a card beside its overlay, so that the snapshot can change later while the
    // overlays stay the same.
    writePlugin(QStringLiteral("shapes"),
                testing::filePluginManifest(QStringLiteral("shapes"), R"(["overlay", "cards"])",
                                            R"({"overlay": true})"),
                R"({"overlays": [{"id": "m", "shape": "marker", "points": [[35, 135]]}],)"
                R"( "cards": [{"id": "c"}]})");
    settle(runtime().start());
    PluginOverlayLayer view({m_scope, scene, controller, autoView, m_clock, geodata});
    EXPECT_TRUE(scene.layers(MapSlot::PluginOverlay).isEmpty());

    settle(runtime().setEnabled(QStringLiteral("shapes"), true));
    EXPECT_FALSE(view.isReady()) << "laid out on the layer worker";
    ASSERT_TRUE(eventually([&] { return view.isReady(); }));
    const MapLayerList first = scene.layers(MapSlot::PluginOverlay);
    ASSERT_EQ(first.size(), 1);

    writeFile(inRoot(QStringLiteral("shapes/data.json")),
              R"({"overlays": [{"id": "m", "shape": "marker", "points": [[35, 135]]}],)"
              R"( "cards": [{"id": "c", "title": "changed"}]})");
    settle(runtime().refresh(QStringLiteral("shapes")));
    // Proves that the new data did arrive; otherwise the unchanged layers below would show
    // nothing.
    ASSERT_EQ(m_scope.watch(pluginSnapshotProvider)->cards[0].item.title,
              QStringLiteral("changed"));
    EXPECT_TRUE(view.isReady());
    EXPECT_EQ(scene.layers(MapSlot::PluginOverlay), first) << "the same overlays: not rebuilt";

    // The slot has to be empty as soon as the switch settles, with no wait for the worker.
    settle(runtime().setCloudEnabled(false));
    EXPECT_TRUE(scene.layers(MapSlot::PluginOverlay).isEmpty());
}

}  // namespace
}  // namespace varnek
