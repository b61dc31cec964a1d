/*
 * Fits a box of coordinates into a map view and checks the camera that comes out, on an 800 by 600
 * view whose zoom stops at 11. Four cases compare the zoom with a known number: a cap, a floor, a
 * whole level and a box with no extent. The other has no zoom to compare, so the box is projected
 * back to the screen and measured against the padded view.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "map/kit/widget/map_controller.h"

namespace varnek {
namespace {

TEST(MapController, FitBoundsPlacesTheBoxInsideThePaddingWithinTheZoomLimits) {
    const LatLngBounds japan{30, 130, 40, 145};
    const struct {
        const char* name;
        LatLngBounds bounds;
        MapFitOptions options;
        double zoom;  // NaN: the fitted zoom, checked by the box's placement
    } cases[] = {
        {"fitted", japan, {QMarginsF(40, 10, 20, 30)}, std::numeric_limits<double>::quiet_NaN()},
        {"capped", japan, {{}, 0, 4.5}, 4.5},
        {"lowest", japan, {{}, 7.2}, 7.2},
        {"whole", japan, {{}, 0, {}, true}, 6},  // log2(800 / (15 / 360 · 256)) = 6.23
        {"a point goes to the map's highest", {35, 135, 35, 135}, {{}, 0, 20}, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapController controller(MapCamera({0, 0}, 3, QSizeF(800, 600)), 3, 11);
        controller.fitBounds(c.bounds, c.options);
        const MapCamera& camera = controller.camera();
        // NaN equals nothing, itself included, so the marker has to be found with isnan.
        if (!std::isnan(c.zoom)) {
            EXPECT_NEAR(camera.zoom(), c.zoom, 1e-9);
            continue;
        }
        const QPointF southWest = camera.latLngToScreen({japan.south, japan.west});
        const QPointF northEast = camera.latLngToScreen({japan.north, japan.east});
        const QMarginsF pad = c.options.padding;
        // Inside the padding, touching it on one axis, centred on both.
        const QRectF box(QPointF(southWest.x(), northEast.y()),
                         QPointF(northEast.x(), southWest.y()));
        // Margins of 40, 10, 20 and 30 leave x 40 to 780 and y 10 to 570, centred on (410, 290)
        // and not on the view's (400, 300).
        const QRectF free = QRectF(0, 0, 800, 600).marginsRemoved(pad);
        EXPECT_TRUE(free.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(box));
        EXPECT_TRUE(std::abs(box.width() - free.width()) < 1e-6 ||
                    std::abs(box.height() - free.height()) < 1e-6);
        EXPECT_NEAR(box.center().x(), free.center().x(), 1e-6);
        EXPECT_NEAR(box.center().y(), free.center().y(), 1e-6);
    }
}

}  // namespace
}  // namespace varnek
