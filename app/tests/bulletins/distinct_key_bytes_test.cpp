/*
 * Checks that a set of text keys accepts each key once and still finds a thousand of them after
 * growing.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/bulletins/distinct_key_bytes.h"

namespace varnek {
namespace {

TEST(DistinctKeyBytes, KeepsEveryKeyOnceAsItGrows) {
    DistinctKeyBytes keys;
    for (int n = 0; n < 1000; ++n) {
        ASSERT_TRUE(keys.add(std::to_string(n)));
    }
    for (int n = 0; n < 1000; ++n) {
        ASSERT_TRUE(keys.contains(std::to_string(n)));
        ASSERT_FALSE(keys.add(std::to_string(n)));
    }
    EXPECT_FALSE(keys.contains("1000"));
    // Keys match as text, not as numbers: "1" is stored, "01" is not.
    EXPECT_FALSE(keys.contains("01"));
    EXPECT_FALSE(keys.contains(""));
    // The empty key is an ordinary key, absent until it is added.
    EXPECT_TRUE(keys.add(""));
    EXPECT_TRUE(keys.contains(""));
}

}  // namespace
}  // namespace varnek
