/*
 * Compares two ways of reading JSON into the same records: straight from the text, and through a
 * parsed tree. Fixed texts state for each edge whether the direct way takes it, and numbers are
 * compared bit by bit. RandomJson then builds requests and scenes, some of them damaged;
 * expect_direct_reading_agrees checks each one and tells which way was taken. The random tests
 * count both outcomes, so a generator that drifted towards one kind of text would fail. Scenes
 * that can be read are also drawn, to compare frame_json with the written result of frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "api/forecast_request.h"
#include "direct_reading.h"
#include "json/direct_reader.h"
#include "json/parser.h"
#include "map/render.h"
#include "map/render_command_json.h"
#include "map/scene_json.h"

namespace {

namespace json = varnek_core::json;
using Req = varnek_core::api::varnek_forecast_jma::Req;
using varnek_core::testing::expect_direct_reading_agrees;

std::string repeated(std::string_view part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += part;
    }
    return out;
}

TEST(DirectReader, AgreesWithTheTreeReaderOnTextsAtTheEdges) {
    // Left open after "lon": so that a case can supply the number under test, further members and
    // the closing brace.
    const std::string head = R"({"mjma":6,"depth_km":10,"lat":35,"regions":[],"lon":)";
    struct Case {
        const char* what;
        std::string text;
        bool read_directly;
    };
    // For the nesting limit the object itself is one level: 126 lists make 127 levels and are
    // taken, 127 lists make 128 and are not. 9007199254740993 is 2^53 + 1, the first positive
    // integer a double cannot hold, and 18446744073709551616 is 2^64.
    const Case cases[] = {
        {"minus zero reads as the integer zero", head + "-0}", true},
        {"fraction and exponent", head + "-1.25E+2}", true},
        {"integer beyond 64 bits", head + "18446744073709551616}", true},
        {"integer beyond 53 bits", head + "9007199254740993}", true},
        {"underflow", head + "1e-400}", false},
        {"overflow", head + "1e400}", false},
        {"leading zero", head + "01}", false},
        {"bare point", head + "1.}", false},
        {"bare minus", head + "-}", false},
        {"white space everywhere",
         " {\t\"mjma\" :6 ,\r\n\"depth_km\": 10,\"lat\":35,\"lon\":1,"
         "\"regions\" : [ ] } \n",
         true},
        {"trailing text", head + "1} x", false},
        {"trailing comma in a list", R"({"mjma":6,"depth_km":10,"lat":35,"lon":1,"regions":[,]})",
         false},
        {"trailing comma in an object", head + "1,}", false},
        {"escape in a key", R"({"mjma":6,"depth_km":10,"lat":35,"l\u006fn":1,"regions":[]})",
         false},
        {"duplicate member", head + R"(1,"mjma":7})", false},
        {"missing member", R"({"mjma":6,"depth_km":10,"lat":35,"regions":[]})", false},
        {"record as a list", "[6,10,140,35,[]]", false},
        {"control character in an unknown string", head + "1,\"x\":\"a\tb\"}", false},
        {"unknown members of every kind",
         head + R"(1,"a":null,"b":true,"c":false,"d":[1,"s",{"e":[]}],"f":{},"g":-2e-3})", true},
        {"nesting at the limit", head + "1,\"x\":" + repeated("[", 126) + repeated("]", 126) + "}",
         true},
        {"nesting beyond the limit",
         head + "1,\"x\":" + repeated("[", 127) + repeated("]", 127) + "}", false},
        {"literal cut short", head + "1,\"x\":nul}", false},
        {"empty text", "", false},
        {"centroid of three numbers",
         R"({"mjma":6,"depth_km":10,"lat":35,"lon":1,"regions":[{"code":"a","name":"b",)"
         R"("polygons":[],"points":[],"centroid":[1,2,3]}]})",
         false},
        {"centroid null, position of two",
         R"({"mjma":6,"depth_km":10,"lat":35,"lon":1,"regions":[{"code":"a","name":"b",)"
         R"("polygons":[[[[1,2]]]],"points":[{"arv":1,"lat":2,"lon":3}],"centroid":null}]})",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(expect_direct_reading_agrees<Req>(c.text), c.read_directly);
    }
}

// Decimal texts of every length around the point where a number's digits stop
// being exact in a double: the direct reader must give the tree reader's double,
// bit for bit, sign of zero included.
TEST(DirectReader, ReadsNumbersToTheTreeReadersDoubleBitForBit) {
    // The seed is fixed and digits are drawn with % instead of a library distribution, so a
    // failing text comes back in the next run and with another standard library.
    std::mt19937_64 random(20261215);
    const auto digits = [&](std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) {
            out.push_back(static_cast<char>('0' + random() % 10));
        }
        return out;
    };
    std::vector<std::string> texts{"0",     "-0",    "0.0",  "-0.0",   "9007199254740992",
                                   "9007199254740993",      "-9007199254740993.0",
                                   "0.1",   "-0.3",  "1.5e3", "123.45600000000000000000000"};
    for (int i = 0; i < 20000; ++i) {
        std::string whole = digits(random() % 18);
        // JSON allows no leading zeros: "0042" becomes "42". In "000" no other digit is found, so
        // npos erases the whole text, and a single 0 is put back when the parts are joined.
        whole.erase(0, whole.find_first_not_of('0'));
        const std::string sign = random() % 2 ? "-" : "";
        // With up to 17 digits before the point and 24 after it, texts fall on both sides of the
        // 15 to 17 digits a double can tell apart. One text in eight drops the fraction.
        const std::string fraction = digits(1 + random() % 24);
        texts.push_back(sign + (whole.empty() ? "0" : whole) +
                        (random() % 8 ? "." + fraction : ""));
    }
    for (const std::string& number : texts) {
        // At the end of the text and with more text after it, as in a request.
        for (const std::string& text : {number, number + "\n         "}) {
            json::direct::Cursor cursor(text);
            const double direct = cursor.number();
            const double tree = json::parse(text).number;
            // == would call 0.0 and -0.0 equal, so the bits are compared.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(direct), std::bit_cast<std::uint64_t>(tree))
                << text;
        }
    }
}

// Random forecast requests and map scenes in every shape the reader accepts,
// and damaged ones.
class RandomJson {
public:
    // One generator feeds all choices in turn, so adding or removing a draw changes the later
    // texts of the same seed. Standard distributions may also differ between libraries, so a seed
    // is sure to repeat its texts only with the same library.
    explicit RandomJson(unsigned seed) : m_random(seed) {}

    std::string scene() {
        std::vector<std::string> layers;
        for (std::size_t k = below(4); k > 0; --k) {
            layers.push_back(layer());
        }
        std::string text = object_of({{"layers", list_of(layers)}});
        if (chance(0.3)) {
            damage(text);
        }
        return text;
    }

    std::string request() {
        // One request in twenty is a bare list. Its order must be that of the members below,
        // because a list has no names to go by.
        std::string text = chance(0.05)
                               ? list_of({number(), number(), number(), number(), regions()})
                               : object_of({{"mjma", number()},
                                            {"depth_km", number()},
                                            {"lon", number()},
                                            {"lat", number()},
                                            {"regions", regions()}});
        if (chance(0.3)) {
            damage(text);
        }
        return text;
    }

private:
    std::mt19937 m_random;

    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    // Gives 0 to n - 1. n must be at least 1: for 0 the subtraction wraps to the largest size_t,
    // and the result could index far outside a list.
    std::size_t below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random);
    }

    std::string space() {
        static const char* const kSpaces[] = {" ", "\n", "\t", "\r\n  "};
        return chance(0.1) ? kSpaces[below(4)] : "";
    }

    std::string number() {
        static const char* const kNumbers[] = {"0",
                                               "-0",
                                               "7",
                                               "-12",
                                               "140.25",
                                               "35.0001",
                                               "1e2",
                                               "-2E-3",
                                               "6.5e+0",
                                               "1e-400",
                                               "1e400",
                                               "18446744073709551616",
                                               "0.1",
                                               "-9223372036854775809",
                                               "123456789012345678901234567890"};
        // Half the numbers are plain decimals with six places, which to_string writes without an
        // exponent. The others come from the edge list, where 1e-400 and 1e400 are two of fifteen,
        // so about one number in fifteen (1/2 x 2/15) is of a kind the table test expects not to
        // be read directly.
        if (chance(0.5)) {
            return std::to_string(std::uniform_real_distribution<double>(-200, 200)(m_random));
        }
        return kNumbers[below(std::size(kNumbers))];
    }

    std::string text() {
        // The quotes are part of each text, so it can stand as a JSON value as it is. Two entries
        // hold an escape, which a reader cannot simply copy.
        static const char* const kTexts[] = {"\"130\"",   "\"石狩地方北部\"", "\"\"",   "\"a b\"",
                                             "\"q\\\"\"", "\"\\u00e9\"",      "\"x/y\""};
        return kTexts[below(std::size(kTexts))];
    }

    std::string junk(int depth = 0) {
        // Past depth 2 only the first four cases can be drawn, and none of them nests, so a chain
        // of junk calls ends at depth 3. An extra member added by object_of starts again at 0 and
        // can go deeper.
        switch (below(depth > 2 ? 4 : 6)) {
            case 0:
                return "null";
            case 1:
                return chance(0.5) ? "true" : "false";
            case 2:
                return number();
            case 3:
                return text();
            case 4:
                return list_of({junk(depth + 1), junk(depth + 1)});
            default:
                return object_of({{"k", junk(depth + 1)}, {"m", junk(depth + 1)}});
        }
    }

    std::string position() { return list_of({number(), number()}); }

    // The value is built before the choice, so its random draws happen even when null is returned.
    std::string optional(const std::string& value) { return chance(0.3) ? "null" : value; }

    std::string layer() {
        // Two entries are not plain lower-case names: one is an object holding null, one starts
        // with a capital. The two readers have to agree on these as well.
        static const char* const kKinds[] = {"\"background\"", "\"wave\"",         "\"station\"",
                                             "\"label\"",      "{\"fault\":null}", "\"Wave\""};
        std::vector<std::string> features;
        for (std::size_t k = below(4); k > 0; --k) {
            features.push_back(feature());
        }
        std::vector<std::pair<std::string, std::string>> members{
            {"id", text()},
            {"kind", kKinds[below(std::size(kKinds))]},
            {"style", style()},
            {"features", list_of(features)},
            {"indexed", chance(0.5) ? "true" : "false"}};
        // A zoom bound can be absent, null or a number: 50 %, 0.5 x 0.3 = 15 % and 35 % of the
        // layers, before object_of makes its own changes.
        if (chance(0.5)) {
            members.emplace_back("min_zoom", optional(number()));
        }
        if (chance(0.5)) {
            members.emplace_back("max_zoom", optional(number()));
        }
        return object_of(members);
    }

    std::string style() {
        return object_of({{"stroke", optional(text())},
                          {"stroke_width", number()},
                          {"fill", optional(text())},
                          {"fill_opacity", number()},
                          {"point_radius", number()},
                          {"dash", optional(list_of({number(), number()}))},
                          {"text_size", optional(number())}});
    }

    // Holds 0 to 4 positions, so empty lines and lines of a single position occur too.
    std::string line() {
        std::vector<std::string> positions;
        for (std::size_t k = below(5); k > 0; --k) {
            positions.push_back(position());
        }
        return list_of(positions);
    }

    std::string feature() {
        static const char* const kTypes[] = {"point", "line_string", "multi_line_string", "polygon",
                                             "multi_polygon"};
        const std::size_t type = below(std::size(kTypes));
        std::string coordinates;
        // The nesting depends on the type: a position, a list of positions, a list of lines for
        // multi_line_string and polygon alike, and one level more for multi_polygon.
        switch (type) {
            case 0:
                coordinates = position();
                break;
            case 1:
                coordinates = line();
                break;
            case 2:
            case 3:
                coordinates = list_of({line(), line()});
                break;
            default:
                coordinates = list_of({list_of({line()}), list_of({line(), line()})});
        }
        // Now and then a shape given for another type.
        const std::size_t named = chance(0.05) ? below(std::size(kTypes)) : type;
        // Only the name changes when named differs from type. A multi_line_string shape named
        // polygon still has fitting nesting, while a single position named polygon does not.
        std::vector<std::pair<std::string, std::string>> members{
            {"type", "\"" + std::string(kTypes[named]) + "\""}, {"coordinates", coordinates}};
        if (chance(0.05)) {
            return list_of({members[0].second, coordinates});
        }
        return object_of(members);
    }

    std::string polygons() {
        std::vector<std::string> polygons;
        for (std::size_t p = below(3); p > 0; --p) {
            std::vector<std::string> rings;
            for (std::size_t r = below(3); r > 0; --r) {
                std::vector<std::string> positions;
                for (std::size_t k = below(5); k > 0; --k) {
                    positions.push_back(position());
                }
                rings.push_back(list_of(positions));
            }
            polygons.push_back(list_of(rings));
        }
        return list_of(polygons);
    }

    std::string point() {
        if (chance(0.05)) {
            return list_of({number(), number(), number()});
        }
        return object_of({{"lon", number()}, {"lat", number()}, {"arv", number()}});
    }

    std::string region() {
        std::vector<std::string> points;
        for (std::size_t k = below(4); k > 0; --k) {
            points.push_back(point());
        }
        std::vector<std::pair<std::string, std::string>> members{{"code", text()},
                                                                 {"name", text()},
                                                                 {"polygons", polygons()},
                                                                 {"points", list_of(points)}};
        // Before object_of makes its changes, a region has no centroid in 40 % of cases, null in
        // 30 % and a position in 30 %.
        if (chance(0.6)) {
            members.emplace_back("centroid", chance(0.5) ? "null" : position());
        }
        return object_of(members);
    }

    std::string regions() {
        std::vector<std::string> regions;
        for (std::size_t k = below(5); k > 0; --k) {
            regions.push_back(region());
        }
        return list_of(regions);
    }

    std::string list_of(const std::vector<std::string>& items) {
        std::string out = "[" + space();
        for (std::size_t i = 0; i < items.size(); ++i) {
            out += (i ? "," : "") + space() + items[i] + space();
        }
        return out + "]";
    }

    // Members in any order, with unknown ones among them and now and then one twice.
    std::string object_of(std::vector<std::pair<std::string, std::string>> members) {
        // The order of these steps matters: the extra member can itself be doubled or dropped, and
        // the shuffle comes last so that a repeated member does not always stand at the end.
        if (chance(0.2)) {
            members.emplace_back("extra", junk());
        }
        if (chance(0.03)) {
            members.push_back(members[below(members.size())]);
        }
        if (chance(0.03)) {
            members.erase(members.begin() + static_cast<std::ptrdiff_t>(below(members.size())));
        }
        if (chance(0.5)) {
            std::shuffle(members.begin(), members.end(), m_random);
        }
        std::string out = "{" + space();
        for (std::size_t i = 0; i < members.size(); ++i) {
            out += (i ? "," : "") + space() + "\"" + members[i].first + "\"" + space() + ":" +
                   space() + members[i].second + space();
        }
        return out + "}";
    }

    // The text must not be empty, since erasing needs a byte to remove. The place runs from 0 to
    // the size: inserting there may append, and cutting there may leave the text whole or empty.
    // It works on bytes, so a multi-byte character can be split. The result can still be correct
    // JSON, for instance after an added space between members.
    void damage(std::string& text) {
        static const std::string kNoise = "{}[],:\"0-.eE\\x \n";
        const std::size_t at = below(text.size() + 1);
        switch (below(3)) {
            case 0:
                text.erase(std::min(at, text.size() - 1), 1);
                break;
            case 1:
                text.insert(at, 1, kNoise[below(kNoise.size())]);
                break;
            default:
                text.resize(at);
        }
    }
};

TEST(DirectReader, AgreesWithTheTreeReaderOnRandomRequests) {
    RandomJson maker(20261214);
    int direct = 0;
    int handed_on = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string text = maker.request();
        (expect_direct_reading_agrees<Req>(text) ? direct : handed_on) += 1;
        // Stops at the first text that fails, so that its report is not buried under those of
        // later texts.
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    // Both paths must have been taken many times for the comparison to mean anything.
    EXPECT_GT(direct, 300);
    EXPECT_GT(handed_on, 300);
}

}  // namespace

namespace {

TEST(DirectReader, AgreesWithTheTreeReaderOnRandomScenes) {
    RandomJson maker(1214);
    int direct = 0;
    int handed_on = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::string text = maker.scene();
        (expect_direct_reading_agrees<varnek_core::map::scene::MapScene>(text) ? direct
                                                                               : handed_on) += 1;
        // What reads is also drawn: written as made, the frame equals its command list written.
        try {
            // Texts that cannot be read throw here and skip the drawing check; the two readers
            // have already been compared on them above.
            const auto scene = json::read_document<varnek_core::map::scene::MapScene>(text);
            const varnek_core::map::render::Viewport view{800, 600, 0, 0, 1};
            EXPECT_EQ(varnek_core::map::render::frame_json(scene, view),
                      json::write_document(varnek_core::map::render::frame(scene, view)));
        } catch (const json::ReadError&) {
        }
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    // Asks for more than a tenth of the 2000 texts each way. A scene can hold many numbers, so
    // more edge numbers or more damage in RandomJson can push the direct count below this.
    EXPECT_GT(direct, 200);
    EXPECT_GT(handed_on, 200);
}

}  // namespace
