/*
 * Checks the epicentre estimate through the exported call: a request text goes in, and an object
 * of numbers, null or an error object comes back as text. The fixture owns one core handle, and
 * request turns stations and arrival times into the JSON that estimate sends. Tests compare
 * answers as text where two requests must mean the same, and go through read_estimate where they
 * need the numbers. The travel table is state of the handle, so a test that depends on it calls
 * load_table before it estimates.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "json/parser.h"
#include "varnek_core.h"

namespace json = varnek_core::json;
using ::testing::MatchesRegex;
using ::testing::StartsWith;
using varnek_core::testing::error_message;
using varnek_core::testing::new_core;
using varnek_core::testing::shipped_travel_table;
using varnek_core::testing::take;

namespace {

struct Station {
    double latitude;
    double longitude;
};

// Great-circle distance, independent of the estimator's flat projection.
double haversine_km(Station a, Station b) {
    // Degrees to radians, since the station fields are in degrees and the trigonometric functions
    // take radians.
    constexpr double k = std::numbers::pi / 180.0;
    const double dlat = (b.latitude - a.latitude) * k;
    const double dlon = (b.longitude - a.longitude) * k;
    const double h = std::pow(std::sin(dlat / 2), 2) + std::cos(a.latitude * k) *
                                                           std::cos(b.latitude * k) *
                                                           std::pow(std::sin(dlon / 2), 2);
    return 2 * 6371.0 * std::asin(std::sqrt(h));
}

// Reads times by the index of the station, so times must hold at least as many entries as
// stations.
std::string request(const std::vector<Station>& stations, const std::vector<double>& times,
                    double depth_km) {
    std::ostringstream out;
    // 17 significant digits bring a double back exactly. With the default of 6, an arrival such as
    // 1700000012.3 would be written as 1.7e+09 and the differences between stations would be lost.
    out.precision(17);
    out << "{\"depth_km\":" << depth_km << ",\"triggers\":[";
    for (std::size_t i = 0; i < stations.size(); ++i) {
        out << (i ? "," : "") << "{\"time_s\":" << times[i]
            << ",\"longitude\":" << stations[i].longitude
            << ",\"latitude\":" << stations[i].latitude << "}";
    }
    out << "]}";
    return out.str();
}

struct Estimate {
    double latitude, longitude, origin_s, residual;
};

// The size check does not stop the test, so an error or null answer is reported here and still
// yields an Estimate, with zeros in the fields that no member filled.
Estimate read_estimate(const std::string& answer) {
    const json::Value value = json::parse(answer);
    EXPECT_EQ(value.members.size(), 4u) << answer;
    Estimate estimate{};
    for (const json::Member& member : value.members) {
        // A key that is none of the three named ones lands in residual, so the key names
        // themselves are checked elsewhere, in WritesItsKeysInAscendingOrder.
        double* target = member.key == "latitude"    ? &estimate.latitude
                         : member.key == "longitude" ? &estimate.longitude
                         : member.key == "origin_s"  ? &estimate.origin_s
                                                     : &estimate.residual;
        *target = member.value.number;
    }
    return estimate;
}

class EpicenterEstimate : public ::testing::Test {
protected:
    // A failed ASSERT leaves just this helper; the calling test runs on without the table.
    void load_table(const std::string& text) {
        ASSERT_EQ(varnek_core_load_travel_table(core_.get(), text.data(), text.size()), 0);
    }

    // The handle is a parameter so that a test can pass null; the overload below uses the
    // fixture's own.
    std::string estimate(const std::string& req, const Core* core) const {
        return take(varnek_estimate_epicenter(core, req.data(), req.size()));
    }
    std::string estimate(const std::string& req) const { return estimate(req, core_.get()); }

    // GoogleTest builds a new fixture for each test, so a table loaded in one test is not seen by
    // the next.
    varnek_core::testing::CorePtr core_ = new_core();
};

const std::vector<Station> kStations = {{35.0, 140.0}, {36.0, 141.0}, {35.5, 139.0}};

}  // namespace

// Too few triggers is a plain null, not an error. Three are enough even though no table has been
// loaded.
TEST_F(EpicenterEstimate, NeedsThreeTriggers) {
    EXPECT_EQ(estimate(R"({"triggers":[],"depth_km":10})"), "null");
    EXPECT_EQ(estimate(request({kStations[0], kStations[1]}, {0, 1}, 10)), "null");
    EXPECT_NE(estimate(request(kStations, {0, 1, 2}, 10)), "null");
}

TEST_F(EpicenterEstimate, ReadsTheRequestBeforeTheHandle) {
    EXPECT_EQ(estimate(request(kStations, {0, 1, 2}, 10), nullptr),
              R"({"error":"core not initialized"})");
    // Even the two-trigger request that would answer null.
    EXPECT_EQ(estimate(request({kStations[0], kStations[1]}, {0, 1}, 10), nullptr),
              R"({"error":"core not initialized"})");
    // With a null handle, text that cannot be read still gets the reader's message, which shows
    // that reading comes first.
    EXPECT_THAT(error_message(estimate("{", nullptr)), StartsWith("EOF while parsing"));
    EXPECT_THAT(error_message(estimate(R"({"depth_km":10})", nullptr)),
                StartsWith("missing field `triggers`"));
}

TEST_F(EpicenterEstimate, RefusesUnreadableRequests) {
    // Where several members are missing, the first declared one is named: {} lacks both, and the
    // message names triggers. The misspelt "lat" is skipped as unknown, so the fault reported is
    // the missing latitude.
    const struct {
        const char* request;
        const char* message;
    } cases[] = {
        {"{}", "missing field `triggers`"},
        {R"({"triggers":[]})", "missing field `depth_km`"},
        {R"({"triggers":[{"lat":1,"longitude":2,"time_s":0}],"depth_km":10})",
         "missing field `latitude`"},
        {R"({"triggers":[],"depth_km":10,"depth_km":20})", "duplicate field `depth_km`"},
        {R"({"triggers":[],"depth_km":"10"})", "invalid type: string \"10\", expected f64"},
        {"[[]]", "invalid length 1, expected struct Req with 2 elements"},
        {"[[[1,2]],10]", "invalid length 2, expected struct Trigger with 3 elements"},
        {"5", "invalid type: integer `5`, expected struct Req"},
        {"", "EOF while parsing a value"},
        {R"({"triggers":[],"depth_km":10} x)", "trailing characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_THAT(error_message(estimate(c.request)), StartsWith(c.message));
    }
}

// The array form goes by position: latitude, longitude, time_s in a trigger, then the depth after
// the triggers. The object form goes by name, so request may write time_s first.
TEST_F(EpicenterEstimate, AcceptsTheArrayFormAndUnknownMembers) {
    load_table(shipped_travel_table());
    const std::string object = estimate(request(kStations, {0, 1, 2}, 10));
    EXPECT_EQ(estimate("[[[35,140,0],[36,141,1],[35.5,139,2]],10]"), object);
    EXPECT_EQ(estimate(R"({"id":"x","depth_km":10,"triggers":[
        {"latitude":35,"longitude":140,"time_s":0,"station":"A"},
        {"latitude":36,"longitude":141,"time_s":1},{"latitude":35.5,"longitude":139,"time_s":2}]})"),
              object);
}

TEST_F(EpicenterEstimate, WritesItsKeysInAscendingOrder) {
    EXPECT_THAT(estimate(request(kStations, {0, 1, 2}, 10)),
                MatchesRegex(R"(\{"latitude":[-0-9.e]+,"longitude":[-0-9.e]+,)"
                             R"("origin_s":[-0-9.e]+,"residual":[-0-9.e]+\})"));
}

TEST_F(EpicenterEstimate, LocatesASyntheticEarthquake) {
    load_table(shipped_travel_table());
    const Station epicentre{36.2, 140.3};
    const double depth = 30.0;
    const std::vector<Station> stations = {{36.9, 140.1}, {35.6, 139.8}, {36.4, 141.2},
                                           {35.9, 140.9}, {37.3, 140.6}, {36.1, 139.2},
                                           {35.2, 140.4}};
    std::vector<double> times;
    // Starts above any arrival expected here, so the first station replaces it.
    double first_arrival = 1e9;
    for (const Station& station : stations) {
        const double t =
            varnek_travel_time(core_.get(), depth, haversine_km(epicentre, station), 0);
        first_arrival = std::min(first_arrival, t);
        // The shared offset stands for an absolute clock. It must drop out of the answer, which
        // counts from the earliest trigger.
        times.push_back(1'700'000'000.0 + t);
    }
    const Estimate found = read_estimate(estimate(request(stations, times, depth)));
    EXPECT_NEAR(found.latitude, epicentre.latitude, 0.06);
    EXPECT_NEAR(found.longitude, epicentre.longitude, 0.06);
    // The event happens at offset 0 and the earliest trigger comes first_arrival seconds later, so
    // the origin seen from that trigger is -first_arrival.
    EXPECT_NEAR(found.origin_s, -first_arrival, 0.5);
    EXPECT_LT(found.residual, 0.5);
}

TEST_F(EpicenterEstimate, CountsTheOriginFromTheEarliestTrigger) {
    load_table(shipped_travel_table());
    const std::string base = estimate(request(kStations, {0, 1, 2}, 10));
    // Adding 100 s to all three times must leave the text identical, not merely close.
    EXPECT_EQ(estimate(request(kStations, {100, 101, 102}, 10)), base);
    // Request order does not decide which trigger is the earliest.
    EXPECT_EQ(estimate(request({kStations[2], kStations[0], kStations[1]}, {102, 100, 101}, 10)),
              estimate(request({kStations[2], kStations[0], kStations[1]}, {2, 0, 1}, 10)));
    // The waves need time to travel, so the origin lies before the earliest trigger.
    EXPECT_LT(read_estimate(base).origin_s, 0.0);
}

TEST_F(EpicenterEstimate, IgnoresTheDepthWithoutATable) {
    // No table is loaded yet, so depths 10 and 300 must give the same text; once it is loaded they
    // must differ.
    const std::string shallow = estimate(request(kStations, {0, 1, 2}, 10));
    EXPECT_EQ(estimate(request(kStations, {0, 1, 2}, 300)), shallow);

    load_table(shipped_travel_table());
    EXPECT_NE(estimate(request(kStations, {0, 1, 2}, 300)),
              estimate(request(kStations, {0, 1, 2}, 10)));
}

TEST_F(EpicenterEstimate, KeepsTheFirstCandidateOnTies) {
    // Every travel time is 10 s, so every candidate has the same residual and the
    // first one visited (smallest longitude, then smallest latitude) stays.
    load_table("header\nP 10 S 20 0 0\nP 10 S 20 0 5000\nP 10 S 20 700 0\nP 10 S 20 700 5000\n");
    const std::vector<Station> stations = {{30, 130}, {32, 131}, {31, 133}};
    const Estimate found = read_estimate(estimate(request(stations, {0, 1, 2}, 10)));
    // The mean longitude is 394 / 3 = 131.33 and the mean latitude 31; the first candidate lies 10
    // degrees below both.
    EXPECT_DOUBLE_EQ(found.longitude, (130.0 + 131.0 + 133.0) / 3 - 10.0);
    EXPECT_DOUBLE_EQ(found.latitude, 31.0 - 10.0);
    // Arrival minus travel time gives -10, -9 and -8, whose mean is the origin, -9.
    EXPECT_DOUBLE_EQ(found.origin_s, -9.0);
    // The deviations from -9 are -1, 0 and 1. The residual is the root of their summed squares, 2,
    // without dividing by the number of triggers.
    EXPECT_DOUBLE_EQ(found.residual, std::sqrt(2.0));
}

TEST_F(EpicenterEstimate, AveragesLongitudesWithoutWrappingTheAntimeridian) {
    // Stations at 179, 179 and -179 average to 59.67, so the search stays within
    // 10.5 degrees of that longitude, far from the stations.
    const std::vector<Station> stations = {{50, 179}, {51, 179}, {50.5, -179}};
    const Estimate found = read_estimate(estimate(request(stations, {0, 1, 2}, 10)));
    EXPECT_NEAR(found.longitude, 179.0 / 3, 10.5);
}
