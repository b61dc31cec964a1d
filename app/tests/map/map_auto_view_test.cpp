/*
 * Steps a virtual clock to check when the automatic view accepts a fit to bounds and how the
 * flight then moves the camera. Tests call fitBounds, advance the clock and read the camera back
 * from the controller, so no real time passes. The refusals depend on the key, the time since the
 * last fit and recent user input.
 */
#include <gtest/gtest.h>

#include "map/kit/widget/map_controller.h"
#include "map/map_auto_view.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

const LatLngBounds kJapan{30, 130, 40, 145};
const QMarginsF kMargins(36, 36, 36, 36);

class MapAutoViewTest : public ::testing::Test {
protected:
    MapAutoViewTest()
        : controller(MapCamera({38.6, 138.5}, 6, QSizeF(1200, 800)), 3, 11),
          autoView(controller, clock) {}

    // Members are built in declaration order and autoView's constructor takes the other two, so it
    // has to stay last.
    testing::VirtualClock clock;
    MapController controller;
    MapAutoView autoView;
};

TEST_F(MapAutoViewTest, FitsKeepTheirSpacingAndTheSameKeyPauses) {
    // The delays bracket two limits: another key is refused after 500 ms and accepted after 900,
    // the same key refused after 5 s and accepted after 11.
    const struct {
        const char* name;
        QString firstKey, secondKey;
        qint64 afterMs;
        bool accepted;
    } cases[] = {
        {"another key too soon", "a", "b", 500, false},
        {"another key in time", "a", "b", 900, true},
        {"same key too soon", "a", "a", 5'000, false},
        {"same key again", "a", "a", 11'000, true},
        {"empty key is never the same", "", "", 900, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        autoView.reset();
        EXPECT_TRUE(autoView.fitBounds(kJapan, c.firstKey, kMargins));
        clock.advance(c.afterMs);
        EXPECT_EQ(autoView.fitBounds(kJapan, c.secondKey, kMargins), c.accepted);
        clock.advance(20'000);
    }
}

TEST_F(MapAutoViewTest, UserInteractionHoldsFitsAndStopsAFlightWhereItIs) {
    ASSERT_TRUE(autoView.fitBounds({20, 100, 30, 110}, "far", kMargins));
    clock.advance(160);
    autoView.markUserInteracting();
    const MapCamera stoppedAt = controller.camera();
    // The longitude has left its start at 138.5, so the flight really was under way when the user
    // stopped it.
    EXPECT_NE(stoppedAt.center().longitude, 138.5);
    clock.advance(1000);
    EXPECT_EQ(controller.camera().center(), stoppedAt.center());
    EXPECT_TRUE(autoView.userInteracting());
    EXPECT_FALSE(autoView.fitBounds(kJapan, "next", kMargins));
    clock.advance(600);  // 1.6 s after the pointer
    EXPECT_FALSE(autoView.userInteracting());
    EXPECT_TRUE(autoView.fitBounds(kJapan, "next", kMargins));
}

TEST_F(MapAutoViewTest, PointBoundsGiveNoFlightButStillCount) {
    EXPECT_FALSE(autoView.fitBounds({35, 135, 35, 135}, "point", kMargins));
    clock.advance(500);
    EXPECT_FALSE(autoView.fitBounds(kJapan, "other", kMargins));
    clock.advance(400);
    // This is 900 ms after the point fit but only 400 after the refused one, so a refusal does not
    // restart the wait.
    EXPECT_TRUE(autoView.fitBounds(kJapan, "other", kMargins));
}

TEST_F(MapAutoViewTest, FliesTheShorterWayAcrossTheAntimeridianAndEases) {
    controller.move({10, 170}, 6);
    // A 0.2° box around -175 needs zoom 12.3 in this view; the fit caps it at 10.
    ASSERT_TRUE(autoView.fitBounds({9.9, -175.1, 10.1, -174.9}, "east", kMargins));
    double furthestEast = 170;
    double previous = 170;
    for (int frame = 0; frame < 50; ++frame) {
        clock.advance(16);
        const double longitude = controller.camera().center().longitude;
        EXPECT_GE(longitude, previous);
        previous = longitude;
        furthestEast = std::max(furthestEast, longitude);
        if (frame == 10) {
            // Ease-out: past the middle of the way after a quarter of the time.
            EXPECT_GT(longitude, 170 + 15.0 / 2);
        }
    }
    // -175 is reached as 185, which is 15 degrees east of 170 instead of 345 degrees west.
    EXPECT_DOUBLE_EQ(furthestEast, 185);
    EXPECT_DOUBLE_EQ(controller.camera().center().latitude, 10);
    EXPECT_DOUBLE_EQ(controller.camera().zoom(), 10);
}

TEST(MapAutoView, BoundsSignatureHasThreeDecimals) {
    // Bounds that differ only past the third decimal share a signature: 30.1254 and 30.1251 both
    // give 30.125.
    EXPECT_EQ(MapAutoView::boundsSignature({30.1254, 130, 40.5, 145.25}, "x"),
              "x:30.125:130.000:40.500:145.250");
}

}  // namespace
}  // namespace varnek
