/*
 * Checks which text a record gives for its place when a region table is at hand and when it is not
 * enough. The fixture fills one table with one square region, and each test hands that table to a
 * record and compares the answer. Three record types look their region up by coordinates and one
 * by a stored region id; on a miss each falls back to its own text. An InterfaceLanguage object in
 * scope picks which of the region's names is expected.
 */
#include <gtest/gtest.h>

#include "geo_names/epicenter_regions.h"
#include "geo_names/event_place_name.h"
#include "geo_names/overseas_gazetteer.h"
#include "models/earthquake_event.h"
#include "products/cenc_event.h"
#include "products/jma/jma_shindo_event.h"
#include "products/moment_tensor_solution.h"
#include "products/shakemap.h"
#include "support/interface_language.h"

namespace varnek {
namespace {

using namespace Qt::StringLiterals;

// The records name places through the region table they are given; each test
// has one of its own, with one square region, 130..140 E, 30..40 N.
class PlaceNames : public ::testing::Test {
protected:
    void SetUp() override {
        regions.loadFromJson(R"({"regions": [{
            "id": 100, "ja": "試験地域", "zh": "测试区域", "en": "Test region", "ko": "시험 지역",
            "p": [[[130, 30, 140, 30, 140, 40, 130, 40]]]}]})");
    }

    // Must stay declared before regions: members are built in declaration order, and the
    // constructor of regions is given this object.
    OverseasGazetteer gazetteer{QString()};
    EpicenterRegions regions{QString(), gazetteer};
};

TEST_F(PlaceNames, CencEventNamesItsRegionInTheInterfaceLanguageElseItsLocation) {
    CencEvent event{.location = u"日本本州东岸近海"_s, .latitude = 35.0, .longitude = 135.0};
    {
        // The inner block ends this language before the English one below is set, so the two never
        // overlap.
        const testing::InterfaceLanguage chinese(u"zh"_s);
        EXPECT_EQ(event.placeName(regions), u"测试区域");
    }
    const testing::InterfaceLanguage english(u"en"_s);
    EXPECT_EQ(event.placeName(regions), u"Test region");
    // 150 E lies east of the square's 140 E edge, so no region matches and the source's Chinese
    // text comes back even under English.
    event.longitude = 150.0;
    EXPECT_EQ(event.placeName(regions), u"日本本州东岸近海");
}

TEST_F(PlaceNames, EarthquakeEventNamesItsStoredRegionElseTheSourceText) {
    EarthquakeEvent event;
    event.hypoCenter = u"三陸沖"_s;
    event.latitude = 35.0;
    event.longitude = 135.0;
    // 35 N, 135 E lies inside the test region, yet the source text wins: this type goes by
    // regionId and does not search by coordinates.
    EXPECT_EQ(placeName(event, regions), u"三陸沖");  // no stored region

    event.regionId = 100;
    const testing::InterfaceLanguage korean(u"ko"_s);
    EXPECT_EQ(placeName(event, regions), u"시험 지역");
    // A language passed explicitly overrides the interface language, which is still Korean here.
    EXPECT_EQ(placeName(event, regions, u"ja"_s), u"試験地域");
    event.regionId = 999;  // not in the table
    EXPECT_EQ(placeName(event, regions), u"三陸沖");
}

TEST_F(PlaceNames, ShakemapEventNamesItsRegionElseItsPlace) {
    const testing::InterfaceLanguage english(u"en"_s);
    ShakemapEvent event;
    event.place = u"10 km S of Kobe"_s;
    event.latitude = 34.6;
    event.longitude = 135.1;
    EXPECT_EQ(event.placeName(regions), u"Test region");
    // 45 N is beyond the square's 40 N edge while the longitude still fits, so one coordinate
    // outside is enough to lose the region.
    event.latitude = 45.0;
    EXPECT_EQ(event.placeName(regions), u"10 km S of Kobe");
}

TEST_F(PlaceNames, JmaShindoEventNeedsBothCoordinates) {
    const testing::InterfaceLanguage japanese(u"ja"_s);
    JmaShindoEvent event{.name = u"大阪湾"_s, .latitude = 34.6, .longitude = 135.0};
    EXPECT_EQ(event.placeName(regions), u"試験地域");
    // The longitude stays set; half a position must count as none.
    event.latitude.reset();
    EXPECT_EQ(event.placeName(regions), u"大阪湾");
}

TEST_F(PlaceNames, MomentTensorRegionFallsBackThroughItsTexts) {
    const testing::InterfaceLanguage korean(u"ko"_s);
    MomentTensorSolution solution{.region = u"HONSHU"_s, .mtRegion = u"Japan"_s};
    // With no coordinates at all, the order is region, then mtRegion, then a fixed text that stays
    // Chinese under the Korean interface.
    EXPECT_EQ(solution.displayRegion(regions), u"HONSHU");
    solution.region.reset();
    EXPECT_EQ(solution.displayRegion(regions), u"Japan");
    solution.mtRegion.reset();
    EXPECT_EQ(solution.displayRegion(regions), u"未知区域");

    // The event's coordinates first, each one replaced by the centroid's when missing.
    solution.mtLatitude = 35.0;
    solution.mtLongitude = 135.0;
    EXPECT_EQ(solution.displayRegion(regions), u"시험 지역");
    // The pair is now 35 N from the centroid and 150 E from the event, which is outside the
    // square.
    solution.eventLongitude = 150.0;
    EXPECT_EQ(solution.displayRegion(regions), u"未知区域");
    // Both event coordinates are set now, giving 50 N, 135 E. The centroid's 35 N, 135 E would
    // match, but it only fills gaps and is not tried as a second choice.
    solution.eventLatitude = 50.0;
    solution.eventLongitude = 135.0;
    EXPECT_EQ(solution.displayRegion(regions), u"未知区域");
}

}  // namespace
}  // namespace varnek
