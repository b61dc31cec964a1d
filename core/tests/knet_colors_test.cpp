/*
 * Checks how a pixel colour is turned into a seismic intensity and a PGA value. color_to_position
 * places the colour on a scale, knet_color_to_shindo_pga converts a colour to the two values, and
 * the exported varnek_knet_colors answers a JSON list of colours with JSON text. A colour off the
 * scale is valid input with position 0, while a malformed list is refused as a whole.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core_test_support.h"
#include "json/parser.h"
#include "seismic/knet_color.h"
#include "varnek_core.h"

namespace forecast = varnek_core::seismic::forecast;
namespace json = varnek_core::json;
using ::testing::StartsWith;
using varnek_core::testing::error_message;
using varnek_core::testing::take;

namespace {

std::string knet_colors(const std::string& list) {
    return take(varnek_knet_colors(list.data(), list.size()));
}

}  // namespace

TEST(KnetColor, ReadsColoursBackToScalePositions) {
    struct Case {
        const char* what;
        std::uint8_t r, g, b;
        double position;
    };
    const Case cases[] = {
        // Red has hue 0, so its position comes from the brightness fit.
        {"red", 255, 0, 0, 0.890229},
        {"dark red", 128, 0, 0, 1.057554},
        {"yellow", 255, 255, 0, 0.511},
        {"green", 0, 255, 0, 0.297},
        {"orange", 255, 128, 0, 0.7215},
        // Off the scale: the hue fit goes negative, or too dark, grey or pale.
        {"blue", 0, 0, 255, 0.0},
        {"grey", 128, 128, 128, 0.0},
        {"black", 0, 0, 0, 0.0},
        {"brightness 0.1", 25, 0, 0, 0.0},
        {"pale red", 255, 100, 100, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(forecast::color_to_position(c.r, c.g, c.b), c.position, 0.01);
    }
    // At full brightness, v = 1, the terms of the fit add up to 0.890229. The dark red row agrees
    // with 1.2236 - 0.3282 v - 0.005171 v² at v = 128/255, and its 1.057554 shows that positions
    // above 1 are not cut off.
    EXPECT_DOUBLE_EQ(forecast::color_to_position(255, 0, 0), 1.2236 - 0.3282 - 0.005171);
}

TEST(KnetColor, ConvertsPositionsToIntensityAndPga) {
    // The expected numbers follow from the position p: intensity is 10p - 3 and PGA is 10^(5p -
    // 2). Yellow at 0.511 gives 2.11 and about 3.59.
    const auto red = forecast::knet_color_to_shindo_pga(255, 0, 0);
    EXPECT_NEAR(red.intensity, 5.90229, 1e-9);
    EXPECT_NEAR(red.pga_gal, 282.6, 0.05);
    const auto yellow = forecast::knet_color_to_shindo_pga(255, 255, 0);
    EXPECT_NEAR(yellow.intensity, 2.11, 0.01);
    EXPECT_NEAR(yellow.pga_gal, 3.59, 0.02);
}

TEST(KnetColorsExport, AnswersPairsInInputOrder) {
    const json::Value pairs = json::parse(knet_colors("[[255,0,0],[0,0,255],[255,255,0]]"));
    ASSERT_EQ(pairs.items.size(), 3u);
    EXPECT_NEAR(pairs.items[0].items[0].number, 5.90229, 1e-9);
    EXPECT_NEAR(pairs.items[0].items[1].number, 282.6, 0.05);
    EXPECT_NEAR(pairs.items[2].items[0].number, 2.11, 0.01);

    // Position 0 gives -3 and 10^-2, so an off-scale colour keeps its place in the answer as this
    // pair.
    EXPECT_EQ(knet_colors("[[0,0,255]]"), "[[-3.0,0.01]]");
    EXPECT_EQ(knet_colors("[ ]"), "[]");
}

TEST(KnetColorsExport, RefusesTheWholeListForOneBadColour) {
    // A channel must be an integer from 0 to 255. In the second row a good colour comes first, and
    // still no partial answer is given.
    const struct {
        const char* list;
        const char* message;
    } cases[] = {
        {"[[255,0]]", "invalid length 2, expected an array of length 3"},
        {"[[1,2,3],[255,0,0,0]]", "invalid length 4, expected an array of length 3"},
        {"[[256,0,0]]", "invalid value: integer `256`, expected u8"},
        {"[[1,-1,0]]", "invalid value: integer `-1`, expected u8"},
        {"[[12.5,0,0]]", "invalid type: floating point `12.5`, expected u8"},
        {"[[\"a\",0,0]]", "invalid type: string \"a\", expected u8"},
        {"[7]", "invalid type: integer `7`, expected an array of length 3"},
        {"{\"r\":1}", "invalid type: map, expected a sequence"},
        {"", "EOF while parsing a value"},
        {"[[1,2,3]] x", "trailing characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_THAT(error_message(knet_colors(c.list)), StartsWith(c.message));
    }
}
