/*
 * Checks how text crosses the C interface: it comes in as pointer and length, with ill-formed
 * UTF-8 replaced, and goes out as owned C strings that take() copies and frees. The last test
 * feeds ill-formed bytes to a whole core and asks what its travel table kept.
 */
#include <gtest/gtest.h>

#include <string>

#include "api/c_text.h"
#include "core_test_support.h"
#include "json/parser.h"

namespace varnek_core {
namespace {

TEST(CText, EmptyPairsAreTheEmptyText) {
    // Either a null pointer or a zero length makes the text empty, whatever the other one says.
    // The third pair shows that the length, not a terminator, ends the text.
    EXPECT_EQ(api::from_c_text(nullptr, 5), "");
    EXPECT_EQ(api::from_c_text("abc", 0), "");
    EXPECT_EQ(api::from_c_text("abcdef", 3), "abc");
}

TEST(CText, IllFormedUtf8BecomesReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string bytes;
        std::string text;
    };
    // E3 80 could still have become a character, so both bytes share one replacement. After E0
    // only A0 to BF may follow, so E0, 80 and AF give one each.
    const Case cases[] = {
        {"a\xFF" "b", "a" + fffd + "b"},
        {"\xE3\x80", fffd},                       // truncated sequence: one replacement
        {"\xE3\x80" "x", fffd + "x"},
        {"\xE0\x80\xAF", fffd + fffd + fffd},     // overlong form
        {"\xED\xA0\x80", fffd + fffd + fffd},     // surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
        {"\xC0\xAF", fffd + fffd},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // valid emoji stays
        {"\xE9\x9C\x87\xE6\xBA\x90", "\xE9\x9C\x87\xE6\xBA\x90"},
        {"0123456789abcdef\xFF" "0123456789\xE3\x80", "0123456789abcdef" + fffd + "0123456789" + fffd},
        {"0123456\xE9\x9C\x87" "89abcdef", "0123456\xE9\x9C\x87" "89abcdef"},
    };
    // Starts filled, so that leftovers from an earlier use would show up in the decoded text.
    std::string buffer = "left from an earlier call";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(api::from_c_text(c.bytes.data(), c.bytes.size()), c.text);
        const std::string_view decoded = api::from_c_text(c.bytes.data(), c.bytes.size(), buffer);
        EXPECT_EQ(decoded, c.text);
        // Well-formed bytes are read where they are.
        EXPECT_EQ(decoded.data() == c.bytes.data(), c.bytes == c.text);
    }
}

TEST(CText, TextsHoldingNulCannotBeReturned) {
    EXPECT_EQ(api::to_c_string(std::string_view("a\0b", 3)), nullptr);
    EXPECT_EQ(testing::take(api::to_c_string("")), "");
    EXPECT_EQ(testing::take(api::to_c_string("震源")), "震源");
}

TEST(CText, ErrorObjectsStayValidJson) {
    const std::string object = api::error_object("bad \"quote\" and \\ backslash\n");
    EXPECT_EQ(object, R"({"error":"bad \"quote\" and \\ backslash\n"})");
    const json::Value parsed = json::parse(object);
    ASSERT_EQ(parsed.members.size(), 1U);
    EXPECT_EQ(parsed.members[0].key, "error");
    EXPECT_EQ(parsed.members[0].value.text, "bad \"quote\" and \\ backslash\n");
    EXPECT_EQ(api::error_object("core not initialized"), R"({"error":"core not initialized"})");
}

TEST(CText, LoadingReadsTheRestAfterIllFormedBytes) {
    auto core = testing::new_core();
    // The second row's distance is unreadable, so only that row drops out: the call still returns
    // 0, and 100 km comes from the last row.
    const std::string text = "\xFF header\nP 1 S 2 0 0\nP 3 S 4 0 \xFF\nP 5 S 6 0 100\n";
    ASSERT_EQ(varnek_core_load_travel_table(core.get(), text.data(), text.size()), 0);
    EXPECT_EQ(testing::take(varnek_core_table_info(core.get())),
              R"({"loaded":true,"max_distance_km":100.0})");
}

}  // namespace
}  // namespace varnek_core
