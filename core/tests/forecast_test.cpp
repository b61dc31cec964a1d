#include "seismic/forecast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
constexpr double kArvClass5Lower = 1.0;
constexpr double kArvClass6Upper = 5.0;
const std::string kFarSite = point(150.0, 35.0, 1.0);  // class "0"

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
    const json::Value answer = json::parse(call_forecast(request({one_region}, mjma, depth_km)));
    return answer.members.at(0).value.items.at(0).members.at(2).value.text;
}

TEST(ForecastExport, EmptyRegions) {
    EXPECT_EQ(call_forecast(request({})), R"({"forecast":[],"warning_areas":[]})");
}

TEST(ForecastExport, RegionClassFromPointsOrCentroid) {
    struct Case {
        const char* what;
        std::string region;
        std::string expected;
    };
    const std::string epicentre_centroid = "[140.0,35.0]";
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
    EXPECT_EQ(class_of(region("a", {seven, kFarSite}), 7.0), "7");
    EXPECT_EQ(class_of(region("a", {kFarSite, seven}), 7.0), "7");
}

TEST(ForecastExport, NegativeDepthGivesNoIntensityAnywhere) {
    const std::string answer = call_forecast(
        request({region("a", {at_epicentre(kArvClass6Upper)}), region("b", {}, "[140.0,35.0]")},
                7.0, -1.0));
    EXPECT_EQ(answer, R"({"forecast":[{"code":"a","name":"名a","intensity":"0"},)"
                      R"({"code":"b","name":"名b","intensity":"0"}],"warning_areas":[]})");
}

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
    ASSERT_EQ(answer.find("error"), std::string::npos) << answer;
    EXPECT_EQ(call_forecast(array_form), answer);
}

TEST(ForecastExport, UnknownMembersAreIgnored) {
    const std::string with_extras =
        R"({"extra":[1,{"a":2}],"mjma":6,"depth_km":10,"lon":140,"lat":35,"regions":[)"
        R"({"x":1,"code":"A","name":"名A","y":{"z":[]},"polygons":[],)"
        R"("points":[{"lon":140,"lat":35,"arv":1,"note":"n"}],"w":null}]})";
    EXPECT_EQ(call_forecast(with_extras),
              call_forecast(request({region("A", {at_epicentre(1.0)})})));
}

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

TEST(ForecastExport, RefusedRequestsAnswerAnErrorNamingTheFault) {
    struct Case {
        const char* what;
        std::string request;
        std::string fault;
    };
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
    EXPECT_EQ(varnek_core::testing::take(varnek_forecast_jma(nullptr, 12)),
              call_forecast(std::string()));
}

// Random regions around the epicentre: a spread of classes with many ties,
// some regions by centroid and some empty.
std::vector<forecast::ForecastRegion> random_regions(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> offset(-2.5, 2.5);
    std::uniform_real_distribution<double> arv(-0.5, 6.0);
    std::uniform_int_distribution<int> point_count(0, 4);
    std::bernoulli_distribution has_centroid(0.6);
    std::vector<forecast::ForecastRegion> regions(count);
    for (std::size_t i = 0; i < count; ++i) {
        forecast::ForecastRegion& r = regions[i];
        r.code = std::to_string(i);
        r.name = "region " + std::to_string(i);
        const int points = point_count(random);
        for (int k = 0; k < points; ++k) {
            r.points.push_back({140.0 + offset(random), 35.0 + offset(random), arv(random)});
        }
        if (has_centroid(random)) {
            r.centroid = forecast::Position{140.0 + offset(random), 35.0 + offset(random)};
        }
    }
    return regions;
}

forecast::ForecastResult serial_forecast(double mjma, double depth_km,
                                         const std::vector<forecast::ForecastRegion>& regions) {
    std::vector<forecast::RegionForecast> all;
    for (const forecast::ForecastRegion& r : regions) {
        all.push_back(
            {r.code, r.name, std::string(forecast::region_class(mjma, depth_km, 140.0, 35.0, r))});
    }
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return intensity::parse_shindo_to_number(a.intensity) >
               intensity::parse_shindo_to_number(b.intensity);
    });
    forecast::ForecastResult result{all, {}};
    std::copy_if(
        all.begin(), all.end(), std::back_inserter(result.warning_areas),
        [](const auto& f) { return intensity::parse_shindo_to_number(f.intensity) >= 5.0; });
    return result;
}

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
        const auto regions = random_regions(4000, static_cast<unsigned>(mjma * 10));
        const forecast::ForecastResult expected = serial_forecast(mjma, 10.0, regions);
        std::set<std::string> classes;
        for (const auto& f : expected.forecast) {
            classes.insert(f.intensity);
        }
        ASSERT_GE(classes.size(), 6u) << "the sample must spread over the classes";
        ASSERT_FALSE(expected.warning_areas.empty());

        const forecast::ForecastResult actual =
            forecast::forecast_jma_regions(mjma, 10.0, 140.0, 35.0, regions);
        expect_same(actual.forecast, expected.forecast);
        expect_same(actual.warning_areas, expected.warning_areas);

        // The export writes its answer itself, byte for byte as the records are written.
        const std::string request_text = json::write_document(
            varnek_core::api::varnek_forecast_jma::Req{mjma, 10.0, 140.0, 35.0, regions});
        EXPECT_EQ(call_forecast(request_text), json::write_document(expected));
    }
}

// Sites handed over as numbers get the class a one-point region of the same site gets, for a
// batch on the caller's thread and one spread over the pool, amplifications out of range and
// sites far away included.
TEST(ForecastSites, EachSiteGetsTheClassOfItsOnePointRegion) {
    constexpr const char* kClasses[] = {"0", "1", "2", "3", "4", "5-", "5+", "6-", "6+", "7"};
    for (const std::size_t count : {std::size_t{1}, std::size_t{37}, std::size_t{5000}}) {
        SCOPED_TRACE(count);
        std::mt19937 random(static_cast<unsigned>(count));
        std::uniform_real_distribution<double> offset(-4.0, 4.0);
        std::uniform_real_distribution<double> arv(-0.5, 6.0);
        std::vector<double> sites;
        for (std::size_t i = 0; i < count; ++i) {
            sites.insert(sites.end(), {140.0 + offset(random), 35.0 + offset(random), arv(random)});
        }
        std::vector<std::uint8_t> classes(count, 99);
        ASSERT_EQ(
            varnek_forecast_jma_sites(7.0, 10.0, 140.0, 35.0, sites.data(), count, classes.data()),
            0);
        std::set<std::string> seen;
        for (std::size_t i = 0; i < count; ++i) {
            forecast::ForecastRegion one_point;
            one_point.points.push_back({sites[3 * i], sites[3 * i + 1], sites[3 * i + 2]});
            ASSERT_LT(classes[i], 10) << i;
            ASSERT_EQ(kClasses[classes[i]],
                      forecast::region_class(7.0, 10.0, 140.0, 35.0, one_point))
                << i;
            seen.insert(kClasses[classes[i]]);
        }
        if (count > 1000) {
            EXPECT_GE(seen.size(), 6u) << "the sample must spread over the classes";
        }
    }
    std::uint8_t untouched = 99;
    const double site[] = {140.0, 35.0, 1.0};
    EXPECT_EQ(varnek_forecast_jma_sites(7.0, 10.0, 140.0, 35.0, nullptr, 1, &untouched), -1);
    EXPECT_EQ(varnek_forecast_jma_sites(7.0, 10.0, 140.0, 35.0, site, 1, nullptr), -1);
    EXPECT_EQ(varnek_forecast_jma_sites(7.0, 10.0, 140.0, 35.0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(untouched, 99);
}

TEST(ForecastPool, CallsFromSeveralThreadsAtOnce) {
    const auto regions = random_regions(2000, 7);
    const forecast::ForecastResult expected = serial_forecast(7.0, 10.0, regions);
    std::vector<forecast::ForecastResult> results(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&, t] {
            results[t] = forecast::forecast_jma_regions(7.0, 10.0, 140.0, 35.0, regions);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const forecast::ForecastResult& result : results) {
        expect_same(result.forecast, expected.forecast);
        expect_same(result.warning_areas, expected.warning_areas);
    }
}

}  // namespace
