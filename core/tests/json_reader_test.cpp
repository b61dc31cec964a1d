/*
 * Pins down how JSON text is read into C++ values and written back. The RecordSchema and
 * EnumSchema specialisations describe two local types, and read_document works from them. The
 * reader tests turn a ReadError into its message, so a failed read is compared as plain text, line
 * and column included. The writer tests compare exact output, from single numbers to whole
 * documents.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "json/schema.h"

namespace varnek_core {

namespace {
// A document must give a, even though it has an initializer here. b may be absent or null, and c
// must be present but may be empty.
struct Probe {
    double a = 0;
    std::optional<std::string> b;
    std::vector<std::int32_t> c;
};
enum class Shape { Point, Line };
}  // namespace

// Specialisations must sit in a namespace that encloses json, so the unnamed namespace is closed
// before them and opened again afterwards.
template <>
struct json::EnumSchema<Shape> {
    static constexpr std::array variants{std::pair{std::string_view("point"), Shape::Point},
                                         std::pair{std::string_view("line"), Shape::Line}};
};

template <>
struct json::RecordSchema<Probe> {
    static constexpr std::string_view name = "Probe";
    // The tuple order is the order of elements in the array form, of members in written text, and
    // of the report on missing fields: {"b":"x"} lacks both a and c, and a is named.
    static constexpr auto fields = std::make_tuple(
        json::field("a", &Probe::a), json::field("b", &Probe::b), json::field("c", &Probe::c));
};

namespace {

// The reader's message for text, or "ok" when it reads.
std::string outcome(const std::string& text) {
    try {
        json::read_document<Probe>(text);
        return "ok";
    } catch (const json::ReadError& error) {
        return error.what();
    }
}

TEST(JsonReader, ConformanceTable) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Columns count from 1 and tell how far the reader had got. In {"a":"1","c":[]} the wrong
    // string ends at column 8, while a missing field is reported at the closing brace, column 7
    // for {"a":1}. Empty text has column 0.
    const Case cases[] = {
        {R"({"c":[1,2],"b":"x","a":1})", "ok"},
        {R"({"a":1,"zzz":{"deep":[1,{"x":null}]},"zzz":2,"c":[]})", "ok"},  // unknown members skipped, even twice
        {R"({"a":1,"b":null,"c":[]})", "ok"},
        {R"([1.5,null,[3]])", "ok"},
        {" \t\r\n{\"a\":1,\"c\":[]}\n\t ", "ok"},
        {R"({"a":1,"a":2,"c":[]})", "duplicate field `a` at line 1 column 12"},
        {R"({"b":"x"})", "missing field `a` at line 1 column 9"},
        {R"({"a":1})", "missing field `c` at line 1 column 7"},
        {R"({"a":"1","c":[]})", "invalid type: string \"1\", expected f64 at line 1 column 8"},
        {R"({"a":true,"c":[]})", "invalid type: boolean `true`, expected f64 at line 1 column 9"},
        {R"({"a":1,"c":[1.5]})", "invalid type: floating point `1.5`, expected i32 at line 1 column 15"},
        {R"({"a":1,"c":[3000000000]})", "invalid value: integer `3000000000`, expected i32 at line 1 column 22"},
        {R"({"a":1,"c":{}})", "invalid type: map, expected a sequence at line 1 column 13"},
        {R"({"a":1,"b":5,"c":[]})", "invalid type: integer `5`, expected a string at line 1 column 12"},
        {R"([1])", "invalid length 1, expected struct Probe with 3 elements at line 1 column 3"},
        {R"([1,null,[],4])", "invalid length 4, expected fewer elements in array at line 1 column 13"},
        {R"("probe")", "invalid type: string \"probe\", expected struct Probe at line 1 column 7"},
        {R"(null)", "invalid type: null, expected struct Probe at line 1 column 4"},
        {R"({"a":1,"c":[]} x)", "trailing characters at line 1 column 16"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"{\n\"a\":1,\n\"c\":[1,]}", "trailing comma at line 3 column 8"},
        {R"({"a":1,"c":[})", "expected value at line 1 column 13"},
        {R"({"a":01,"c":[]})", "invalid number at line 1 column 7"},
        {R"({"a":1e999,"c":[]})", "number out of range at line 1 column 10"},
        {R"({"a":1 "c":[]})", "expected `,` or `}` at line 1 column 8"},
        {R"({a:1})", "key must be a string at line 1 column 2"},
        {"{\"b\":\"\x01\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 7"},
        {R"({"b":"\x"})", "invalid escape at line 1 column 8"},
        {R"({"a":1,"c":[)", "EOF while parsing a value at line 1 column 12"},
        {R"({"a":tru})", "expected ident at line 1 column 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(outcome(c.text), c.message);
    }
}

TEST(JsonReader, UnitEnumsReadTheirNames) {
    EXPECT_EQ(json::read_document<std::vector<Shape>>(R"(["line","point"])"),
              (std::vector<Shape>{Shape::Line, Shape::Point}));
    EXPECT_EQ(json::write_document(std::vector<Shape>{Shape::Point}), R"(["point"])");
    const auto message = [](const char* text) {
        try {
            json::read_document<Shape>(text);
            return std::string("ok");
        } catch (const json::ReadError& error) {
            return std::string(error.what());
        }
    };
    EXPECT_EQ(message(R"("Point")"),
              "unknown variant `Point`, expected one of `point`, `line` at line 1 column 7");
    EXPECT_EQ(message("3"), "invalid type: integer `3`, expected variant identifier at line 1 column 1");
}

TEST(JsonReader, ArrayFormEqualsObjectForm) {
    const Probe from_object = json::read_document<Probe>(R"({"c":[7,-8],"a":2.5,"b":"é"})");
    const Probe from_array = json::read_document<Probe>(R"([2.5,"é",[7,-8]])");
    EXPECT_EQ(from_object.a, from_array.a);
    EXPECT_EQ(from_object.b, from_array.b);
    EXPECT_EQ(from_object.c, from_array.c);
    EXPECT_EQ(json::write_document(from_object), R"({"a":2.5,"b":"é","c":[7,-8]})");
}

TEST(JsonReader, NestingStopsAt127Levels) {
    // The outer object is level one, so depth - 1 brackets make up the rest. They are the value of
    // an unknown member, which shows that skipped values count towards the limit too.
    const auto nested = [](int depth) {
        return R"({"a":1,"c":[],"x":)" + std::string(static_cast<std::size_t>(depth - 1), '[') +
               std::string(static_cast<std::size_t>(depth - 1), ']') + "}";
    };
    EXPECT_EQ(outcome(nested(127)), "ok");
    // 18 characters come before the first bracket, so the 127th bracket, which would open level
    // 128, stands at column 18 + 127 = 145.
    EXPECT_EQ(outcome(nested(128)), "recursion limit exceeded at line 1 column 145");
}

TEST(JsonReader, DecodesEscapesAndSurrogatePairs) {
    const Probe probe = json::read_document<Probe>(R"({"a":-0.5e1,"b":"\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00","c":[]})");
    EXPECT_EQ(probe.a, -5.0);
    EXPECT_EQ(probe.b, "\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(outcome(R"({"a":1,"b":"\udc00","c":[]})"),
              "lone leading surrogate in hex escape at line 1 column 18");
}

TEST(JsonWriter, NumbersAreShortestAndKeepAFraction) {
    struct Case {
        double value;
        const char* text;
    };
    // The change to an exponent lies between 1e20 and 1e21 at the top and between 1e-5 and 1e-6 at
    // the bottom. Whole numbers in plain digits get .0, while 1e21 goes without.
    const Case cases[] = {
        {700, "700.0"},   {0.1, "0.1"},          {-2.5, "-2.5"},   {0, "0.0"},
        {-0.0, "-0.0"},   {1e20, "100000000000000000000.0"},      {1e21, "1e21"},
        {1e-5, "0.00001"}, {1e-6, "1e-6"},      {1.5e-7, "1.5e-7"}, {123456.789, "123456.789"},
        {1.7976931348623157e308, "1.7976931348623157e308"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(json::format_double(c.value), c.text);
        // Reading the text back must give the same double. This cannot tell -0.0 from 0.0, which
        // compare equal, so the sign rests on the text check above.
        EXPECT_EQ(std::stod(c.text), c.value);
    }
}

TEST(JsonWriter, WritesCompactTextWithNullForNonFinite) {
    json::Writer writer;
    writer.begin_object();
    writer.key("n");
    writer.number(std::numeric_limits<double>::quiet_NaN());
    writer.key("i");
    writer.number(std::numeric_limits<double>::infinity());
    writer.key("list");
    writer.begin_array();
    writer.integer(-3);
    writer.string("q\"\\\x01");
    writer.begin_object();
    writer.end_object();
    writer.end_array();
    writer.end_object();
    EXPECT_EQ(writer.text(), R"({"n":null,"i":null,"list":[-3,"q\"\\\u0001",{}]})");
}

TEST(JsonWriter, MapsAreWrittenInAscendingKeyOrder) {
    // Listed as b, a, ab but written as a, ab, b: a key sorts ahead of a longer one that starts
    // with it.
    const std::map<std::string, double> map{{"b", 1}, {"a", 2}, {"ab", 3}};
    EXPECT_EQ(json::write_document(map), R"({"a":2.0,"ab":3.0,"b":1.0})");
}

}  // namespace
}  // namespace varnek_core
