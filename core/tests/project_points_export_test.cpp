/*
 * Checks the exported projection of longitude and latitude points to viewport pixels, from JSON
 * request text to JSON answer text. project passes the request as pointer and length and returns
 * the answer as a string. A good request gives one pair per point, in input order. A refused one
 * gives an object whose error holds the reader's message and position.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core_test_support.h"
#include "varnek_core.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using varnek_core::testing::take;

std::string project(const std::string& request) {
    return take(varnek_project_points(request.data(), request.size()));
}

constexpr const char* kWorldViewport =
    R"({"width":256,"height":256,"center_lon":0,"center_lat":0,"zoom":0})";

TEST(ProjectPoints, ProjectsEveryPointInOrder) {
    // At zoom 0 the world is 256 pixels wide, so longitude -180 lands on x 0, longitude 0 on 128
    // and 180 on 256.
    EXPECT_EQ(project(std::string(R"({"points":[[0,0],[-180,0],[180,0]],"viewport":)") +
                      kWorldViewport + "}"),
              "[[128.0,128.0],[0.0,128.0],[256.0,128.0]]");
    // As an array the viewport is width, height, center_lon, center_lat, zoom. A point at the
    // centre lands on half the size, 400 and 300.
    EXPECT_EQ(project(R"({"viewport":[800,600,135,35,5],"points":[[135,35]]})"), "[[400.0,300.0]]");
    // The whole request as an array, and members of other names skipped.
    EXPECT_EQ(project(R"([[[135,35]],[800,600,135,35,5]])"), "[[400.0,300.0]]");
    EXPECT_EQ(project(std::string(R"({"id":3,"points":[],"viewport":)") + kWorldViewport + "}"),
              "[]");
}

TEST(ProjectPoints, NonFiniteCoordinatesAreWrittenAsNull) {
    EXPECT_EQ(project(R"({"points":[[1,1]],"viewport":[256,256,0,0,5000]})"), "[[null,null]]");
}

TEST(ProjectPoints, RefusedRequestsGiveTheReaderMessage) {
    struct Case {
        const char* request;
        const char* message;
    };
    // When several fields are missing, the first is named: a viewport with height alone reports
    // width. Rows with a wrong string check just the part after it, since its quotes are escaped
    // inside the answer.
    const Case cases[] = {
        {R"({"points":[]})", "missing field `viewport`"},
        {R"({"viewport":[1,1,0,0,0]})", "missing field `points`"},
        {R"({"points":[],"viewport":{"width":1,"height":1,"center_lon":0,"center_lat":0}})",
         "missing field `zoom`"},
        {R"({"points":[],"viewport":{"height":1}})", "missing field `width`"},
        {R"({"points":[],"viewport":[800,600,135,35]})",
         "invalid length 4, expected struct Viewport with 5 elements"},
        {R"({"points":[],"viewport":[800,600,135,35,5,1]})", "invalid length 6"},
        {R"({"points":[],"viewport":"x"})", "expected struct Viewport"},
        {R"({"points":[],"points":[],"viewport":[1,1,0,0,0]})", "duplicate field `points`"},
        {R"({"points":[[1]],"viewport":[1,1,0,0,0]})",
         "invalid length 1, expected an array of length 2"},
        {R"({"points":[[1,2,3]],"viewport":[1,1,0,0,0]})",
         "invalid length 3, expected 2 elements in sequence"},
        {R"({"points":[["1",2]],"viewport":[1,1,0,0,0]})", "expected f64"},
        {R"({"points":[],"viewport":[1,1,0,0,0]} x)", "trailing characters"},
        {"", "EOF while parsing a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const std::string result = project(c.request);
        EXPECT_THAT(result, MatchesRegex(R"(\{"error":".* at line [0-9]+ column [0-9]+"\})"));
        EXPECT_THAT(result, HasSubstr(c.message));
    }
}

TEST(ProjectPoints, NullRequestIsTheEmptyText) {
    // With a null pointer the length 10 does not count: the request reads as empty text, hence
    // column 0.
    EXPECT_THAT(take(varnek_project_points(nullptr, 10)),
                EndsWith(R"(EOF while parsing a value at line 1 column 0"})"));
}

}  // namespace
