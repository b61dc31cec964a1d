/*
 * Checks how a map that repeats the world sideways treats longitudes past the antimeridian. A
 * camera may be centred beyond 180 degrees; from its visible span comes a list of whole-world
 * shifts, and each shift gives a camera moved by that many turns, through which ordinary data can
 * be drawn. The projection underneath must therefore leave longitudes unwrapped on the way back
 * from pixels.
 */
#include <gtest/gtest.h>

#include "map/kit/projection/map_camera.h"
#include "map/kit/projection/map_crs.h"
#include "map/kit/projection/world_wrap.h"

namespace varnek {
namespace {

TEST(WorldWrap, NormalizeLongitudeKeepsBoundsAndWrapsTheRest) {
    // Both bounds stay as given, yet values outside the range wrap with -180 as the result on the
    // seam: 540 becomes -180, not 180.
    const struct {
        double in, out;
    } cases[] = {{180, 180},  {-180, -180},  {190, -170}, {-190, 170},
                 {540, -180}, {359.5, -0.5}, {0, 0},      {-540.25, 179.75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_DOUBLE_EQ(world_wrap::normalizeLongitude(c.in), c.out);
    }
}

TEST(WorldWrap, CopiesFollowTheVisibleSpan) {
    const struct {
        double longitude, zoom, width;
        QList<int> copies;
    } cases[] = {
        {0, 3, 800, {0}},
        {179, 3, 800, {0, 1}},
        {190, 3, 800, {0, 1}},
        {-179, 3, 800, {-1, 0}},
        // 12 worlds of 256 px: the 7 around the middle.
        {0, 0, 12 * 256, {-3, -2, -1, 0, 1, 2, 3}},
        {400, 0, 12 * 256, {-2, -1, 0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.longitude);
        // At zoom 3 the world is 2048 px wide, so 800 px show about 140.6 degrees. Around 179 that
        // is roughly 108.7 to 249.3, which crosses 180 and needs copy 1 as well. A centre of 400
        // lies in copy 1, so its seven copies run from -2 to 4.
        const MapCamera camera({0, c.longitude}, c.zoom, QSizeF(c.width, 600));
        EXPECT_EQ(world_wrap::worldCopyShifts(camera), c.copies);
    }
}

TEST(WorldWrap, CopyCameraShiftsTheCentreAndClampsItsBounds) {
    const MapCamera atAntimeridian({0, 190}, 3, QSizeF(800, 600));
    EXPECT_DOUBLE_EQ(world_wrap::cameraForWorldCopy(atAntimeridian, 1).center().longitude, -170);

    // 80 degrees of longitude at zoom 3 are 80 / 360 * 2048 px.
    const MapCamera spanning({0, 210}, 3, QSizeF(80.0 / 360.0 * 2048.0, 600));
    // The real camera sees 170 to 250. One turn back that is -190 to -110, and the west edge is
    // cut at -180, so the copy does not draw what copy 0 already shows.
    const MapCamera copy = world_wrap::cameraForWorldCopy(spanning, 1);
    EXPECT_NEAR(copy.visibleBounds().west, -180, 1e-9);
    EXPECT_NEAR(copy.visibleBounds().east, -110, 1e-9);
    EXPECT_NEAR(copy.visibleBounds().north, -copy.visibleBounds().south, 1e-9);
    // The copy camera draws data of longitude λ where λ + 360 lies in the real one.
    EXPECT_NEAR(copy.latLngToScreen({10, -150}).x(), spanning.latLngToScreen({10, 210}).x(), 1e-6);
}

TEST(WrappingEpsg3857, ForwardIsStandardAndInverseKeepsLongitude) {
    const MapProjection& projection = WrappingEpsg3857::instance().projection();
    EXPECT_NEAR(projection.projectXY({0, 180}).x(), 20'037'508.34, 0.005);
    // Latitudes beyond the Web Mercator limit of about 85.05 degrees are clamped to it, as the
    // projection would otherwise run towards infinity at the pole.
    EXPECT_NEAR(projection.projectXY({89.9, 0}).y(), projection.projectXY({85.0511287798, 0}).y(),
                1e-6);
    // Two half circumferences east come back as 360 rather than 0; wrapping here would throw a
    // camera past the antimeridian back across the world.
    EXPECT_NEAR(projection.unprojectXY({2 * 20'037'508.342789244, 0}).longitude, 360, 1e-9);
    EXPECT_DOUBLE_EQ(projection.unprojectXY({0, 1e9}).latitude, 90);

    const MapCrs& crs = WrappingEpsg3857::instance();
    EXPECT_EQ(crs.latLngToPixel({0, 0}, 2), QPointF(512, 512));
    // The fractional zoom and the longitude of 190 check that the round trip neither rounds the
    // scale nor wraps.
    const LatLng back = crs.pixelToLatLng(crs.latLngToPixel({35.5, 190}, 7.3), 7.3);
    EXPECT_NEAR(back.latitude, 35.5, 1e-9);
    EXPECT_NEAR(back.longitude, 190, 1e-9);
}

}  // namespace
}  // namespace varnek
