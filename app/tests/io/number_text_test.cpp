/*
 * Fixes the exact spelling of numbers and JSON values as text. numberText is checked on doubles
 * alone, then json_text::textForm on whole documents, where numbers follow the same exponent
 * bounds. The last test builds a document level by level up to json_depth::kMaxDepth to find where
 * printing stops.
 */
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/json/json_depth.h"
#include "io/json/json_text.h"
#include "io/number_text.h"

namespace varnek {
namespace {

TEST(NumberText, ShortestRoundTripWithPointAndExponentBounds) {
    // The bounds are tested from both sides: 1e20 is written out in full and 1e21 takes an
    // exponent, as 0.000001 is written out and 1e-7 is not.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {60.0, "60.0"},
        {2.5, "2.5"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123456.789, "123456.789"},
        {1e20, "100000000000000000000.0"},
        {1e21, "1e+21"},
        {-1.5e21, "-1.5e+21"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0.000001, "0.000001"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(numberText(value), QString::fromLatin1(text)) << text;
        // NaN equals nothing, itself included, so only finite values can be compared after reading
        // back. Since -0.0 == 0.0, the sign of zero is checked by the text alone.
        if (std::isfinite(value)) {
            EXPECT_EQ(numberText(value).toDouble(), value) << text << " reads back";
        }
    }
}

TEST(JsonTextForm, SpellsEveryJsonType) {
    const struct {
        const char* json;
        const char* text;
    } cases[] = {
        {R"("plain")", "plain"},
        {"60", "60"},
        {"-7", "-7"},
        {"18446744073709551615", "18446744073709551615"},
        {"1.0", "1.0"},
        {"1e21", "1e+21"},
        {"1e-7", "1e-7"},
        {"true", "true"},
        {"false", "false"},
        {"null", "null"},
        {R"([1, 2.0, "a\"b", null, [true]])", R"([1,2.0,"a\"b",null,[true]])"},
        {R"({"b": 1, "a": {"c": 1e300}})", R"({"b":1,"a":{"c":1e+300}})"},
    };
    // Parsing into ordered_json keeps the members as written, so b stays ahead of a in the last
    // case.
    for (const auto& [json, text] : cases) {
        EXPECT_EQ(json_text::textForm(nlohmann::ordered_json::parse(json)), QString::fromUtf8(text))
            << json;
    }
    EXPECT_EQ(json_text::toText(nlohmann::json()), QString()) << "toText keeps null empty";
}

TEST(JsonTextForm, RefusesToPrintPastTheDepthGuard) {
    nlohmann::ordered_json deepest = nlohmann::ordered_json::array();
    // The empty array is already level one, so the loop starts at 1 and ends with exactly
    // kMaxDepth levels.
    for (int level = 1; level < json_depth::kMaxDepth; ++level) {
        deepest = nlohmann::ordered_json::array({deepest});
    }
    // Each level prints one opening and one closing bracket, and nothing else.
    EXPECT_EQ(json_text::textForm(deepest).size(), 2 * json_depth::kMaxDepth);
    EXPECT_THROW(json_text::textForm(nlohmann::ordered_json::array({deepest})), FormatError);
}

}  // namespace
}  // namespace varnek
