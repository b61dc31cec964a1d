/*
 * Checks the regional intensity forecast at three levels: the JSON export, the function on
 * records, and the numeric call that works on regions kept by a core handle. Small builders
 * (point, region, request) assemble JSON for call_forecast, which also holds two JSON readers
 * against each other on the same text. Bulk results are compared with serial_forecast, a plain
 * loop over region_class followed by a stable sort. For the numeric call, KeptBoxes packs regions
 * into flat arrays, which have to be kept in the handle before near_forecast can reach them.
 */
#include "seismic/forecast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "api/forecast_request.h"
#include "core_test_support.h"
#include "direct_reading.h"
#include "json/parser.h"
#include "json/schema.h"
#include "seismic/intensity.h"
#include "varnek_core.h"

namespace {

namespace forecast = varnek_core::seismic::forecast;
namespace intensity = varnek_core::seismic::intensity;
namespace json = varnek_core::json;

// Each request sent through here, valid or refused, is also read by the direct and the tree
// reader, so a new case in this file covers both. The returned flag is dropped: a text may be left
// to the tree reader, as long as the results agree.
std::string call_forecast(const std::string& request) {
    varnek_core::testing::expect_direct_reading_agrees<varnek_core::api::varnek_forecast_jma::Req>(
        request);
    return varnek_core::testing::take(varnek_forecast_jma(request.data(), request.size()));
}

// Observation point JSON.
std::string point(double lon, double lat, double arv) {
    return R"({"lon":)" + std::to_string(lon) + R"(,"lat":)" + std::to_string(lat) + R"(,"arv":)" +
           std::to_string(arv) + "}";
}

// The code, centroid and polygons go into the text as they are, without escaping. That lets a case
// pass broken JSON shapes for the last two, but a code with a quote in it would spoil the request.
std::string region(const std::string& code, const std::vector<std::string>& points,
                   const std::string& centroid = "null", const std::string& polygons = "[]") {
    std::string list;
    for (const std::string& p : points) {
        list += (list.empty() ? "" : ",") + p;
    }
    return R"({"code":")" + code + R"(","name":"名)" + code + R"(","polygons":)" + polygons +
           R"(,"points":[)" + list + R"(],"centroid":)" + centroid + "}";
}

// An M6 event 10 km deep under (140, 35); sites at the epicentre reach these
// classes by their amplification.
constexpr double kArvClass4 = 0.3;
// Gives "5-", the lowest class that enters the warning areas.
constexpr double kArvClass5Lower = 1.0;
constexpr double kArvClass6Upper = 5.0;
// Ten degrees of longitude from the epicentre, roughly 900 km at this latitude.
const std::string kFarSite = point(150.0, 35.0, 1.0);  // class "0"

// std::to_string writes six decimals, so 6.0 becomes 6.000000; arguments finer than that would be
// rounded before the core sees them.
std::string request(const std::vector<std::string>& regions, double mjma = 6.0,
                    double depth_km = 10.0) {
    std::string list;
    for (const std::string& r : regions) {
        list += (list.empty() ? "" : ",") + r;
    }
    return R"({"mjma":)" + std::to_string(mjma) + R"(,"depth_km":)" + std::to_string(depth_km) +
           R"(,"lon":140.0,"lat":35.0,"regions":[)" + list + "]}";
}

std::string at_epicentre(double arv) {
    return point(140.0, 35.0, arv);
}

// The single class a one-region request answers.
std::string class_of(const std::string& one_region, double mjma = 6.0, double depth_km = 10.0) {
    // Follows the answer by position: forecast is its first member, the region is the first item,
    // and intensity comes third after code and name. An error answer has no items, so at throws
    // and the test fails instead of comparing an empty text.
    const json::Value answer = json::parse(call_forecast(request({one_region}, mjma, depth_km)));
    return answer.members.at(0).value.items.at(0).members.at(2).value.text;
}

TEST(ForecastExport, EmptyRegions) {
    EXPECT_EQ(call_forecast(request({})), R"({"forecast":[],"warning_areas":[]})");
}

// The centroid is a fallback for a region with an empty point list. Points that all yield "0"
// still count as an answer, so a centroid at the epicentre must not raise it.
TEST(ForecastExport, RegionClassFromPointsOrCentroid) {
    struct Case {
        const char* what;
        std::string region;
        std::string expected;
    };
    const std::string epicentre_centroid = "[140.0,35.0]";
    // The amplification is limited at both ends: 0 and negative values give "0", and 9 gives the
    // same class as 5. The centroid case takes its expectation from shindo_at_point with
    // amplification 1, so it follows the formula if that changes.
    const Case cases[] = {
        {"no points, no centroid", region("a", {}), "0"},
        {"no points, centroid absent", R"({"code":"a","name":"n","polygons":[],"points":[]})", "0"},
        {"no points, centroid at the epicentre with amplification 1",
         region("a", {}, epicentre_centroid),
         std::string(intensity::shindo_at_point(140.0, 35.0, 6.0, 10.0, 140.0, 35.0, 1.0))},
        {"points that all give 0 win over the centroid",
         region("a", {kFarSite, kFarSite}, epicentre_centroid), "0"},
        {"strongest point",
         region("a", {kFarSite, at_epicentre(kArvClass6Upper), at_epicentre(kArvClass4)}), "6+"},
        {"arv 0", region("a", {at_epicentre(0.0)}), "0"},
        {"negative arv", region("a", {at_epicentre(-1.0)}), "0"},
        {"arv 9 acts as 5", region("a", {at_epicentre(9.0)}), "6+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(class_of(c.region), c.expected);
    }
    // The centroid site is really used: far away it gives nothing.
    EXPECT_EQ(class_of(region("a", {}, "[150.0,35.0]")), "0");
}

TEST(ForecastExport, StrongestClassEndsTheScanWithTheFullScansAnswer) {
    // M7 with amplification 5 at the epicentre is "7"; whether the scan stops
    // there or not, the region is "7" in either order of its points.
    const std::string seven = at_epicentre(kArvClass6Upper);
    // With the strong point first the scan may end at once; with it last, a "0" has to be passed
    // over first.
    EXPECT_EQ(class_of(region("a", {seven, kFarSite}), 7.0), "7");
    EXPECT_EQ(class_of(region("a", {kFarSite, seven}), 7.0), "7");
}

// A depth above ground yields "0" for a site by point and for one by centroid alike. The regions
// are still listed, in request order, and the request is not refused.
TEST(ForecastExport, NegativeDepthGivesNoIntensityAnywhere) {
    const std::string answer = call_forecast(
        request({region("a", {at_epicentre(kArvClass6Upper)}), region("b", {}, "[140.0,35.0]")},
                7.0, -1.0));
    EXPECT_EQ(answer, R"({"forecast":[{"code":"a","name":"名a","intensity":"0"},)"
                      R"({"code":"b","name":"名b","intensity":"0"}],"warning_areas":[]})");
}

// The classes come in as 4, 5-, 4, 5-, 0, 6+ for A to F. Sorting by class gives F, B, D, A, C, E:
// B stays before D and A before C, because equal classes keep their request order. The warning
// areas are the leading F, B, D in the same order.
TEST(ForecastExport, SortedStablyWithWarningAreasFromClass5Lower) {
    const std::string answer = call_forecast(request({
        region("A", {at_epicentre(kArvClass4)}),
        region("B", {at_epicentre(kArvClass5Lower)}),
        region("C", {at_epicentre(kArvClass4)}),
        region("D", {at_epicentre(kArvClass5Lower)}),
        region("E", {}),
        region("F", {at_epicentre(kArvClass6Upper)}),
    }));
    EXPECT_EQ(answer, R"({"forecast":[)"
                      R"({"code":"F","name":"名F","intensity":"6+"},)"
                      R"({"code":"B","name":"名B","intensity":"5-"},)"
                      R"({"code":"D","name":"名D","intensity":"5-"},)"
                      R"({"code":"A","name":"名A","intensity":"4"},)"
                      R"({"code":"C","name":"名C","intensity":"4"},)"
                      R"({"code":"E","name":"名E","intensity":"0"}],)"
                      R"("warning_areas":[)"
                      R"({"code":"F","name":"名F","intensity":"6+"},)"
                      R"({"code":"B","name":"名B","intensity":"5-"},)"
                      R"({"code":"D","name":"名D","intensity":"5-"}]})");
}

TEST(ForecastExport, CodesAndNamesAreCopiedUnchanged) {
    const std::string answer =
        call_forecast(R"({"mjma":6,"depth_km":10,"lon":140,"lat":35,"regions":[)"
                      R"({"code":"q\"\\\u00e9","name":"北海道\n","polygons":[],"points":[]}]})");
    EXPECT_EQ(answer, R"({"forecast":[{"code":"q\"\\é","name":"北海道\n","intensity":"0"}],)"
                      R"("warning_areas":[]})");
}

// Pins the positions of the array form: code, name, polygons, points, centroid for a region and
// lon, lat, arv for a point. The two forms may be mixed, as region C is an object inside an array
// request and leaves its centroid out.
TEST(ForecastExport, ArrayFormEqualsObjectForm) {
    const std::string object_form =
        request({region("A", {at_epicentre(kArvClass4), kFarSite}, "null",
                        R"([[[[139.0,34.0],[141.0,34.0],[141.0,36.0],[139.0,34.0]]]])"),
                 region("B", {}, "[140.1,35.1]"), region("C", {at_epicentre(kArvClass6Upper)})});
    const std::string array_form =
        R"([6,10,140,35,[)"
        R"(["A","名A",[[[[139,34],[141,34],[141,36],[139,34]]]],[[140,35,0.3],[150,35,1]],null],)"
        R"(["B","名B",[],[],[140.1,35.1]],)"
        R"({"code":"C","name":"名C","polygons":[],"points":[[140,35,5]]}]])";
    const std::string answer = call_forecast(object_form);
    // Without this, two identical error answers would pass as equal.
    ASSERT_EQ(answer.find("error"), std::string::npos) << answer;
    EXPECT_EQ(call_forecast(array_form), answer);
}

// Puts extra members into the request, a region and a point, some holding nested lists and
// objects, so the reader has to skip whole values and not just single tokens.
TEST(ForecastExport, UnknownMembersAreIgnored) {
    const std::string with_extras =
        R"({"extra":[1,{"a":2}],"mjma":6,"depth_km":10,"lon":140,"lat":35,"regions":[)"
        R"({"x":1,"code":"A","name":"名A","y":{"z":[]},"polygons":[],)"
        R"("points":[{"lon":140,"lat":35,"arv":1,"note":"n"}],"w":null}]})";
    EXPECT_EQ(call_forecast(with_extras),
              call_forecast(request({region("A", {at_epicentre(1.0)})})));
}

// The members are written in the order the array form uses. Whole numbers keep a decimal, as in
// 12.0, and a region without a centroid is written with null, which reads back as an empty
// optional.
TEST(ForecastRequest, WrittenRequestReadsBack) {
    using varnek_core::api::varnek_forecast_jma::Req;
    forecast::ForecastRegion outlined{"1",
                                      "名",
                                      {{{{139.5, 34.5}, {140.5, 34.5}, {139.5, 34.5}}}},
                                      {{140.0, 35.0, 1.5}},
                                      forecast::Position{140.1, 35.1}};
    const Req written{
        6.5, 12.0, 140.0, 35.0, {outlined, forecast::ForecastRegion{"2", "n", {}, {}, {}}}};
    const std::string text = json::write_document(written);
    EXPECT_EQ(text,
              R"({"mjma":6.5,"depth_km":12.0,"lon":140.0,"lat":35.0,"regions":[)"
              R"({"code":"1","name":"名","polygons":[[[[139.5,34.5],[140.5,34.5],[139.5,34.5]]]],)"
              R"("points":[{"lon":140.0,"lat":35.0,"arv":1.5}],"centroid":[140.1,35.1]},)"
              R"({"code":"2","name":"n","polygons":[],"points":[],"centroid":null}]})");
    const Req read = json::read_document<Req>(text);
    ASSERT_EQ(read.regions.size(), 2u);
    EXPECT_EQ(read.regions[0].polygons, outlined.polygons);
    EXPECT_EQ(read.regions[0].centroid, outlined.centroid);
    EXPECT_FALSE(read.regions[1].centroid);
}

// The fault is looked for anywhere in the message, so position details around it may vary. When
// several things are wrong the first one met is named: the centroid ["x",1,2] is refused for its
// text, not for its length.
TEST(ForecastExport, RefusedRequestsAnswerAnErrorNamingTheFault) {
    struct Case {
        const char* what;
        std::string request;
        std::string fault;
    };
    // Ends just before the value of regions, so a case adds that value and the closing brace.
    const std::string head = R"({"mjma":6,"depth_km":10,"lon":140,"lat":35,"regions":)";
    const Case cases[] = {
        {"empty text", "", "EOF while parsing"},
        {"not JSON", "forecast please", "line 1 column"},
        {"trailing text", request({}) + " x", "trailing characters"},
        {"region without polygons", head + R"([{"code":"a","name":"n","points":[]}]})",
         "missing field `polygons`"},
        {"first missing member in declared order", R"({"lat":35,"lon":140,"regions":[]})",
         "missing field `mjma`"},
        {"position of three numbers", head + "[" + region("a", {}, "null", "[[[[1,2,3]]]]") + "]}",
         "invalid length 3, expected fewer elements in array"},
        {"position of one number", head + "[" + region("a", {}, "null", "[[[[1]]]]") + "]}",
         "invalid length 1, expected an array of length 2"},
        {"ring that is not a list", head + "[" + region("a", {}, "null", "[[1]]") + "]}",
         "invalid type: integer `1`, expected a sequence"},
        {"polygons not a list", head + "[" + region("a", {}, "null", "{}") + "]}",
         "invalid type: map, expected a sequence"},
        {"centroid of one number", head + "[" + region("a", {}, "[140]") + "]}",
         "invalid length 1, expected an array of length 2"},
        {"centroid with text first", head + "[" + region("a", {}, R"(["x",1,2])") + "]}",
         R"(invalid type: string "x", expected f64)"},
        {"centroid as text", head + "[" + region("a", {}, R"("here")") + "]}",
         R"(invalid type: string "here", expected an array of length 2)"},
        {"lon twice", R"({"mjma":6,"depth_km":10,"lon":140,"lat":35,"lon":141,"regions":[]})",
         "duplicate field `lon`"},
        {"arv twice", head + "[" + region("a", {R"({"lon":1,"lat":2,"arv":1,"arv":2})"}) + "]}",
         "duplicate field `arv`"},
        {"magnitude as text", R"({"mjma":"6","depth_km":10,"lon":140,"lat":35,"regions":[]})",
         R"(invalid type: string "6", expected f64)"},
        {"regions null", head + "null}", "invalid type: null, expected a sequence"},
        {"request array of four", "[6,10,140,35]",
         "invalid length 4, expected struct Req with 5 elements"},
        {"request array of six", "[6,10,140,35,[],1]",
         "invalid length 6, expected fewer elements in array"},
        {"region array of four", head + R"([["a","n",[],[]]]})",
         "invalid length 4, expected struct ForecastRegion with 5 elements"},
        {"point array of two", head + R"([["a","n",[],[[140,35]],null]]})",
         "invalid length 2, expected struct ObservationPoint with 3 elements"},
        {"request not a record", "7", "expected struct Req"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = varnek_core::testing::error_message(call_forecast(c.request));
        EXPECT_NE(message.find(c.fault), std::string::npos) << message;
    }
    // A null pointer is answered like the empty text, whatever length comes with it.
    EXPECT_EQ(varnek_core::testing::take(varnek_forecast_jma(nullptr, 12)),
              call_forecast(std::string()));
}

// Random regions around the epicentre: a spread of classes with many ties,
// some regions by centroid and some empty.
std::vector<forecast::ForecastRegion> random_regions(std::size_t count, unsigned seed) {
    // A fixed seed gives the same engine output each run. The distributions are left to the
    // standard library, so the sample may differ between platforms; tests should check its spread
    // and not rely on single values.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> offset(-2.5, 2.5);
    // Reaches past both limits of the amplification: below 0, where a site gives "0", and above 5,
    // where it acts as 5.
    std::uniform_real_distribution<double> arv(-0.5, 6.0);
    std::uniform_int_distribution<int> point_count(0, 4);
    // About one region in five has no points, and 40 percent of those have no centroid either, so
    // some 8 percent have no site at all.
    std::bernoulli_distribution has_centroid(0.6);
    std::vector<forecast::ForecastRegion> regions(count);
    for (std::size_t i = 0; i < count; ++i) {
        forecast::ForecastRegion& r = regions[i];
        r.code = std::to_string(i);
        r.name = "region " + std::to_string(i);
        const int points = point_count(random);
        for (int k = 0; k < points; ++k) {
            // Initialisers in braces are evaluated from left to right, so the three draws keep a
            // fixed order and the sample is repeatable.
            r.points.push_back({140.0 + offset(random), 35.0 + offset(random), arv(random)});
        }
        if (has_centroid(random)) {
            r.centroid = forecast::Position{140.0 + offset(random), 35.0 + offset(random)};
        }
    }
    return regions;
}

// The reference for the pooled forecast: one region after another on the calling thread. It shares
// region_class with the code under test, so it proves the splitting, ordering and selection, not
// the classes themselves.
forecast::ForecastResult serial_forecast(double mjma, double depth_km,
                                         const std::vector<forecast::ForecastRegion>& regions) {
    std::vector<forecast::RegionForecast> all;
    for (const forecast::ForecastRegion& r : regions) {
        all.push_back(
            {r.code, r.name, std::string(forecast::region_class(mjma, depth_km, 140.0, 35.0, r))});
    }
    // Has to be the stable sort: ties are frequent in the sample, and std::sort could order them
    // in another way than the forecast does.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return intensity::parse_shindo_to_number(a.intensity) >
               intensity::parse_shindo_to_number(b.intensity);
    });
    forecast::ForecastResult result{all, {}};
    // Runs after the sort, so the warning areas inherit its order. The bound includes class "5-".
    std::copy_if(
        all.begin(), all.end(), std::back_inserter(result.warning_areas),
        [](const auto& f) { return intensity::parse_shindo_to_number(f.intensity) >= 5.0; });
    return result;
}

// The size has to be asserted first, because the loop indexes both lists by the length of actual.
void expect_same(const std::vector<forecast::RegionForecast>& actual,
                 const std::vector<forecast::RegionForecast>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].code, expected[i].code);
        EXPECT_EQ(actual[i].name, expected[i].name);
        EXPECT_EQ(actual[i].intensity, expected[i].intensity);
    }
}

TEST(ForecastPool, EqualsSerialComputationOnThousandsOfRegions) {
    for (const double mjma : {6.0, 7.5}) {
        SCOPED_TRACE(mjma);
        // The seed follows the magnitude, 60 and 75, so the two rounds work on different regions.
        const auto regions = random_regions(4000, static_cast<unsigned>(mjma * 10));
        const forecast::ForecastResult expected = serial_forecast(mjma, 10.0, regions);
        std::set<std::string> classes;
        for (const auto& f : expected.forecast) {
            classes.insert(f.intensity);
        }
        // Guards the sample itself: if nearly all regions shared a class, a wrong order between
        // classes could go unnoticed.
        ASSERT_GE(classes.size(), 6u) << "the sample must spread over the classes";
        ASSERT_FALSE(expected.warning_areas.empty());

        const forecast::ForecastResult actual =
            forecast::forecast_jma_regions(mjma, 10.0, 140.0, 35.0, regions);
        expect_same(actual.forecast, expected.forecast);
        expect_same(actual.warning_areas, expected.warning_areas);

        // The export writes its answer itself, byte for byte as the records are written.
        const std::string request_text = json::write_document(
            varnek_core::api::varnek_forecast_jma::Req{mjma, 10.0, 140.0, 35.0, regions});
        // Compared with the serial result and not with actual, so the export is checked on its
        // own. The coordinates must also survive the trip through text, or a region near a class
        // boundary could change class.
        EXPECT_EQ(call_forecast(request_text), json::write_document(expected));
    }
}

// Regions kept by the handle as numbers: boxes given as (south, north, west, east) rings.
struct KeptBoxes {
    // Longitude and latitude in turn, two numbers for a point.
    std::vector<double> points;
    // Running totals in points, not in numbers. After two boxes they are 4 and 8, so a ring starts
    // where the one before it ends.
    std::vector<std::uint32_t> ring_ends;
    // Four numbers for a region: centre longitude, centre latitude, radius in km and
    // amplification.
    std::vector<double> regions;
    // Running totals again, here in rings: a region of one ring followed by one of two gives 1 and
    // 3.
    std::vector<std::uint32_t> region_ring_ends;

    void add_ring(double south, double north, double west, double east) {
        // The corners go round from the south-west. The first one is not repeated at the end,
        // unlike in the polygons of the JSON requests.
        points.insert(points.end(), {west, south, east, south, east, north, west, north});
        ring_ends.push_back(static_cast<std::uint32_t>(points.size() / 2));
    }
    // The region of the rings added since the last one.
    void close_region(double center_lon, double center_lat, double radius_km, double arv) {
        // Has to follow the add_ring calls of its region, as the end stored below is the number of
        // rings so far.
        regions.insert(regions.end(), {center_lon, center_lat, radius_km, arv});
        region_ring_ends.push_back(static_cast<std::uint32_t>(ring_ends.size()));
    }
    // The count of points is half the size of the array, and the array of regions has no count of
    // its own: it must hold four numbers for each entry of region_ring_ends.
    int32_t keep_in(Core* core) const {
        return varnek_core_set_forecast_regions(core, points.data(), points.size() / 2,
                                                ring_ends.data(), ring_ends.size(), regions.data(),
                                                region_ring_ends.data(), region_ring_ends.size());
    }
};

struct Reached {
    std::uint32_t region;
    std::string intensity;
    // Lets GoogleTest compare whole lists, so order, region and class are checked at once.
    bool operator==(const Reached&) const = default;
};

std::vector<Reached> near_forecast(const Core* core, double mjma, double lon, double lat,
                                   std::size_t capacity = 64) {
    std::vector<std::uint32_t> regions(capacity);
    // Three bytes for a region: a class of up to two characters, such as "5-", and its terminating
    // zero. The filling of 'x' makes a missing terminator show, as the text would run on.
    std::vector<char> classes(3 * capacity, 'x');
    const int64_t count = varnek_forecast_jma_near(core, mjma, 10.0, lon, lat, regions.data(),
                                                   classes.data(), capacity);
    EXPECT_GE(count, 0);
    std::vector<Reached> reached;
    // The count can exceed the capacity, since it tells the regions reached and not those written,
    // so reading stops at the smaller of the two. A negative count leaves the list empty.
    for (int64_t i = 0; i < std::min<int64_t>(count, int64_t(capacity)); ++i) {
        reached.push_back({regions[std::size_t(i)], std::string(classes.data() + 3 * i)});
    }
    return reached;
}

// Uses the same depth of 10 km as near_forecast; the two must change together or the expectations
// no longer fit.
std::string class_at(double mjma, double lon, double lat, double site_lon, double site_lat,
                     double arv) {
    forecast::ForecastRegion one_point;
    one_point.points.push_back({site_lon, site_lat, arv});
    return std::string(forecast::region_class(mjma, 10.0, lon, lat, one_point));
}

// Each kept region is estimated where the event reaches it: at the epicentre inside a ring,
// else at the nearest point of its nearest ring; regions beyond reach (by centre and radius)
// and of class "0" are left out, the rest listed strongest first and in kept order within a
// class.
TEST(ForecastNear, ChoosesTheReachedRegionsAndTheirSites) {
    std::unique_ptr<Core, decltype(&varnek_core_free)> core(varnek_core_new(), varnek_core_free);
    KeptBoxes kept;
    kept.add_ring(35.5, 36.0, 140.5, 141.0);  // 0: east of the epicentre
    // The radius has to cover the box from its centre: half a side is about 28 km north and 23 km
    // east, so a corner lies nearly 36 km away.
    kept.close_region(140.75, 35.75, 36, 1.0);
    kept.add_ring(34.0, 36.0, 139.0, 141.0);  // 1: around it
    kept.close_region(140.0, 35.0, 145, 0.6);
    // Its northern edge is 1.5 degrees from the epicentre, while the other part begins 1.6 degrees
    // away. The site is therefore on this edge, at 140.0, 33.5, which is not a corner.
    kept.add_ring(33.0, 33.5, 139.8, 140.2);  // 2: two parts, the southern one nearer
    kept.add_ring(36.6, 37.0, 139.8, 140.2);
    kept.close_region(140.0, 35.0, 230, 2.0);
    kept.add_ring(43.0, 44.0, 141.0, 142.0);  // 3: Hokkaido, 1000 km off
    kept.close_region(141.5, 43.5, 70, 1.0);
    kept.add_ring(35.5, 36.0, 140.5, 141.0);  // 4: as region 0, on harder ground
    // Shares the outline of region 0 with half its amplification, so a difference between the two
    // comes from the ground alone.
    kept.close_region(140.75, 35.75, 36, 0.5);
    // Its ring is as close as that of region 0, yet it is never expected below: reach is judged by
    // the stated centre and radius before the outline matters.
    kept.add_ring(35.5, 36.0, 140.5, 141.0);  // 5: as region 0, but said to lie 1800 km east
    kept.close_region(160.0, 35.0, 10, 1.0);
    ASSERT_EQ(kept.keep_in(core.get()), 0);

    const double lon = 140.0;
    const double lat = 35.0;
    for (const double mjma : {5.0, 6.5, 8.0}) {
        SCOPED_TRACE(mjma);
        std::vector<Reached> expected;
        // Works out the class at the site the call should choose, and drops "0" as the call does.
        // It has to be called with rising region numbers, since the stable sort below keeps that
        // order within a class.
        const auto expect = [&](std::uint32_t region, double site_lon, double site_lat,
                                double arv) {
            const std::string intensity = class_at(mjma, lon, lat, site_lon, site_lat, arv);
            if (intensity != "0") {
                expected.push_back({region, intensity});
            }
        };
        expect(0, 140.5, 35.5, 1.0);  // the nearest corner
        expect(1, lon, lat, 0.6);
        expect(2, 140.0, 33.5, 2.0);
        // At magnitude 5 the distant region must be left out; for the larger events it is expected
        // if its class is above "0".
        if (mjma > 5.0) {
            expect(3, 141.0, 43.0, 1.0);
        }
        expect(4, 140.5, 35.5, 0.5);
        std::stable_sort(expected.begin(), expected.end(), [](const Reached& a, const Reached& b) {
            return intensity::parse_shindo_to_number(a.intensity) >
                   intensity::parse_shindo_to_number(b.intensity);
        });
        const std::vector<Reached> reached = near_forecast(core.get(), mjma, lon, lat);
        EXPECT_EQ(reached, expected);
        // Keeps the comparison from passing on two empty or nearly empty lists.
        EXPECT_GE(reached.size(), 3u);
        // Fewer places than regions: the count still tells them all, the first ones written.
        std::vector<std::uint32_t> one(1);
        // Room for exactly one class with its terminating zero, to match the capacity of 1.
        std::vector<char> text(3);
        EXPECT_EQ(
            varnek_forecast_jma_near(core.get(), mjma, 10.0, lon, lat, one.data(), text.data(), 1),
            int64_t(reached.size()));
        // With a single place, the region written must be the head of the sorted list and so the
        // strongest, not the first one kept.
        EXPECT_EQ(one[0], reached[0].region);
    }
}

TEST(ForecastNear, RefusedRegionsLeaveTheKeptOnesInForce) {
    std::unique_ptr<Core, decltype(&varnek_core_free)> core(varnek_core_new(), varnek_core_free);
    KeptBoxes kept;
    kept.add_ring(34.5, 35.5, 139.5, 140.5);
    kept.close_region(140.0, 35.0, 70, 1.0);
    ASSERT_EQ(kept.keep_in(core.get()), 0);
    // Taken before the refused calls; an unchanged answer afterwards shows that a refusal replaced
    // nothing, not even in part.
    const std::vector<Reached> before = near_forecast(core.get(), 7.0, 140.0, 35.0);
    ASSERT_EQ(before.size(), 1u);

    struct Case {
        const char* why;
        std::vector<std::uint32_t> ring_ends;
        std::vector<std::uint32_t> region_ring_ends;
    };
    // The kept outline has 4 points in 1 ring. An end of 5 runs past them, an end of 3 leaves one
    // unused, 4 then 2 goes backwards, and a region end of 2 claims a ring that is not there.
    const Case cases[] = {
        {"a ring past the points", {5}, {1}},
        {"points left over", {3}, {1}},
        {"falling ends", {4, 2}, {2}},
        {"a region past the rings", {4}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Starts from a fresh copy, so a case carries just its own fault.
        KeptBoxes bad = kept;
        bad.ring_ends = c.ring_ends;
        bad.region_ring_ends = c.region_ring_ends;
        // Holds the array at four numbers for each region of the case, so that the ends are the
        // fault and not an array that is too short.
        bad.regions.resize(4 * c.region_ring_ends.size(), 1.0);
        // Inconsistent ends answer -2, whereas a null handle or a null array with a count above
        // zero answers -1, as below.
        EXPECT_EQ(bad.keep_in(core.get()), -2);
        EXPECT_EQ(near_forecast(core.get(), 7.0, 140.0, 35.0), before);
    }
    EXPECT_EQ(
        varnek_core_set_forecast_regions(nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr, 0), -1);
    EXPECT_EQ(
        varnek_core_set_forecast_regions(core.get(), nullptr, 4, kept.ring_ends.data(), 1,
                                         kept.regions.data(), kept.region_ring_ends.data(), 1),
        -1);
    std::uint32_t region = 0;
    // The null handle is refused even with a capacity of 0, when there is nothing to write.
    EXPECT_EQ(varnek_forecast_jma_near(nullptr, 7.0, 10.0, 140.0, 35.0, &region, nullptr, 0), -1);
    // A capacity of 1 needs both output arrays, so the null one for the classes is refused.
    EXPECT_EQ(varnek_forecast_jma_near(core.get(), 7.0, 10.0, 140.0, 35.0, &region, nullptr, 1),
              -1);
    // Nothing kept: nothing reached.
    ASSERT_EQ(KeptBoxes{}.keep_in(core.get()), 0);
    EXPECT_TRUE(near_forecast(core.get(), 7.0, 140.0, 35.0).empty());
}

TEST(ForecastPool, CallsFromSeveralThreadsAtOnce) {
    const auto regions = random_regions(2000, 7);
    const forecast::ForecastResult expected = serial_forecast(7.0, 10.0, regions);
    // Sized before the threads start: each thread writes its own element, and the vector does not
    // grow, so no lock is needed.
    std::vector<forecast::ForecastResult> results(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t) {
        // The index is captured by value, because the loop variable moves on while the thread
        // runs. The regions are shared by reference and only read.
        threads.emplace_back([&, t] {
            results[t] = forecast::forecast_jma_regions(7.0, 10.0, 140.0, 35.0, regions);
        });
    }
    // All threads have to be joined before the results are read, and a std::thread destroyed while
    // joinable would end the program.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const forecast::ForecastResult& result : results) {
        expect_same(result.forecast, expected.forecast);
        expect_same(result.warning_areas, expected.warning_areas);
    }
}

}  // namespace
