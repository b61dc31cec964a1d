/*
 * Checks the exported calls that load region sets into a core handle and name a hypocentre from
 * them. varnek_core_load_regions fills one of the sets 0 to 4, and varnek_unify_hypo_center picks
 * sets by source label: one group of labels joins the names from sets 2, 1 and 0, another asks set
 * 3, and other labels ask set 4. Set 4 is also the second choice of the first two groups, and the
 * caller's fallback comes last. The RegionNaming fixture owns a new handle for each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core_test_support.h"
#include "varnek_core.h"

using varnek_core::testing::new_core;
using varnek_core::testing::take;

namespace {

// A feature with the given properties whose polygon is the box (x0, y0)..(x1, y1).
std::string box_feature(const std::string& properties, double x0, double y0, double x1, double y1) {
    const auto p = [](double x, double y) {
        return "[" + std::to_string(x) + "," + std::to_string(y) + "]";
    };
    return R"({"type":"Feature","properties":)" + properties +
           R"(,"geometry":{"type":"Polygon","coordinates":[[)" + p(x0, y0) + "," + p(x1, y0) + "," +
           p(x1, y1) + "," + p(x0, y1) + "," + p(x0, y0) + "]]}}";
}

std::string named(const std::string& name) {
    return R"({"name":")" + name + R"("})";
}

std::string collection(const std::vector<std::string>& features) {
    std::string text = R"({"type":"FeatureCollection","features":[)";
    for (std::size_t i = 0; i < features.size(); ++i) {
        text += (i ? "," : "") + features[i];
    }
    return text + "]}";
}

// One region around the point (10, 10) used by most cases.
std::string around_point(const std::string& name) {
    return collection({box_feature(named(name), 0, 0, 20, 20)});
}

constexpr const char* kJoinedLabels[] = {"CENC", "CENC_BACKUP", "中国地震台网",
                                         "成都高新减灾研究所"};
constexpr const char* kSingleLabels[] = {"日本気象厅", "日本気象厅（DMDATA）", "韩国气象厅",
                                         "Dovran本地KTSERVER"};
// Near misses of the listed labels: exact bytes only, so they take the default rule.
constexpr const char* kDefaultLabels[] = {
    "",        "JMA", "cenc", " CENC", "CENC ", "日本気象庁" /* 庁, not 厅 */, "日本気象厅(DMDATA)",
    "CENC\xFF"};

class RegionNaming : public ::testing::Test {
protected:
    int32_t load(uint32_t kind, const std::string& geojson) {
        return varnek_core_load_regions(core_.get(), kind, geojson.data(), geojson.size());
    }

    std::string name_at(double x, double y, const std::string& label,
                        const std::string& fallback = "fallback") const {
        return take(varnek_unify_hypo_center(core_.get(), x, y, label.data(), label.size(),
                                             fallback.data(), fallback.size()));
    }
    std::string name_at_point(const std::string& label) const { return name_at(10, 10, label); }

    varnek_core::testing::CorePtr core_ = new_core();
};

}  // namespace

TEST_F(RegionNaming, LoadCodes) {
    const std::string empty = collection({});
    // The handle is tested before the set number, so set 7 also gives -1 here. With a handle, -2
    // means a set outside 0 to 4 and -3 a refused text.
    EXPECT_EQ(varnek_core_load_regions(nullptr, 7, empty.data(), empty.size()), -1);
    EXPECT_EQ(varnek_core_load_regions(nullptr, 0, empty.data(), empty.size()), -1);
    EXPECT_EQ(load(5, empty), -2);
    EXPECT_EQ(load(static_cast<uint32_t>(-1), empty), -2);
    EXPECT_EQ(load(0, empty), 0);
    EXPECT_EQ(load(4, R"({"features":[{"type":"Feature"}]})"), 0);  // nothing usable is no failure

    // Filled after the loads above, since a successful load without usable features would empty
    // set 4 again. The refused texts below must leave it alone.
    ASSERT_EQ(load(4, around_point("kept")), 0);
    for (const std::string text :
         {"{}", "[]", "", "not json", R"({"features":{}})", R"({"type":"FeatureCollection"})",
          "\xEF\xBB\xBF"
          R"({"features":[]})",
          R"({"features":[]}x)"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(load(4, text), -3);
    }
    EXPECT_EQ(varnek_core_load_regions(core_.get(), 4, nullptr, 10), -3);
    EXPECT_EQ(name_at_point("JMA"), "kept");  // no failed load touched the set
}

TEST_F(RegionNaming, ReplacesSetsOneToFourAndAppendsToSetZero) {
    ASSERT_EQ(load(4, around_point("first")), 0);
    ASSERT_EQ(load(4, around_point("second")), 0);
    EXPECT_EQ(name_at_point("JMA"), "second");
    ASSERT_EQ(load(4, collection({})), 0);
    EXPECT_EQ(name_at_point("JMA"), "fallback");

    // Set 4 is empty by now, so once set 2 is emptied too, CENC is left with the fallback. With
    // "second" still in set 4 it would answer that instead.
    ASSERT_EQ(load(2, around_point("province")), 0);
    ASSERT_EQ(load(2, collection({})), 0);
    EXPECT_EQ(name_at_point("CENC"), "fallback");

    // Set 0 keeps every load; where two overlap, the earlier load names the point.
    ASSERT_EQ(load(0, around_point("town")), 0);
    ASSERT_EQ(load(0, collection({box_feature(named("wider"), 0, 0, 40, 40)})), 0);
    ASSERT_EQ(load(0, around_point("town again")), 0);
    ASSERT_EQ(load(0, collection({})), 0);
    // The boxes of all three regions hold (10, 10), and the first loaded wins. (30, 30) is just in
    // the 40 by 40 box.
    EXPECT_EQ(name_at_point("CENC"), "town");
    EXPECT_EQ(name_at(30, 30, "CENC"), "wider");
}

TEST_F(RegionNaming, EachSetReadsItsOwnNameProperty) {
    struct Case {
        const char* properties;
        uint32_t set;
        const char* expected;  // "fallback" when the feature is skipped
    };
    // Set 3 prefers name_zh-cn and set 4 prefers name_l; both use name when their own property is
    // absent. Sets 0 to 2 read name. A chosen property that is present but not a string skips the
    // feature, with no second try at name.
    const Case cases[] = {
        {R"({"name_zh-cn":"东京","name":"Tokyo","name_l":"Tōkyō"})", 3, "东京"},
        {R"({"name_zh-cn":"东京","name":"Tokyo","name_l":"Tōkyō"})", 4, "Tōkyō"},
        {R"({"name_zh-cn":"东京","name":"Tokyo","name_l":"Tōkyō"})", 2, "Tokyo"},
        {R"({"name_zh-cn":"东京","name":"Tokyo","name_l":"Tōkyō"})", 1, "Tokyo"},
        {R"({"name_zh-cn":"东京","name":"Tokyo","name_l":"Tōkyō"})", 0, "Tokyo"},
        {R"({"name":"Tokyo"})", 3, "Tokyo"},
        {R"({"name":"Tokyo"})", 4, "Tokyo"},
        // A null own property is not absent: it skips the feature.
        {R"({"name_l":null,"name":"Tokyo"})", 4, "fallback"},
        {R"({"name_l":null,"name":"Tokyo"})", 3, "Tokyo"},
        {R"({"name_zh-cn":null,"name":"Tokyo"})", 3, "fallback"},
        {R"({"name":7})", 4, "fallback"},
        {R"({"title":"Tokyo"})", 4, "fallback"},
        {R"({"name":"Tokyo","name_zh-cn":5})", 3, "fallback"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.properties) + " in set " + std::to_string(c.set));
        // Regions from earlier rows would mix into the answer: with Tokyo still in set 2, the row
        // for set 1 would read "TokyoTokyo".
        core_ = new_core();  // a fresh handle per case
        ASSERT_EQ(load(c.set, collection({box_feature(c.properties, 0, 0, 20, 20)})), 0);
        // The label leads to the set under test. CENC serves sets 0 to 2, as the ones left empty
        // add nothing to the joined name.
        const char* label = c.set == 3 ? "韩国气象厅" : c.set == 4 ? "JMA" : "CENC";
        EXPECT_EQ(name_at_point(label), c.expected);
    }
}

TEST_F(RegionNaming, FollowsTheRuleOfEachSourceLabel) {
    for (uint32_t set = 0; set < 5; ++set) {
        ASSERT_EQ(load(set, around_point("S" + std::to_string(set))), 0);
    }
    for (const char* label : kJoinedLabels) {
        SCOPED_TRACE(label);
        EXPECT_EQ(name_at_point(label), "S2S1S0");
    }
    for (const char* label : kSingleLabels) {
        SCOPED_TRACE(label);
        EXPECT_EQ(name_at_point(label), "S3");
    }
    for (const char* label : kDefaultLabels) {
        SCOPED_TRACE(label);
        EXPECT_EQ(name_at_point(label), "S4");
    }
}

TEST_F(RegionNaming, FallsBackThroughTheSetsOfEachRule) {
    // The joined name skips sets that find nothing, with no separator.
    ASSERT_EQ(load(2, around_point("四川省")), 0);
    ASSERT_EQ(load(0, around_point("汶川县")), 0);
    ASSERT_EQ(load(4, collection({box_feature(named("last"), 0, 0, 60, 60)})), 0);
    ASSERT_EQ(load(3, collection({box_feature(named("single"), 50, 50, 60, 60)})), 0);
    EXPECT_EQ(name_at_point("CENC"), "四川省汶川县");
    EXPECT_EQ(name_at(30, 30, "CENC"), "last");
    EXPECT_EQ(name_at(30, 30, "日本気象厅"), "last");
    // (55, 55) lies in the boxes of both set 3 and set 4, and set 3 is asked first. (70, 70) below
    // lies in no box.
    EXPECT_EQ(name_at(55, 55, "日本気象厅"), "single");
    EXPECT_EQ(name_at(30, 30, "JMA"), "last");
    for (const char* label : {"CENC", "日本気象厅", "JMA"}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(name_at(70, 70, label, "东海"), "东海");
    }
}

TEST_F(RegionNaming, AnEmptyNameIsAFoundName) {
    ASSERT_EQ(load(2, around_point("")), 0);
    ASSERT_EQ(load(3, around_point("")), 0);
    ASSERT_EQ(load(4, around_point("")), 0);
    // The answer is empty and not "fallback": a region was found, so the search ends although its
    // name has no text.
    EXPECT_EQ(name_at_point("JMA"), "");
    EXPECT_EQ(name_at_point("日本気象厅"), "");
    // The joined name adds nothing for it and so goes on to set 4.
    ASSERT_EQ(load(4, around_point("last")), 0);
    EXPECT_EQ(name_at_point("CENC"), "last");
}

TEST_F(RegionNaming, NullHandleAndNulCharacters) {
    const std::string fallback = "台湾东部海域";
    EXPECT_EQ(take(varnek_unify_hypo_center(nullptr, 10, 10, "CENC", 4, fallback.data(),
                                            fallback.size())),
              fallback);
    EXPECT_EQ(take(varnek_unify_hypo_center(nullptr, 10, 10, nullptr, 0, nullptr, 0)), "");
    EXPECT_EQ(take(varnek_unify_hypo_center(core_.get(), 10, 10, nullptr, 0, "abc", 0)), "");

    // A text holding a NUL cannot be returned.
    const std::string with_nul("a\0b", 3);
    // with_nul is built with its length of 3, as a bare literal would end at the NUL. take shows
    // the null result as "<null>", which keeps it apart from an empty name.
    EXPECT_EQ(name_at(10, 10, "JMA", with_nul), "<null>");
    EXPECT_EQ(take(varnek_unify_hypo_center(nullptr, 10, 10, nullptr, 0, with_nul.data(),
                                            with_nul.size())),
              "<null>");
    // The JSON escape puts the NUL into the region's name. The load accepts it, and the null
    // result appears when a point inside the box is named.
    ASSERT_EQ(load(4, collection({box_feature(R"({"name":"a\u0000b"})", 0, 0, 20, 20)})), 0);
    EXPECT_EQ(name_at_point("JMA"), "<null>");
    EXPECT_EQ(name_at(30, 30, "JMA"), "fallback");

    // Ill-formed bytes in the fallback are replaced, not refused.
    EXPECT_EQ(name_at(30, 30, "JMA", "x\xFFy"), "x\xEF\xBF\xBDy");
}

TEST_F(RegionNaming, EarliestRegionWinsInLargeSetsAcrossThreads) {
    // Thousands of regions split the search into many pieces; the answer must be
    // the lowest-positioned match whichever piece finishes first.
    std::vector<std::string> features;
    // Boxes before 1700 start at x 100 or more and miss (10, 10). The 1300 from there on hold it,
    // so r1700 is the earliest match.
    for (int i = 0; i < 3000; ++i) {
        const double x = i < 1700 ? 100 + i % 50 : 0;  // regions from 1700 on hold (10, 10)
        features.push_back(box_feature(named("r" + std::to_string(i)), x, 0, x + 20, 20));
    }
    ASSERT_EQ(load(4, collection(features)), 0);
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < wrong.size(); ++t) {
        // Each thread counts into its own element, with t captured by value because the loop
        // changes it. The counts are compared after the joins, so no thread is still writing.
        threads.emplace_back([&, t] {
            for (int call = 0; call < 50; ++call) {
                wrong[t] += name_at_point("JMA") != "r1700";
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    // A box holds 124.5 when it starts at 105 to 124, so i % 50 must be 5 to 24. The lowest such i
    // is 5, and later matches such as r55 must lose to it.
    EXPECT_EQ(name_at(124.5, 10, "JMA"), "r5");
}
