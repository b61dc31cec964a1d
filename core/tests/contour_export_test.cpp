/*
 * Traces contour lines through small grids whose answers can be worked out by hand, with JSON
 * going into the C function and JSON coming out. The helpers build the grid text and free the
 * returned string. The expected strings fix the order of cells, segments and end points as well as
 * the numbers. The last test calls the tracing functions directly, because the text reader refuses
 * such grids before they are traced.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core_test_support.h"
#include "map/contour.h"
#include "varnek_core.h"

namespace {

using namespace varnek_core;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using varnek_core::testing::take;

std::string contour(const std::string& grid, double level) {
    return take(varnek_contour(grid.data(), grid.size(), level));
}

// One cell between longitudes 0 and 1 and latitudes 1 and 0. Rows run southwards, so the values
// are top-left, top-right, bottom-left, bottom-right.
std::string unit_cell(const std::string& values) {
    return R"({"cols":2,"rows":2,"origin_lon":0,"origin_lat":1,"cell_lon":1,"cell_lat":1,"values":)" +
           values + "}";
}

TEST(Contour, TracesTheCellCases) {
    // Only the top-left corner is above 0.5, and each crossing is halfway along its edge: (0.5, 1)
    // on the top and (0, 0.5) on the left.
    EXPECT_EQ(contour(unit_cell("[1,0,0,0]"), 0.5), "[[[0.5,1.0],[0.0,0.5]]]");
    // Saddle: the top-right and bottom-left corners are cut off.
    EXPECT_EQ(contour(unit_cell("[1,0,0,1]"), 0.5),
              "[[[0.5,1.0],[1.0,0.5]],[[0.5,0.0],[0.0,0.5]]]");
    // The other diagonal is high here, yet the segments are the same: the split of a saddle does
    // not depend on which corners are above.
    EXPECT_EQ(contour(unit_cell("[0,1,1,0]"), 0.5),
              "[[[0.5,1.0],[1.0,0.5]],[[0.5,0.0],[0.0,0.5]]]");
    // A corner equal to the level counts as above.
    EXPECT_EQ(contour(unit_cell("[0.5,0,0,0]"), 0.5), "[[[0.0,1.0],[0.0,1.0]]]");
    // Neighbours closer than 1e-12 cross at the midpoint of their edge.
    EXPECT_EQ(contour(unit_cell("[0.5,0.4999999999999995,0,0]"), 0.5), "[[[0.5,1.0],[0.0,1.0]]]");
    // Values beyond rows x cols are ignored.
    EXPECT_EQ(contour(unit_cell("[1,0,0,0,7,7]"), 0.5), "[[[0.5,1.0],[0.0,0.5]]]");
}

TEST(Contour, LevelsThatLeaveEveryCornerOnOneSideGiveNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    // 5 and infinity put every corner below the level, -5 and minus infinity every corner above.
    // Ordering comparisons with NaN are false, which also leaves the corners alike.
    for (const double level : {inf, -inf, std::numeric_limits<double>::quiet_NaN(), 5.0, -5.0}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(contour(unit_cell("[1,0,0,1]"), level), "[]");
    }
}

TEST(Contour, FewerThanTwoRowsOrColumnsGiveNothing) {
    // The values do cross 0.5, but a single row or column has no cell to trace. The answer is an
    // empty list, not an error.
    EXPECT_EQ(
        contour(
            R"({"cols":3,"rows":1,"origin_lon":0,"origin_lat":0,"cell_lon":1,"cell_lat":1,"values":[0,1,0]})",
            0.5),
        "[]");
    EXPECT_EQ(
        contour(
            R"({"cols":1,"rows":3,"origin_lon":0,"origin_lat":0,"cell_lon":1,"cell_lat":1,"values":[0,1,0]})",
            0.5),
        "[]");
}

TEST(Contour, VisitsCellsRowByRowFromTheOrigin) {
    // A 3 x 3 grid with a peak in the middle: a diamond of four segments, listed
    // top-left, top-right, bottom-left, bottom-right cell.
    const std::string grid =
        R"({"cols":3,"rows":3,"origin_lon":10,"origin_lat":50,"cell_lon":2,"cell_lat":1,"values":[0,0,0,0,2,0,0,0,0]})";
    EXPECT_EQ(contour(grid, 1.0),
              "[[[12.0,49.5],[11.0,49.0]],[[13.0,49.0],[12.0,49.5]],"
              "[[11.0,49.0],[12.0,48.5]],[[13.0,49.0],[12.0,48.5]]]");
}

TEST(Contour, RefusedGridsGiveTheErrorObject) {
    struct Case {
        std::string grid;
        const char* message;
    };
    const Case cases[] = {
        {R"({"cols":2,"rows":2,"origin_lon":0,"origin_lat":1,"cell_lon":1,"cell_lat":1})",
         "missing field `values`"},
        {R"({"rows":2,"origin_lon":0})", "missing field `cols`"},
        {R"({"cols":2,"cols":2})", "duplicate field `cols`"},
        {R"({"cols":2.5,"rows":2,"origin_lon":0,"origin_lat":1,"cell_lon":1,"cell_lat":1,"values":[]})",
         "invalid type: floating point `2.5`"},
        {R"({"cols":-2,"rows":2,"origin_lon":0,"origin_lat":1,"cell_lon":1,"cell_lat":1,"values":[]})",
         "invalid value: integer `-2`"},
        {unit_cell("[1,0,null,0]"), "invalid type: null, expected f64"},
        {R"([2,2,0,1,1,1])", "invalid length 6, expected struct ScalarGrid with 7 elements"},
        {unit_cell("[1,0,0]"), "invalid length 3, expected 4 values for 2 rows x 2 cols"},
        {R"({"cols":4294967296,"rows":4294967296,"origin_lon":0,"origin_lat":1,"cell_lon":1,"cell_lat":1,"values":[1,2,3,4]})",
         "grid of 4294967296 rows x 4294967296 cols is too large"},
        {unit_cell("[1,0,0,0]") + "]", "trailing characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        const std::string result = contour(c.grid, 0.5);
        // The pattern has to match the whole answer, so a position must follow each message.
        EXPECT_THAT(result, MatchesRegex(R"(\{"error":".* at line [0-9]+ column [0-9]+"\})"));
        EXPECT_THAT(result, HasSubstr(c.message));
    }
}

TEST(Contour, IncompleteGridIsNeverTracedInternally) {
    map::contour::ScalarGrid grid{2, 2, 0, 1, 1, 1, {1, 0, 0}};
    EXPECT_FALSE(map::contour::has_all_values(grid));
    EXPECT_TRUE(map::contour::contour_segments(grid, 0.5).empty());
    // 2^33 x 2^33 = 2^66 would wrap to 0 in 64 bits, a count that three values would satisfy, so
    // value_count gives no number instead.
    grid.rows = grid.cols = std::size_t{1} << 33;
    EXPECT_FALSE(map::contour::value_count(grid).has_value());
    EXPECT_TRUE(map::contour::contour_segments(grid, 0.5).empty());
}

}  // namespace
