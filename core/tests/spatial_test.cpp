/*
 * Checks the grid that narrows a search over bounding boxes to the features sharing a cell with
 * the query. The first test pins how degrees become raw row and column numbers and how those are
 * clamped into 0 to 255. The later ones build an index from a list of boxes, whose positions
 * become the feature numbers, then inspect its cells or query it. Query results are candidates by
 * cell, not exact overlaps.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "map/spatial.h"

namespace {

using namespace varnek_core;
using map::spatial::GridIndex;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every (row, column) whose cell holds the feature.
std::vector<std::pair<std::size_t, std::size_t>> cells_of(const GridIndex& index,
                                                          std::size_t feature) {
    // Scans row by row, so the pairs come out sorted, which the front, back and ElementsAre checks
    // below rely on. A feature entered twice in one cell would appear twice here.
    std::vector<std::pair<std::size_t, std::size_t>> cells;
    for (std::size_t row = 0; row < 256; ++row) {
        for (std::size_t column = 0; column < 256; ++column) {
            for (std::size_t entry : index.cell(row, column)) {
                if (entry == feature) {
                    cells.emplace_back(row, column);
                }
            }
        }
    }
    return cells;
}

TEST(GridCells, RawIndicesSaturateAndNeverGoBelowZero) {
    const double cell = map::spatial::kCellSize;
    // 360 degrees over 256 columns. Columns count east from -180, so longitude 0 gives 180 /
    // 1.40625 = 128.
    EXPECT_EQ(cell, 1.40625);
    EXPECT_EQ(map::spatial::raw_column(0, cell), 128);
    // The east edge lands one past the last column, so a raw index must be clamped before it
    // addresses a cell.
    EXPECT_EQ(map::spatial::raw_column(180, cell), 256);
    EXPECT_EQ(map::spatial::raw_column(-200, cell), 0);
    // Rows count south from latitude 90 with the same cell size, so the south pole is at 180 /
    // 1.40625 = 128.
    EXPECT_EQ(map::spatial::raw_row(90, cell), 0);
    EXPECT_EQ(map::spatial::raw_row(-90, cell), 128);
    EXPECT_EQ(map::spatial::raw_column(1e300, cell), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(map::spatial::raw_row(-kInf, cell), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(map::spatial::raw_column(-kInf, cell), 0);
    EXPECT_EQ(map::spatial::raw_column(kNaN, cell), 0);
    EXPECT_EQ(map::spatial::clamped(256), 255u);
    EXPECT_EQ(map::spatial::clamped(std::numeric_limits<std::int64_t>::max()), 255u);
    EXPECT_EQ(map::spatial::clamped(7), 7u);
}

TEST(GridIndex, EntersEachBoxInTheCellsItTouches) {
    const std::vector<geo::GeoBounds> boxes{
        {0, 0, 0, 0},                // one cell
        {-200, 10, -190, 20},        // wholly west of the grid
        geo::GeoBounds::empty(),     // an empty geometry
        {-180, -90, 180, 90},        // the world
        {-kInf, -kInf, kInf, kInf},  // beyond every edge
        {kNaN, kNaN, kNaN, kNaN},    // NaN indices count as 0
    };
    const GridIndex index = GridIndex::build(boxes);

    EXPECT_THAT(cells_of(index, 0), ElementsAre(std::pair<std::size_t, std::size_t>{64, 128}));
    std::vector<std::pair<std::size_t, std::size_t>> west;
    // Latitude 20 gives 70 / 1.40625 = 49.8 and latitude 10 gives 56.9, hence rows 49 to 56. Both
    // longitudes clamp to column 0.
    for (std::size_t row = 49; row <= 56; ++row) {
        west.emplace_back(row, 0);
    }
    EXPECT_EQ(cells_of(index, 1), west);
    EXPECT_THAT(cells_of(index, 2), IsEmpty());
    const auto world = cells_of(index, 3);
    // Latitudes span rows 0 to 128 inclusive, so the globe fills 129 rows; only the infinite box
    // reaches row 255.
    EXPECT_EQ(world.size(), 129u * 256u);
    EXPECT_EQ(world.front(), (std::pair<std::size_t, std::size_t>{0, 0}));
    EXPECT_EQ(world.back(), (std::pair<std::size_t, std::size_t>{128, 255}));
    EXPECT_EQ(cells_of(index, 4).size(), 256u * 256u);
    EXPECT_THAT(cells_of(index, 5), ElementsAre(std::pair<std::size_t, std::size_t>{0, 0}));
}

TEST(GridIndex, QueriesReturnEachFeatureOnceInAscendingOrder) {
    const std::vector<geo::GeoBounds> boxes{
        {10.1, -40, 10.2, -40},   // 0: southern cell
        {10.1, 40, 10.2, 40},     // 1: northern cell, visited first by a query
        {-200, 10, -190, 20},     // 2: west of the grid
        {0, 0, 0, 0},             // 3
        {0.1, -0.2, 0.2, -0.1},   // 4: same cell as 3
        {-60, -60, 60, 60},       // 5: many cells
        geo::GeoBounds::empty(),  // 6
    };
    const GridIndex index = GridIndex::build(boxes);
    // Feature 4 does not contain the point but shares its cell, so it is returned too.
    EXPECT_THAT(index.query({0, 0, 0, 0}), ElementsAre(3, 4, 5));
    EXPECT_THAT(index.query({-179, 15, -179, 15}), ElementsAre(2));
    EXPECT_THAT(index.query({-180, -90, 180, 90}), ElementsAre(0, 1, 2, 3, 4, 5));
    EXPECT_THAT(index.query({5, -45, 15, 45}), ElementsAre(0, 1, 5));
    // Repeating a query must give the same list, so nothing used to drop duplicates may carry
    // over.
    EXPECT_EQ(index.query({5, -45, 15, 45}), index.query({5, -45, 15, 45}));
}

TEST(GridIndex, InvertedQueryBoxesFindNothingUnlessBeyondOneEdge) {
    const GridIndex index =
        GridIndex::build(std::vector<geo::GeoBounds>{{-200, 10, -190, 20}, {0, 0, 0, 0}});
    // Longitude 10 falls in column 135 and 5 in column 131, so the column range runs backwards and
    // is empty.
    EXPECT_THAT(index.query({10, 0, 5, 1}), IsEmpty());
    EXPECT_THAT(index.query({0, 1, 1, 0}), IsEmpty());
    EXPECT_THAT(index.query(geo::GeoBounds::empty()), IsEmpty());
    // Both ends west of -180: the westernmost column is visited.
    EXPECT_THAT(index.query({-190, 15, -200, 15}), ElementsAre(0));
}

TEST(GridIndex, EmptyLayer) {
    const GridIndex index = GridIndex::build({});
    EXPECT_THAT(index.query({-180, -90, 180, 90}), IsEmpty());
}

}  // namespace
