/*
 * Checks when PluginFloodGuard calls a program's output a flood, with made-up times in place of a
 * clock. The helper turns a list of counts per second into one floods() call per line and returns
 * how long after the first call the answer turned true, or nothing if it stayed false. The table
 * runs steady rates, bursts and a dip through it and compares that time to the millisecond.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "plugins/runtime/plugin_flood_guard.h"

namespace varnek {
namespace {

// Feeds the guard each second's count, spread evenly over that second, from an arbitrary
// moment on; how long after the first it trips.
std::optional<qint64> tripsAfterMs(const std::vector<int>& perSecond) {
    PluginFloodGuard guard;
    // Not a whole second: a guard cutting its seconds at multiples of 1,000 would see just 655 ms
    // of lines in the first one and miss the expected times.
    constexpr qint64 kStartMs = 7'345;
    for (size_t second = 0; second < perSecond.size(); ++second) {
        for (int n = 0; n < perSecond[second]; ++n) {
            // A second with a count of 0 makes no call, so nothing is divided by zero and the
            // guard sees only a gap in time.
            const qint64 after = qint64(second) * 1000 + qint64(n) * 1000 / perSecond[second];
            if (guard.floods(kStartMs + after)) {
                return after;
            }
        }
    }
    return std::nullopt;
}

TEST(PluginFloodGuard, StopsOnlyARateAboveTwoHundredKeptForFiveSeconds) {
    // Four seconds over the rate follow the dip, one too few to trip; the ninth second added below
    // makes five, hence 8,000 + 666 ms.
    const std::vector<int> dipInSecondFour = {300, 300, 300, 150, 300, 300, 300, 300};
    std::vector<int> fiveAfterTheDip = dipInSecondFour;
    fiveAfterTheDip.push_back(300);
    const struct {
        const char* name;
        std::vector<int> perSecond;
        std::optional<qint64> tripsAfterMs;
    } cases[] = {
        {"199 a second for 10 s", std::vector<int>(10, 199), std::nullopt},
        {"200 a second for 10 s", std::vector<int>(10, 200), std::nullopt},
        {"201 a second for 4 s", std::vector<int>(4, 201), std::nullopt},
        // At the 201st of the fifth second.
        {"201 a second for 5 s", std::vector<int>(5, 201), 4'000 + 1'000 * 200 / 201},
        {"a 2 s burst at 5,000 a second", {5'000, 5'000, 0, 0, 0, 0, 0}, std::nullopt},
        {"a 4 s burst at 5,000 a second", {5'000, 5'000, 5'000, 5'000, 0, 5'000}, std::nullopt},
        {"a burst every other second",
         {5'000, 0, 5'000, 0, 5'000, 0, 5'000, 0, 5'000},
         std::nullopt},
        {"a dip in second 4 starts the count again", dipInSecondFour, std::nullopt},
        {"five seconds over after the dip", fiveAfterTheDip, 8'000 + 1'000 * 200 / 300},
        {"300 a second from the start", std::vector<int>(60, 300), 4'000 + 1'000 * 200 / 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tripsAfterMs(c.perSecond), c.tripsAfterMs);
    }
}

}  // namespace
}  // namespace varnek
