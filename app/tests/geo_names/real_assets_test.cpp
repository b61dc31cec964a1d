/*
 * Runs the region table and the overseas gazetteer that the program ships through lookups with
 * known answers, so a change to the data or to the naming rules shows up as a wrong name. The
 * fixture loads both tables once and hands the tests a pointer to the regions. Tests then go from
 * a coordinate to a region with find, from a coordinate to display text with label, or from an id
 * to a region with byId. The display text also depends on the interface language in force at the
 * time of the call.
 */
#include <gtest/gtest.h>

#include <optional>

#include "config/asset_paths.h"
#include "geo_names/epicenter_regions.h"
#include "geo_names/gazetteer_fixture.h"
#include "geo_names/overseas_gazetteer.h"
#include "support/interface_language.h"

namespace varnek {
namespace {

// The shipped tables, loaded once for the suite as the program loads them.
// Loaded in SetUp rather than SetUpTestSuite so that a failed load fails the
// tests instead of skipping them.
class RealAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be declared before regions, whose constructor receives it. Function statics are
        // destroyed in reverse order, so the gazetteer also outlives the regions at exit.
        static OverseasGazetteer gazetteer(
            asset_paths::assetPath(QStringLiteral("data/overseas_gazetteer.json.gz")));
        static EpicenterRegions regions(
            asset_paths::assetPath(QStringLiteral("data/epicenter_regions.json")), gazetteer);
        // The single wait covers both tables: nothing here asks the gazetteer to load, yet it must
        // be loaded once the regions' load has finished. Later tests reach this line with the same
        // two objects.
        ASSERT_TRUE(testing::waitFor(regions.ensureLoaded()));
        ASSERT_TRUE(regions.isLoaded());
        ASSERT_TRUE(gazetteer.isLoaded());
        m_regions = &regions;
    }

    // Points at the static in SetUp and is not owned. It is set after the load assertions, and a
    // fatal failure in SetUp keeps the test body from running, so tests can use it without a null
    // check.
    EpicenterRegions* m_regions = nullptr;
};

struct KnownEpicentre {
    const char* what;
    double lat;
    double lon;
    std::optional<qint64> region;
    // Texts each name must contain, per language.
    const char* zh;
    const char* en;
    const char* ja;
    const char* ko;
};

// Checks the region id and the text separately, because points in one region can get different
// texts. Both Chilean points are in region 946, but in Chinese the inland one must contain the
// region's name and the offshore one the plate boundary.
TEST_F(RealAssetsTest, KnownEpicentresGetSensibleNamesInFourLanguages) {
    const KnownEpicentre cases[] = {
        {"inland Honshu, northern Nagano", 36.6, 138.2, 420, "长野县北部", "Northern Nagano",
         "長野県北部", "나가노현 북부"},
        {"Ishikawa Noto", 37.5, 137.2, 390, "石川县能登地方", "Noto, Ishikawa", "石川県能登地方",
         "이시카와현 노토 지방"},
        {"central Chile, inland", -35.0, -71.5, 946, "智利中部", "Central Chile", "チリ中部",
         "칠레 중부"},
        {"central Chile, off Concepción", -36.0, -73.5, 946, "纳斯卡与南美洲板块交界",
         "km NW of Concepción, Chile", "ナスカと南米プレートの境界", "나스카·남아메리카판 경계"},
        {"Sumatra offshore, 2004", 3.3, 95.9, 953, "印度尼西亚", "Sea near Banda Aceh",
         "バンダ・アチェ沖", "반다아체 인근 해역"},
        {"Aleutians, south of Adak", 51.0, -178.5, 940, "北美洲与太平洋板块交界",
         "North Pacific (North America–Pacific plate boundary)", "北太平洋", "북태평양"},
        {"Taiwan, off Hualien", 23.8, 121.6, 900, "台湾附近海域", "Hualien", "台湾東部",
         "대만 동부"},
        {"Sichuan", 31.0, 103.4, 963, "中国", "China", "中国", "중국"},
        {"Nepal", 28.2, 84.7, 966, "尼泊尔", "Nepal", "ネパール", "네팔"},
        {"Sea of Japan, central basin", 40.0, 135.0, 908, "日本海", "Sea of Japan", "日本海",
         "동해"},
        {"Kamchatka, off Petropavlovsk", 52.5, 160.0, 941, "堪察加彼得巴甫洛夫斯克",
         "Petropavlovsk-Kamchatsky, Russia", "ペトロパブロフスク", "페트로파블롭스크"},
        {"Tonga trench", -20.0, -175.0, 950, "汤加", "Tonga", "トンガ", "통가"},
    };
    for (const KnownEpicentre& c : cases) {
        SCOPED_TRACE(c.what);
        const auto region = m_regions->find(c.lat, c.lon);
        // Stops the test here when no region is found, since the next line dereferences the
        // result.
        ASSERT_TRUE(region);
        EXPECT_EQ(region->id, c.region);
        const struct {
            const char* lang;
            const char* expected;
        } languages[] = {{"zh", c.zh}, {"en", c.en}, {"ja", c.ja}, {"ko", c.ko}};
        for (const auto& language : languages) {
            // label takes no language argument, so this object has to stay alive across the call
            // below. A fresh one is made for each of the four languages.
            const testing::InterfaceLanguage interfaceLanguage(QString::fromUtf8(language.lang));
            // The fallback contains none of the expected texts, so a label that merely returned it
            // would fail.
            const QString name = m_regions->label(c.lat, c.lon, QStringLiteral("source text"));
            EXPECT_TRUE(name.contains(QString::fromUtf8(language.expected)))
                << language.lang << ": " << name.toStdString();
        }
    }
}

TEST_F(RealAssetsTest, OffshoreJapanWithoutOutlineKeepsTheSourceText) {
    // Off Sanriku, off the Boso peninsula, near Torishima, the Kuril trench: JMA's own
    // offshore regions, which have no public outline.
    const std::pair<double, double> points[] = {
        {38.5, 143.5}, {34.5, 140.5}, {30.5, 140.3}, {44.0, 150.0}, {37.8, 137.3}};
    // The last point, 37.8, 137.3, is 0.3 degrees north of the Noto case at 37.5, 137.2, which
    // finds region 390. Here find must come back empty and label must return the given text
    // unchanged.
    for (const auto& [lat, lon] : points) {
        SCOPED_TRACE(std::to_string(lat) + ", " + std::to_string(lon));
        EXPECT_FALSE(m_regions->find(lat, lon));
        EXPECT_EQ(m_regions->label(lat, lon, QStringLiteral("三陸沖")), QStringLiteral("三陸沖"));
    }
}

TEST_F(RealAssetsTest, EveryRegionIsNamedInFourLanguages) {
    int withOutline = 0;
    // Ids have gaps, so the whole range below 1000 is probed and missing ids are skipped. A region
    // with an id of 1000 or more would not be checked.
    for (qint64 id = 0; id < 1000; ++id) {
        const auto region = m_regions->byId(id);
        if (!region) {
            continue;
        }
        SCOPED_TRACE(id);
        EXPECT_FALSE(region->ja.isEmpty());
        EXPECT_FALSE(region->zh.isEmpty());
        EXPECT_FALSE(region->en.isEmpty());
        EXPECT_FALSE(region->ko.isEmpty());
        withOutline += region->polygons.empty() ? 0 : 1;
    }
    EXPECT_EQ(m_regions->byId(288)->ja, QStringLiteral("三陸沖"));
    // Missing ids are skipped silently, so the loop alone would accept a nearly empty table. This
    // lower bound catches that while leaving room for the table to grow.
    EXPECT_GT(withOutline, 200);
}

}  // namespace
}  // namespace varnek
