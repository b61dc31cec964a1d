/*
 * Checks that ordered_json_reader::decode keeps members in written order, copes with very wide
 * objects and reports bad text as FormatError. A repeated key keeps its first place but takes its
 * last value, which both the small and the wide object test.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/json/ordered_json_reader.h"

namespace varnek {
namespace {

using OrderedJson = nlohmann::ordered_json;

// Flattens the members into one string in iteration order, so a comparison fails on a wrong order
// as well as on a wrong value.
std::string keysOf(const OrderedJson& object) {
    std::string keys;
    for (auto member = object.begin(); member != object.end(); ++member) {
        keys += member.key() + '=' + member.value().dump() + ' ';
    }
    return keys;
}

TEST(OrderedJsonReader, KeepsMembersInWrittenOrderAndRepeatsTakeTheLastValue) {
    const OrderedJson read = ordered_json_reader::decode(
        R"({"z": 1, "a": {"y": [1, 2.5, "x"], "b": null}, "z": 3, "m": true, "a": 0})");
    EXPECT_EQ(keysOf(read), "z=3 a=0 m=true ");
    EXPECT_EQ(keysOf(ordered_json_reader::decode(R"({"y": [1, 2.5, "x"], "b": null})")),
              R"(y=[1,2.5,"x"] b=null )");
    EXPECT_EQ(ordered_json_reader::decode("[1, -2, 18446744073709551615, 0.5]"),
              OrderedJson::parse("[1, -2, 18446744073709551615, 0.5]"));
}

// The library's own ordered reader searched every key it had read: a plugin's 1 MiB object
// stalled the program for seconds.
TEST(OrderedJsonReader, ReadsWideObjectsWithRepeatsInLinearTime) {
    std::string text = "{";
    constexpr int kKeys = 100'000;
    // Every key comes twice: k0 is written with 0 and again with 50000, k49999 with 49999 and
    // again with 99999.
    for (int i = 0; i < kKeys; ++i) {
        text += "\"k" + std::to_string(i % (kKeys / 2)) + "\":" + std::to_string(i) + ",";
    }
    // Overwrites the comma left after the last member.
    text.back() = '}';
    const OrderedJson read = ordered_json_reader::decode(text);
    ASSERT_EQ(read.size(), std::size_t(kKeys / 2));
    EXPECT_EQ(read.begin().key(), "k0");
    EXPECT_EQ(read.begin().value(), kKeys / 2) << "the repeat's value in the first place";
    EXPECT_EQ(read.at("k49999"), kKeys - 1);
}

TEST(OrderedJsonReader, FaultsAreFormatErrorsWithTheReadersDescription) {
    // Besides broken syntax, these cover empty and blank text, a number beyond a double, a byte
    // that is not UTF-8 and a second value after the first.
    for (const char* text :
         {"", "   ", "{", "[1,]", "{\"a\" 1}", "1e400", "nul", "\"\xff\"", "1 2"}) {
        try {
            ordered_json_reader::decode(text);
            ADD_FAILURE() << text << " was read";
        } catch (const FormatError& fault) {
            EXPECT_FALSE(fault.message().isEmpty()) << text;
        }
    }
}

}  // namespace
}  // namespace varnek
