#include <gtest/gtest.h>

#include <string>

#include "io/json_depth.h"

namespace varnek {
namespace {

std::string nested(int depth, const std::string& inside = "1") {
    return std::string(std::size_t(depth), '[') + inside + std::string(std::size_t(depth), ']');
}

TEST(JsonDepth, CountsOnlyBracketsOutsideStrings) {
    const struct {
        const char* what;
        std::string text;
        bool within;
    } cases[] = {
        {"a scalar", "5", true},
        {"arrays to the limit", nested(json_depth::kMaxDepth), true},
        {"one array more", nested(json_depth::kMaxDepth + 1), false},
        {"objects and arrays mixed",
         nested(json_depth::kMaxDepth / 2, "{\"a\":" + nested(json_depth::kMaxDepth / 2) + "}"),
         false},
        {"closed levels free their depth",
         nested(json_depth::kMaxDepth) + "," + nested(json_depth::kMaxDepth), true},
        {"brackets in a string", "[\"" + std::string(1000, '[') + "\"]", true},
        {"an escaped quote keeps the string open", "[\"\\\"" + std::string(1000, '{') + "\"]",
         true},
        {"an escaped backslash closes it", "[\"\\\\\"" + nested(json_depth::kMaxDepth), false},
        {"stray closing brackets", std::string(1000, ']') + nested(json_depth::kMaxDepth), true},
    };
    for (const auto& [what, text, within] : cases) {
        EXPECT_EQ(json_depth::within(text), within) << what;
    }
}

}  // namespace
}  // namespace varnek
