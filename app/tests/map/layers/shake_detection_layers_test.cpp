/*
 * Checks how station triggers turn into a padded box and a grid of cells, how the cells pulse, and
 * when the map flies to them. The geometry cases call plain functions. The view cases create the
 * layers first, then change triggers, estimate, warnings or settings through the fixture and look
 * at the pulse, the scene and the camera. In those, flew() both answers whether the camera moved
 * and resets it, so each call covers only what happened since the previous one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "live_layers_fixture.h"
#include "map/layers/shake_detection_layers.h"

namespace varnek::shake_detection_test {
namespace {

using namespace shake_detection_layers;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The id is built from the position, so a station repeated in a later list keeps its identity and
// different positions get different ids.
HypoTrigger trigger(double lat, double lon) {
    HypoTrigger t;
    t.stationId = QStringLiteral("s%1_%2").arg(lat).arg(lon);
    t.lat = lat;
    t.lon = lon;
    return t;
}

TEST(ShakeDetectionGeometry, OneTriggerGivesASmallBoxAndOneAlignedHalfDegreeCell) {
    // The second trigger has no usable latitude and must leave no trace in the box or the cells.
    const QList<HypoTrigger> one{trigger(35.7, 139.7), trigger(kNaN, 139.0)};
    const LatLngBounds bounds = *shakeDetectionBounds(one);
    // A single point has no extent, so the box consists of padding alone: 0.06 degrees to each
    // side of 35.7 and 139.7.
    EXPECT_NEAR(bounds.south, 35.64, 1e-9);
    EXPECT_NEAR(bounds.north, 35.76, 1e-9);
    EXPECT_NEAR(bounds.west, 139.64, 1e-9);
    EXPECT_NEAR(bounds.east, 139.76, 1e-9);
    const QList<ShakeGridCell> cells = shakeDetectionCells(one);
    ASSERT_EQ(cells.size(), 1);
    // The fields run north, south, east, west. Edges sit on multiples of the cell size and not
    // around the trigger: 35.7 falls between 35.5 and 36.0.
    EXPECT_EQ(cells[0], (ShakeGridCell{36.0, 35.5, 140.0, 139.5}));

    EXPECT_FALSE(shakeDetectionBounds({trigger(kNaN, 1), trigger(2, kInfinity)}));
    EXPECT_TRUE(shakeDetectionCells({trigger(kNaN, 1)}).isEmpty());
    EXPECT_FALSE(shakeDetectionBounds({}));
}

TEST(ShakeDetectionGeometry, CellSizeFollowsTheSpreadAndFillsTheWholeRectangle) {
    const struct {
        const char* name;
        QList<HypoTrigger> triggers;
        double cell;
        qsizetype rows, columns;
        // The first cell is the trigger minimum rounded down to a multiple of the cell size, below
        // zero as well: with 5 degree cells, -1 goes to -5. Latitudes -1 to 11 then need the rows
        // -5, 0, 5 and 10.
        double firstSouth, firstWest;
    } cases[] = {
        // 3 deg by 1 deg: 1 deg cells, rows 34..37, columns 139..140.
        {"3 x 1 deg", {trigger(34.2, 139.1), trigger(37.2, 140.1)}, 1, 4, 2, 34, 139},
        {"spread 6", {trigger(30.5, 130.5), trigger(36.5, 131)}, 2, 4, 1, 30, 130},
        {"spread 12", {trigger(-1, -1), trigger(11, 0)}, 5, 4, 2, -5, -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ShakeGridCell> cells = shakeDetectionCells(c.triggers);
        // Cells between the triggers count too: in the first case two triggers fill 4 · 2 = 8
        // cells.
        ASSERT_EQ(cells.size(), c.rows * c.columns);
        EXPECT_EQ(cells.first().south, c.firstSouth);
        EXPECT_EQ(cells.first().west, c.firstWest);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].north - cells[i].south, c.cell);
            // The division is between integers and gives the row. With two columns, cell 5 is in
            // row 2 and column 1, so its south is 36 and its west 140.
            EXPECT_EQ(cells[i].south, c.firstSouth + (i / c.columns) * c.cell);  // rows ascending
            EXPECT_EQ(cells[i].west, c.firstWest + (i % c.columns) * c.cell);    // then columns
        }
    }
}

TEST(ShakeDetectionGeometry, AnAbsurdPositionGivesABoundedGrid) {
    // Far beyond the map, alone or beside a real station: only cells that meet
    // the map are listed, and they stay within it.
    EXPECT_TRUE(shakeDetectionCells({trigger(1e9, 139)}).isEmpty());
    const QList<ShakeGridCell> cells = shakeDetectionCells({trigger(35, 139), trigger(1e9, 1e12)});
    // The most that 5 degree cells can need: 170 degrees of latitude make 34 rows and 360 degrees
    // of longitude make 72 columns.
    EXPECT_LE(cells.size(), 34 * 72);
    for (const ShakeGridCell& cell : cells) {
        EXPECT_LE(cell.north, 85);
        EXPECT_GE(cell.south, -85);
        EXPECT_LE(cell.east, 180);
        EXPECT_GE(cell.west, -180);
        // Cutting a cell at the map's edge must not leave a strip without height or width.
        EXPECT_GT(cell.north, cell.south);
        EXPECT_GT(cell.east, cell.west);
    }
    const LatLngBounds bounds = *shakeDetectionBounds({trigger(1e9, 139)});
    EXPECT_EQ(bounds.north, 85);
}

TEST(ShakeDetectionPainter, PulseLevelEasesBetween30And100Percent) {
    EXPECT_DOUBLE_EQ(ShakeDetectionPainter::level(1.0), 1.0);
    EXPECT_DOUBLE_EQ(ShakeDetectionPainter::level(0.0), 0.3);
    // Halfway the eased value is also one half, so the level is 0.3 + 0.7 · 0.5 = 0.65.
    EXPECT_NEAR(ShakeDetectionPainter::level(0.5), 0.65, 1e-9);     // symmetric curve
    EXPECT_LT(ShakeDetectionPainter::level(0.2), 0.3 + 0.7 * 0.2);  // slow start
    // Input beyond 1 is held at full strength.
    EXPECT_DOUBLE_EQ(ShakeDetectionPainter::level(7.0), 1.0);

    ShakePulse pulse;
    pulse.start(0);
    // The argument is a time on the same clock as start(), not a step: 650 gives the low point,
    // 650 ms after the start.
    pulse.advance(325);
    EXPECT_NEAR(pulse.value(), 0.5, 1e-9);  // falls first
    pulse.advance(650);
    EXPECT_NEAR(pulse.value(), 0.0, 1e-9);
    pulse.advance(975);
    EXPECT_NEAR(pulse.value(), 0.5, 1e-9);  // and rises back
}

class ShakeLayerView : public testing::LiveLayersFixture {
protected:
    // flew() compares with this same position and returns to it, so the two must be changed
    // together.
    ShakeLayerView() { controller.move({30, 120}, 4); }

    // Tests the hue and not an exact colour, because the cell's strength varies with the pulse:
    // red at least as strong as green, and green above blue. A grey pixel fails.
    bool amberAt(const QImage& image, const LatLng& point) {
        const QColor c = pixelAt(image, controller.camera().latLngToScreen(point));
        return c.red() > 0 && c.red() >= c.green() && c.blue() < c.green();
    }
    // A fit started a flight that moved the camera away from where the test put it.
    bool flew() {
        endFrame();
        // These 700 ms give a flight time to move the camera, and they also count towards the
        // pauses that the focus cases measure.
        clock.advance(700);
        const bool moved = controller.camera().center() != LatLng{30, 120};
        controller.move({30, 120}, 4);
        return moved;
    }
};

TEST_F(ShakeLayerView, OneTriggerFocusesAndPulsesItsCell) {
    ShakeDetectionLayers layers(context());
    EXPECT_FALSE(layers.isPulsing());
    setTriggers({trigger(35.7, 139.7)});
    EXPECT_TRUE(layers.isPulsing());
    EXPECT_TRUE(flew());
    const QImage image = render();
    // The middle of the cell from 35.5 to 36.0 and 139.5 to 140.0, away from the trigger itself,
    // which shows that the cell is filled.
    EXPECT_TRUE(amberAt(image, {35.75, 139.75}));  // inside the 0.5 deg cell
    EXPECT_FALSE(amberAt(image, {36.3, 139.75}));  // the cell above
}

TEST_F(ShakeLayerView, AnEstimateStopsTheFocusAndAWarningHidesTheCells) {
    ShakeDetectionLayers layers(context());
    HypoEstimate estimate;
    estimate.id = QStringLiteral("hyp:live:1:1");
    setHypo(estimate);
    setTriggers({trigger(35.7, 139.7)});
    // The estimate was there before the triggers, so they start the pulse without moving the
    // camera.
    EXPECT_FALSE(flew());
    EXPECT_TRUE(layers.isPulsing());
    EXPECT_FALSE(scene.layers(MapSlot::ShakeDetection).isEmpty());

    // The triggers haven't changed since. Removing the estimate is enough to bring on the focus
    // that was held back.
    setHypo(std::nullopt);
    EXPECT_TRUE(flew());

    // A warning hides the cells; the memory goes with them, so the same
    // triggers focus again as soon as the warning ends.
    setActive({warning("A", 38, 142, 10, 7, testing::kInstantMs)});
    EXPECT_FALSE(layers.isPulsing());
    EXPECT_TRUE(scene.layers(MapSlot::ShakeDetection).isEmpty());
    clock.advance(11'000);  // past the automatic view's own pause for a key
    setActive({});
    EXPECT_TRUE(flew());
}

TEST_F(ShakeLayerView, FocusFollowsGrowthOfMoreThan18PercentAfter2Seconds) {
    ShakeDetectionLayers layers(context());
    setTriggers({trigger(35.0, 139.0), trigger(36.0, 140.0)});
    ASSERT_TRUE(flew());
    // With the 700 ms from flew(), 3.7 s have passed since the focus. The pause of 2 s is over, so
    // only the small growth can hold back the next one.
    clock.advance(3'000);
    // 10 % wider: a new key but no new focus.
    setTriggers({trigger(35.0, 139.0), trigger(36.0, 140.0), trigger(36.0, 140.2)});
    EXPECT_FALSE(flew());
    // Doubled, 4 s after the last focus: it refocuses.
    setTriggers(
        {trigger(35.0, 139.0), trigger(36.0, 140.0), trigger(36.0, 140.2), trigger(37.0, 141.0)});
    EXPECT_TRUE(flew());
    // Doubled again at once: too soon after that focus.
    setTriggers({trigger(35.0, 139.0), trigger(36.0, 140.0), trigger(36.0, 140.2),
                 trigger(37.0, 141.0), trigger(39.0, 143.0)});
    // The growth would be enough here, but just 0.7 s have passed since the last focus, so time
    // alone prevents it.
    EXPECT_FALSE(flew());
}

TEST_F(ShakeLayerView, AutoZoomOffPulsesButNeverMovesTheCamera) {
    // Switched off before the layers exist, so they meet the setting from their very first
    // triggers.
    changeSettings([](Settings& s) { s.autoZoom = false; });
    ShakeDetectionLayers layers(context());
    setTriggers({trigger(35.7, 139.7)});
    EXPECT_TRUE(layers.isPulsing());
    EXPECT_FALSE(flew());
    // The triggers are still in place, so it is the setting alone that ends the pulse.
    changeSettings([](Settings& s) { s.hypoEnabled = false; });
    EXPECT_FALSE(layers.isPulsing());
}

}  // namespace
}  // namespace varnek::shake_detection_test
