#include <gtest/gtest.h>

#include "core/epicenter_regions.h"
#include "models/cenc_event.h"
#include "models/jma_shindo_event.h"
#include "models/moment_tensor_solution.h"

namespace varnek {
namespace {

using namespace Qt::StringLiterals;

// The records name places through the process-wide region table; each test
// gives it one square region, 130..140 E, 30..40 N.
class PlaceNames : public ::testing::Test {
protected:
    void SetUp() override {
        EpicenterRegions::instance().loadFromJson(R"({"regions": [{
            "id": 100, "ja": "試験地域", "zh": "测试区域", "en": "Test region", "ko": "시험 지역",
            "p": [[[130, 30, 140, 30, 140, 40, 130, 40]]]}]})");
    }
};

TEST_F(PlaceNames, CencEventNamesItsRegionElseItsLocation) {
    CencEvent event{.location = u"日本本州东岸近海"_s, .latitude = 35.0, .longitude = 135.0};
    EXPECT_EQ(event.placeName(u"zh"_s), u"测试区域");
    EXPECT_EQ(event.placeName(u"en"_s), u"Test region");
    event.longitude = 150.0;
    EXPECT_EQ(event.placeName(u"zh"_s), u"日本本州东岸近海");
}

TEST_F(PlaceNames, JmaShindoEventNeedsBothCoordinates) {
    JmaShindoEvent event{.name = u"大阪湾"_s, .latitude = 34.6, .longitude = 135.0};
    EXPECT_EQ(event.placeName(u"ja"_s), u"試験地域");
    event.latitude.reset();
    EXPECT_EQ(event.placeName(u"ja"_s), u"大阪湾");
}

TEST_F(PlaceNames, MomentTensorRegionFallsBackThroughItsTexts) {
    MomentTensorSolution solution{.region = u"HONSHU"_s, .mtRegion = u"Japan"_s};
    EXPECT_EQ(solution.displayRegion(u"ko"_s), u"HONSHU");
    solution.region.reset();
    EXPECT_EQ(solution.displayRegion(u"ko"_s), u"Japan");
    solution.mtRegion.reset();
    EXPECT_EQ(solution.displayRegion(u"ko"_s), u"未知区域");

    // The event's coordinates first, each one replaced by the centroid's when missing.
    solution.mtLatitude = 35.0;
    solution.mtLongitude = 135.0;
    EXPECT_EQ(solution.displayRegion(u"ko"_s), u"시험 지역");
    solution.eventLongitude = 150.0;
    EXPECT_EQ(solution.displayRegion(u"ko"_s), u"未知区域");
    solution.eventLatitude = 50.0;
    solution.eventLongitude = 135.0;
    EXPECT_EQ(solution.displayRegion(u"ko"_s), u"未知区域");
}

}  // namespace
}  // namespace varnek
