/*
 * Pins down how plugin_protocol turns loosely typed JSON values into numbers, texts, colours and
 * points. Each test runs a table of JSON texts through pluginJson and one conversion, and names
 * the JSON text when a row fails. An unusable value gives nullopt, a fallback text or an empty
 * list. The exception is asInt, which throws RangeError for numbers that don't fit 64 bits.
 */
#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "plugins/plugin_json.h"
#include "plugins/protocol/plugin_protocol.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

using testing::pluginJson;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The text grammar is decimal only. Surrounding blanks, a sign and a bare point beside digits are
// accepted, while hex, a decimal comma and an exponent without digits are not. Infinity counts
// only in that exact spelling. Too large a value becomes infinite and too small a one 0, but zero
// digits stay 0 even with a huge exponent.
TEST(PluginProtocolValues, AsDoubleReadsNumbersAndDecimalTexts) {
    const struct {
        const char* json;
        std::optional<double> value;
    } cases[] = {
        {"5", 5.0},
        {"-2.5", -2.5},
        {"18446744073709551615", 18446744073709551615.0},
        {R"("  3.5 ")", 3.5},
        {R"("1e3")", 1000.0},
        {R"("+7")", 7.0},
        {R"("-.5")", -0.5},
        {R"("1.")", 1.0},
        {R"("1.5E-2")", 0.015},
        {R"("Infinity")", kInfinity},
        {R"("-Infinity")", -kInfinity},
        {R"("1e400")", kInfinity},
        {R"("-1e400")", -kInfinity},
        {R"("1e-400")", 0.0},
        {R"("0.0000e999999999999")", 0.0},
        {R"("nan")", std::nullopt},
        {R"("inf")", std::nullopt},
        {R"("infinity")", std::nullopt},
        {R"("abc")", std::nullopt},
        {R"("1,5")", std::nullopt},
        {R"("0x10")", std::nullopt},
        {R"("1e")", std::nullopt},
        {R"(".")", std::nullopt},
        {R"("")", std::nullopt},
        {R"("1 2")", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {"[1]", std::nullopt},
        {R"({"a": 1})", std::nullopt},
    };
    for (const auto& [json, value] : cases) {
        EXPECT_EQ(plugin_protocol::asDouble(pluginJson(json)), value) << json;
    }
    // NaN never equals itself, so it can't be a row of the table above.
    const std::optional<double> nan = plugin_protocol::asDouble(pluginJson(R"(" NaN ")"));
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
}

// JSON integers must not pass through double: 9223372036854775807 would round up to 2^63 and no
// longer fit. The lower limit is exactly -2^63, so it is accepted even when written with a
// fraction.
TEST(PluginProtocolValues, AsIntRoundsHalvesAwayFromZero) {
    const struct {
        const char* json;
        std::optional<qint64> value;
    } cases[] = {
        {R"("2.5")", 3},
        {R"("-2.5")", -3},
        {R"(" 7 ")", 7},
        {"2.4999", 2},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"-9223372036854775808.0", std::numeric_limits<qint64>::min()},
        {R"("abc")", std::nullopt},
        {"null", std::nullopt},
        {"false", std::nullopt},
    };
    for (const auto& [json, value] : cases) {
        EXPECT_EQ(plugin_protocol::asInt(pluginJson(json)), value) << json;
    }
}

// Not-a-number, the infinities and finite values beyond 64 bits fail the reader that asked.
TEST(PluginProtocolValues, AsIntFailsBeyondSixtyFourBits) {
    // 9223372036854775807.0 is parsed as a double and becomes 2^63, one more than the largest
    // qint64, so it throws although the same digits without ".0" are accepted.
    for (const char* json : {R"("NaN")", R"("Infinity")", R"("-Infinity")", "1e300", "-1e300",
                             "9223372036854775808", "9223372036854775807.0", R"("1e19")"}) {
        EXPECT_THROW(plugin_protocol::asInt(pluginJson(json)), RangeError) << json;
    }
}

// Text comes back without its quotes, and other values as compact JSON. Only null takes the
// fallback, and 1.0 keeps its fraction.
TEST(PluginProtocolValues, AsStringIsTheTextFormOrTheFallback) {
    const struct {
        const char* json;
        const char* text;
    } cases[] = {
        {"null", "fallback"},
        {R"("x")", "x"},
        {"5", "5"},
        {"1.0", "1.0"},
        {"1e21", "1e+21"},
        {"true", "true"},
        {R"([1, "a"])", R"([1,"a"])"},
        {R"({"k": null})", R"({"k":null})"},
    };
    for (const auto& [json, text] : cases) {
        EXPECT_EQ(plugin_protocol::asString(pluginJson(json), QStringLiteral("fallback")),
                  QString::fromUtf8(text))
            << json;
    }
    // Without a fallback argument, null gives an empty text.
    EXPECT_EQ(plugin_protocol::asString(pluginJson("null")), QString());
}

// Colours are alpha, red, green, blue. Six hex digits get alpha FF, eight bring their own, leading
// # signs are dropped and names ignore case. An integer is taken as it is, so 16711680 gives
// 0x00FF0000 with alpha 0, and it must lie within 0 to 4294967295. "-FFFFFFF" has the right
// length, so a length check alone would let its sign through to the number parser.
TEST(PluginProtocolValues, ParseColor) {
    const struct {
        const char* json;
        std::optional<quint32> color;
    } cases[] = {
        {R"("#ff0000")", 0xFFFF0000},
        {R"("80FF0000")", 0x80FF0000},
        {R"(" #80ff0000 ")", 0x80FF0000},
        {R"("Red")", 0xFFFF4444},
        {R"("GRAY")", 0xFF999999},
        {R"("transparent")", 0x00000000},
        {R"("##00ff00")", 0xFF00FF00},
        {R"("#F00")", std::nullopt},
        {R"("gg0000")", std::nullopt},
        {R"("-FFFFFFF")", std::nullopt},
        {R"("+FFFFFFF")", std::nullopt},
        {R"("0x00ff00")", std::nullopt},
        {R"("")", std::nullopt},
        {"16711680", 0x00FF0000},
        {"0", 0x00000000},
        {"4294967295", 0xFFFFFFFF},
        {"4294967296", std::nullopt},
        {"-1", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"16711680.0", std::nullopt},
        {"true", std::nullopt},
        {"[255]", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& [json, color] : cases) {
        EXPECT_EQ(plugin_protocol::parseColor(pluginJson(json)), color) << json;
    }
}

// In text, ";" and "|" separate points and each point uses its first two numbers. Unusable parts
// are skipped without losing the others. In a list, a point is an array or an object, where lat
// goes before latitude and a null lon gives way to longitude. A single object outside a list gives
// no points.
TEST(PluginProtocolValues, ParsePointsLatitudeFirst) {
    const struct {
        const char* json;
        QList<PluginPoint> points;
    } cases[] = {
        {R"("35.1,139.2; 35.2,139.3")", {{35.1, 139.2}, {35.2, 139.3}}},
        {R"("35.1,139.2|x,1|7")", {{35.1, 139.2}}},
        {R"("1, 2, 3;;4,5")", {{1, 2}, {4, 5}}},
        {R"([[35, 139], {"latitude": 36, "lng": 140}, [1]])", {{35, 139}, {36, 140}}},
        {R"([["35", "139", 9], {"lat": 1, "latitude": 2, "lon": null, "longitude": 3}])",
         {{35, 139}, {1, 3}}},
        {R"([{"lat": 1}, {"lon": 2}, "1,2", 5, [null, 1]])", {}},
        {"5", {}},
        {R"({"lat": 1, "lon": 2})", {}},
    };
    for (const auto& [json, points] : cases) {
        EXPECT_EQ(plugin_protocol::parsePoints(pluginJson(json)), points) << json;
    }
}

}  // namespace
}  // namespace varnek
