#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "live_layers_fixture.h"
#include "map/kit/widget/frame_interval.h"
#include "map/layers/hypo_layers.h"
#include "map/layers/shake_detection_layers.h"
#include "map/layers/wave_ring_brush.h"

namespace varnek::hypo_layers_test {
namespace {

using testing::kInstantMs;

// Solved 5 s after its origin, at the test's instant.
HypoEstimate estimate(const QString& id, double lat, double lon, qint64 reportNum = 1) {
    HypoEstimate e;
    e.id = id;
    e.lat = lat;
    e.lon = lon;
    e.depthKm = 10;
    e.reportNum = reportNum;
    e.originTime = QDateTime::fromMSecsSinceEpoch(kInstantMs - 5'000, Qt::UTC);
    e.updatedAt = QDateTime::fromMSecsSinceEpoch(kInstantMs, Qt::UTC);
    e.estimatedAt = e.updatedAt;
    return e;
}

HypoTrigger trigger(double lat, double lon) {
    HypoTrigger t;
    t.lat = lat;
    t.lon = lon;
    return t;
}

TEST(HypoViewBounds, FramesAtLeast40KmAndWidensForTriggersAndFeltAreas) {
    // Outside Japan, 5 s: a 33.5 km P front, so the 40 km floor holds.
    const HypoEstimate small = estimate("a", 0, 100);
    const LatLngBounds floor = *hypo_layers::hypoViewBoundsAll({small}, kInstantMs);
    const double d = 40000.0 / 111320.0 * 1.16;  // the radius plus 8 % on each side
    EXPECT_NEAR(floor.north - floor.south, 2 * d, 1e-9);
    EXPECT_NEAR(floor.east - floor.west, 2 * d, 1e-9);

    HypoEstimate spread = small;
    spread.triggers = {trigger(-1.5, 100), trigger(0, 101.8)};
    const LatLngBounds wide = *hypo_layers::hypoViewBoundsAll({spread}, kInstantMs);
    const LatLngBounds shaking = *shake_detection_layers::shakeDetectionBounds(spread.triggers);
    EXPECT_LT(wide.south, shaking.south);
    EXPECT_GT(wide.east, shaking.east);

    HypoEstimate felt = small;
    felt.magnitude = 6.5;
    EXPECT_GT(hypo_layers::hypoViewBoundsAll({felt}, kInstantMs)->north, floor.north + 1);

    HypoEstimate lost = small;
    lost.lat = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(hypo_layers::hypoViewBoundsAll({lost}, kInstantMs));
    EXPECT_EQ(*hypo_layers::hypoViewBoundsAll({lost, small}, kInstantMs), floor);
}

class HypoLayerView : public testing::LiveLayersFixture {
protected:
    HypoLayerView() { controller.move({30, 120}, 4); }

    HypoEstimate withSiblings(const QList<HypoEstimate>& siblings) {
        HypoEstimate main = estimate("hyp:live:1:1", 36.0, 140.0);
        main.siblings = siblings;
        return main;
    }
    bool flew() {
        endFrame();
        clock.advance(700);
        const bool moved = controller.camera().center() != LatLng{30, 120};
        controller.move({30, 120}, 4);
        return moved;
    }
    bool crossAt(const QImage& image, const LatLng& point) {
        // Eight px along a diagonal from the centre: the red stroke.
        const QColor c =
            pixelAt(image, controller.camera().latLngToScreen(point) + QPointF(8.5, 8.5));
        return c.red() > 200 && c.green() < 110;
    }
};

TEST_F(HypoLayerView, SiblingsGetCrossesAndDashedRingsAndTheViewFramesThem) {
    HypoLayers layers(context());
    EXPECT_FALSE(layers.isTicking());
    setHypo(withSiblings({estimate("hyp:live:2:2", 34.0, 136.0)}));
    EXPECT_TRUE(layers.isTicking());
    EXPECT_TRUE(flew());
    clock.advance(10'000);
    EXPECT_NEAR(layers.clockMs(), clock.nowMs(), kMapFrameMs);
    controller.move({35, 138}, 6);
    const QImage image = render();
    EXPECT_TRUE(crossAt(image, {36.0, 140.0}));
    EXPECT_TRUE(crossAt(image, {34.0, 136.0}));
    // Dashed P rings around each, at the radius of the clock's instant.
    const WaveRingBrush brush(controller.camera());
    for (const LatLng& epicentre : {LatLng{36.0, 140.0}, LatLng{34.0, 136.0}}) {
        const HypoEstimate e = estimate("x", epicentre.latitude, epicentre.longitude);
        const QPointF centre = controller.camera().latLngToScreen(epicentre);
        const auto radii = brush.radiiPx(centre, epicentre.latitude, epicentre.longitude,
                                         e.waveRadiusMetersAt(layers.clockMs(), false));
        int lit = 0, dark = 0;
        for (int step = 0; step < 360; ++step) {
            const double angle = step * M_PI / 180.0;
            const QColor c = pixelAt(image, centre + QPointF(radii.horizontal * std::cos(angle),
                                                             radii.vertical * std::sin(angle)));
            (c.blue() > 200 && c.green() > 180 ? lit : dark) += 1;
        }
        EXPECT_GT(lit, 60);
        EXPECT_GT(dark, 60);
    }
}

// Estimates without times have fronts of 0 m, so their bounds stay at the
// 40 km floor instead of growing with the clock.
TEST_F(HypoLayerView, ReorderedSiblingsKeepTheViewAndANewReportReEvaluatesIt) {
    const auto timeless = [](HypoEstimate e) {
        e.originTime = e.updatedAt = e.estimatedAt = QDateTime();
        return e;
    };
    const HypoEstimate a = timeless(estimate("hyp:live:2:2", 35.0, 139.0));
    const HypoEstimate b = timeless(estimate("hyp:live:3:3", 35.5, 139.5));
    HypoLayers layers(context());
    setHypo(timeless(withSiblings({a, b})));
    ASSERT_TRUE(flew());
    clock.advance(11'000);
    setHypo(timeless(withSiblings({b, a})));
    EXPECT_FALSE(flew());
    // A new report changes the build key: re-evaluated at once, but the
    // bounds neither grew by 4 % nor moved, so the view stays.
    HypoEstimate again = timeless(withSiblings({b, a}));
    again.reportNum = 2;
    setHypo(again);
    EXPECT_FALSE(flew());
    // Moved by more than a quarter of the span: followed.
    HypoEstimate moved = timeless(withSiblings({b, a}));
    moved.lat = 40.0;
    moved.reportNum = 3;
    setHypo(moved);
    EXPECT_TRUE(flew());
}

TEST_F(HypoLayerView, AWarningSilencesTheViewButNotTheDrawing) {
    HypoLayers layers(context());
    setActive({warning("A", 38, 142, 10, 7, kInstantMs - 30'000)});
    setHypo(withSiblings({}));
    EXPECT_FALSE(flew());
    EXPECT_TRUE(layers.isTicking());
    controller.move({36, 140}, 6);
    EXPECT_TRUE(crossAt(render(), {36.0, 140.0}));
    controller.move({30, 120}, 4);
    // The warning ends: the flag flips, the build key changes, the view fits.
    setActive({});
    EXPECT_TRUE(flew());
}

TEST_F(HypoLayerView, HypoEnabledOffShowsNothingAndStopsTheTicker) {
    changeSettings([](Settings& s) { s.hypoEnabled = false; });
    HypoLayers layers(context());
    setHypo(withSiblings({}));
    EXPECT_FALSE(layers.isTicking());
    EXPECT_TRUE(scene.layers(MapSlot::Hypo).isEmpty());
    EXPECT_FALSE(flew());
    changeSettings([](Settings& s) { s.hypoEnabled = true; });
    EXPECT_TRUE(layers.isTicking());
    EXPECT_TRUE(flew());
}

}  // namespace
}  // namespace varnek::hypo_layers_test
