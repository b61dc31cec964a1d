/*
 * Checks a ShakeMap grid's steps, its extremes in display units and its area for each intensity
 * class. Values are stored row by row from the south, with NaN for a cell without data, and the
 * expected results follow from that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "products/shakemap_grid.h"

namespace varnek {
namespace {

constexpr float kNoData = std::numeric_limits<float>::quiet_NaN();

// The bounds span 2° by 1°, and nothing ties the number of values to nx times ny, which lets tests
// pass short or empty lists.
ShakemapGrid grid(ShakemapMetric metric, int nx, int ny, QList<float> values) {
    ShakemapGrid g;
    g.metric = metric;
    g.nx = nx;
    g.ny = ny;
    g.west = 139.0;
    g.east = 141.0;
    g.south = 35.0;
    g.north = 36.0;
    g.values = std::move(values);
    return g;
}

TEST(ShakemapGrid, Steps) {
    // Points lie on the bounds, so five columns make four steps: 2° / 4 = 0.5°. With one point or
    // none the step is 0.
    EXPECT_DOUBLE_EQ(grid(ShakemapMetric::mmi, 5, 3, {}).dLon(), 0.5);
    EXPECT_DOUBLE_EQ(grid(ShakemapMetric::mmi, 5, 3, {}).dLat(), 0.5);
    EXPECT_EQ(grid(ShakemapMetric::mmi, 1, 1, {}).dLon(), 0.0);
    EXPECT_EQ(grid(ShakemapMetric::mmi, 0, 1, {}).dLat(), 0.0);
}

TEST(ShakemapGrid, ExtentReportsTheFirstMaximumInDisplayUnits) {
    // Rows from the south: row 0 = {1, 5}, row 1 = {5, NaN}, row 2 = {2, 0.5}.
    const ShakemapGrid mmi =
        grid(ShakemapMetric::mmi, 2, 3, {1.0f, 5.0f, 5.0f, kNoData, 2.0f, 0.5f});
    // The expected values are maximum, column, row and minimum. The 5 at column 1 of row 0 comes
    // before the one in row 1, and the NaN is skipped.
    EXPECT_EQ(mmi.extent(), (ShakemapGridExtent{5.0, 1, 0, 0.5}));

    const ShakemapGrid sameRow = grid(ShakemapMetric::mmi, 3, 1, {kNoData, 4.0f, 4.0f});
    EXPECT_EQ(sameRow.extent(), (ShakemapGridExtent{4.0, 1, 0, 4.0}));

    const std::optional<ShakemapGridExtent> pga =
        grid(ShakemapMetric::pga, 2, 1, {std::log(0.1f), std::log(0.5f)}).extent();
    ASSERT_TRUE(pga.has_value());
    // PGA is stored as a natural logarithm and shown as its exponential times 100, so ln 0.5 comes
    // out as 50.
    EXPECT_NEAR(pga->max, 50.0, 1e-4);
    EXPECT_NEAR(pga->min, 10.0, 1e-4);

    EXPECT_EQ(grid(ShakemapMetric::mmi, 2, 2, {kNoData, kNoData, kNoData, kNoData}).extent(),
              std::nullopt);
    EXPECT_EQ(grid(ShakemapMetric::mmi, 0, 0, {}).extent(), std::nullopt);
    // Fewer values than nx × ny: read as far as they go.
    EXPECT_EQ(grid(ShakemapMetric::mmi, 3, 3, {2.0f, 3.0f}).extent(),
              (ShakemapGridExtent{3.0, 1, 0, 2.0}));
}

TEST(ShakemapGrid, AreaByMmiClassOnTheSphere) {
    // Two rows at 0° and 1° north, two columns 1° apart: each row's cells
    // span ±0.5° of latitude around the row.
    ShakemapGrid g = grid(ShakemapMetric::mmi, 2, 2, {3.4f, 2.6f, 9.5f, kNoData});
    g.west = 10.0;
    g.east = 11.0;
    g.south = 0.0;
    g.north = 1.0;
    const double r2 = 40589753.12967744;
    const double rad = std::numbers::pi / 180.0;
    const auto band = [&](double centre) {
        // The area of a cell 1° wide on a sphere: its width in radians times the squared radius
        // times the difference of the sines of its edge latitudes.
        return rad * r2 * std::abs(std::sin((centre + 0.5) * rad) - std::sin((centre - 0.5) * rad));
    };
    const std::array<double, 10> areas = g.areaKmByMmiClass();
    // A class sits at its number minus one, and 3.4 and 2.6 both round to 3, hence index 2.
    EXPECT_NEAR(areas[2], 2 * band(0.0), 1e-6);  // class III twice in row 0
    EXPECT_NEAR(areas[9], band(1.0), 1e-6);      // 9.5 rounds to X
    EXPECT_NEAR(band(0.0), 12364.0, 1.0);        // about 111.2 km × 111.2 km
    double total = 0;
    for (double area : areas) {
        total += area;
    }
    // Three cells make up the whole sum, so the NaN cell adds to no class.
    EXPECT_NEAR(total, 2 * band(0.0) + band(1.0), 1e-6);

    g.metric = ShakemapMetric::pga;
    // Only MMI values have these classes; another metric leaves all ten areas at zero.
    EXPECT_EQ(g.areaKmByMmiClass(), (std::array<double, 10>{}));

    // A single row has a latitude step of 0, so its cells have no height and no area.
    const ShakemapGrid oneRow = grid(ShakemapMetric::mmi, 3, 1, {5.0f, 6.0f, 7.0f});
    EXPECT_EQ(oneRow.areaKmByMmiClass(), (std::array<double, 10>{}));
}

}  // namespace
}  // namespace varnek
