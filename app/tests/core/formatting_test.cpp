/*
 * Fixes the texts that numbers and times are shown as. Two number formats are told apart:
 * formatNumber treats decimals as an upper limit and drops a fraction of zero, while fixedDecimals
 * writes that many places every time. They also differ for values that are not finite, the first
 * giving 不明 and the second a dash.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "texts/formatting.h"

namespace varnek {
namespace {

using namespace formatting;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct NumberCase {
    double value;
    int decimals;
    const char* text;
};

TEST(Formatting, Numbers) {
    // A whole value loses its fraction, so 3.0 becomes "3", and negative zero loses its sign.
    // Large values are written out in full, without an exponent.
    const NumberCase cases[] = {
        {3.0, 1, "3"},
        {3.14159, 1, "3.1"},
        {3.14159, 3, "3.142"},
        {-0.5, 1, "-0.5"},
        {-0.0, 1, "0"},
        {-12.0, 1, "-12"},
        {0.05, 1, "0.1"},
        {1e15, 1, "1000000000000000"},
        {std::nan(""), 1, "不明"},
        {kInfinity, 1, "不明"},
        {-kInfinity, 2, "不明"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatNumber(c.value, c.decimals), QString::fromUtf8(c.text));
    }
    // Zero counts as known; only a missing, NaN or infinite value does not.
    EXPECT_TRUE(isKnownNumber(0.0));
    EXPECT_FALSE(isKnownNumber(std::nullopt));
    EXPECT_FALSE(isKnownNumber(std::nan("")));
    EXPECT_FALSE(isKnownNumber(kInfinity));
}

TEST(Formatting, FixedDecimalsRoundTheHeldValueHalvesAwayFromZero) {
    const NumberCase cases[] = {
        {5.25, 1, "5.3"},  // an exact tie goes away from zero
        {-5.25, 1, "-5.3"},
        {2.5, 0, "3"},
        {0.125, 2, "0.13"},
        {0.15, 1, "0.1"},    // held as 0.1499…
        {1.005, 2, "1.00"},  // held as 1.00499…
        {9.96, 1, "10.0"},   // the carry reaches the integer part
        {999.5, 0, "1000"},
        {3.0, 2, "3.00"},
        {-0.04, 1, "0.0"},  // no minus sign on a written zero
        {-0.0, 0, "0"},
        {21.349, 1, "21.3"},
        {1e21, 0, "1000000000000000000000"},
        {5e-324, 3, "0.000"},
        {std::nan(""), 1, "\u2014"},
        {-kInfinity, 1, "\u2014"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fixedDecimals(c.value, c.decimals), QString::fromUtf8(c.text));
    }
}

TEST(Formatting, JapanAndChinaTimes) {
    // Japan time is UTC+9. In the second case 15:00:01.999 becomes 00:00:01 of the next day and
    // year, so the milliseconds are cut, not rounded.
    EXPECT_EQ(formatJstDateTime(QStringLiteral("2024-01-01T00:00:00Z")),
              QStringLiteral("2024/01/01 09:00:00"));
    EXPECT_EQ(formatJstDateTime(QStringLiteral("2024-12-31T15:00:01.999+00:00")),
              QStringLiteral("2025/01/01 00:00:01"));
    // Text that is not a time comes back unchanged instead of being blanked.
    EXPECT_EQ(formatJstDateTime(QStringLiteral("abc")), QStringLiteral("abc"));
    // Event times are shown at UTC+8 without year or seconds: 20:00 UTC is 04:00 the next day, and
    // a +08:00 input keeps its hour.
    EXPECT_EQ(formatEventTime(QStringLiteral("2024-01-01T20:00:00Z")),
              QStringLiteral("01/02 04:00"));
    EXPECT_EQ(formatEventTime(QStringLiteral("2024-01-01T20:00:00+08:00")),
              QStringLiteral("01/01 20:00"));
    EXPECT_EQ(formatEventTime(QString()), QString());
}

}  // namespace
}  // namespace varnek
