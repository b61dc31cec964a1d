#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include "geo_names/overseas_gazetteer.h"
#include "geo_names/gazetteer_fixture.h"

namespace varnek {
namespace {

using nlohmann::json;

class OverseasGazetteerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        load(testing::smallGazetteer());
    }

    void load(const json& document) {
        testing::writeFile(m_path, testing::gzip(QByteArray::fromStdString(document.dump())));
        ASSERT_TRUE(testing::waitFor(m_gazetteer.ensureLoaded()));
        ASSERT_TRUE(m_gazetteer.isLoaded());
    }

    QString describe(const char* lang, double lat, double lon, const char* fallback = "") const {
        return m_gazetteer.describe(QString::fromUtf8(lang), QString::fromUtf8(fallback), lat, lon)
            .value_or(QStringLiteral("<nothing>"));
    }

    struct Expected {
        const char* zh;
        const char* en;
        const char* ja;
        const char* ko;
    };

    void expectAllLanguages(double lat, double lon, const Expected& expected) const {
        EXPECT_EQ(describe("zh", lat, lon), QString::fromUtf8(expected.zh));
        EXPECT_EQ(describe("en", lat, lon), QString::fromUtf8(expected.en));
        EXPECT_EQ(describe("ja", lat, lon), QString::fromUtf8(expected.ja));
        EXPECT_EQ(describe("ko", lat, lon), QString::fromUtf8(expected.ko));
    }

    QTemporaryDir m_dir;
    QString m_path = m_dir.filePath(QStringLiteral("gazetteer.json.gz"));
    OverseasGazetteer m_gazetteer{m_path};
};

// Inland Valparaíso, 74 km from the Nazca-South America boundary, inside the
// Andes: sector, nearest town, feature and plate remarks. Korean fits its 46
// code points exactly; Chinese and Japanese drop the feature, English the
// plate boundary as well.
TEST_F(OverseasGazetteerTest, LandPointWithSectorPlaceFeatureAndPlate) {
    expectAllLanguages(
        -33.5, -71.0,
        {"智利瓦尔帕莱索大区南部·比尼亚德尔马附近（纳斯卡与南美洲板块交界）",
         "Near Viña del Mar, Southern Valparaíso, Chile",
         "チリ・バルパライソ州南部・ビニャ・デル・マール付近（ナスカと南米プレートの境界）",
         "칠레 발파라이소 주 남부 비냐델마르 부근 (안데스 산맥, 나스카·남아메리카판 경계)"});
}

// 2 km off the west edge of Valparaíso still counts as land; 30 km off gets the
// offshore endings and no feature.
TEST_F(OverseasGazetteerTest, NearCoastIsLandThenOffshore) {
    expectAllLanguages(
        -33.0, -72.0214,
        {"智利瓦尔帕莱索大区西部·比尼亚德尔马附近（纳斯卡与南美洲板块交界）",
         "Near Viña del Mar, Western Valparaíso, Chile",
         "チリ・バルパライソ州西部・ビニャ・デル・マール付近（ナスカと南米プレートの境界）",
         "칠레 발파라이소 주 서부 비냐델마르 부근 (나스카·남아메리카판 경계)"});
    expectAllLanguages(
        -33.0, -72.3213,
        {"智利瓦尔帕莱索大区西部·比尼亚德尔马附近海域（纳斯卡与南美洲板块交界）",
         "Sea near Viña del Mar, Western Valparaíso, Chile",
         "チリ・バルパライソ州西部・ビニャ・デル・マール沖（ナスカと南米プレートの境界）",
         "칠레 발파라이소 주 서부 비냐델마르 인근 해역 (나스카·남아메리카판 경계)"});
}

// 187 km off the coast, in the South Pacific: the sea with the distance and
// direction from the nearest town, which is never dropped.
TEST_F(OverseasGazetteerTest, FarOffshoreNamesTheSeaAndTheNearestTown) {
    expectAllLanguages(-33.0, -74.0,
                       {"南太平洋（距智利比尼亚德尔马西约220公里）",
                        "South Pacific (220 km W of Viña del Mar, Chile)",
                        "南太平洋（チリ・ビニャ・デル・マールの西約220km）",
                        "남태평양 (칠레 비냐델마르 서쪽 약 220km)"});
}

TEST_F(OverseasGazetteerTest, OffshoreDistanceRoundsToFiveBelowAHundredAndToTenAbove) {
    // 97.2 and 103.2 km west of Viña del Mar.
    EXPECT_TRUE(describe("zh", -33.05, -72.6429).contains(QStringLiteral("西约95公里")));
    EXPECT_TRUE(describe("zh", -33.05, -72.7073).contains(QStringLiteral("西约100公里")));
    EXPECT_TRUE(describe("en", -33.05, -72.7073).contains(QStringLiteral("(100 km W of ")));
}

// East of Taiwan the bearing from the island names the sea, whatever sea
// polygon holds the point; in the Taiwan Strait the strait's own name stays.
TEST_F(OverseasGazetteerTest, TaiwanSeaRule) {
    expectAllLanguages(23.7, 122.285,
                       {"台湾东部海域（菲律宾海与欧亚板块交界）",
                        "Sea east of Taiwan (Philippine–Eurasia plate boundary)",
                        "台湾東方海域（フィリピン海とユーラシアプレートの境界）",
                        "대만 동쪽 해역 (필리핀해·유라시아판 경계)"});
    EXPECT_EQ(describe("en", 25.3, 123.7), QStringLiteral("Sea northeast of Taiwan"));
    EXPECT_EQ(describe("en", 23.7, 119.715), QStringLiteral("Taiwan Strait"));
    EXPECT_EQ(describe("zh", 23.7, 119.715), QStringLiteral("台湾海峡"));
    // On the island itself: the county-level local name after 台湾.
    EXPECT_EQ(describe("zh", 23.7, 121.0), QStringLiteral("台湾花莲县"));
}

TEST_F(OverseasGazetteerTest, ChineseAreaRules) {
    // In a county: the province's local name followed directly by the county,
    // with the nearby fault, which Chinese texts alone carry.
    EXPECT_EQ(describe("zh", 31.0, 103.5), QStringLiteral("四川省汶川县（龙门山断裂带）"));
    // Outside every county: sector and town.
    EXPECT_EQ(describe("zh", 29.5, 105.0), QStringLiteral("四川省中部·成都"));
    EXPECT_EQ(describe("en", 29.5, 105.0), QStringLiteral("Near Chengdu, Central Sichuan, China"));
    EXPECT_EQ(describe("ja", 29.5, 105.0), QStringLiteral("中国・四川省中部・成都付近"));
}

// Western Australia is outside the seismic list and far from any boundary:
// its 200 km box is below the 300 km sector threshold, and the desert it lies
// in is not mentioned.
TEST_F(OverseasGazetteerTest, QuietCountryHasNoSectorOrFeature) {
    expectAllLanguages(
        -25.0, 116.0,
        {"澳大利亚西澳大利亚州", "Western Australia, Australia",
         "オーストラリア・西オーストラリア州", "오스트레일리아 웨스턴오스트레일리아주"});
}

TEST_F(OverseasGazetteerTest, LongitudesOfAnyTurnAndFallbacks) {
    EXPECT_EQ(describe("en", -13.8, 188.0), QStringLiteral("Samoa"));
    EXPECT_EQ(describe("en", -13.8, -172.0), QStringLiteral("Samoa"));
    EXPECT_EQ(describe("en", -13.8, 188.0 - 720.0), QStringLiteral("Samoa"));
    EXPECT_EQ(describe("en", 50.0, 180.0), describe("en", 50.0, -180.0));
    // Nowhere: the fallback as the base, or nothing without one.
    EXPECT_EQ(describe("en", 50.0, -30.0, "North Atlantic"), QStringLiteral("North Atlantic"));
    EXPECT_FALSE(m_gazetteer.describe(QStringLiteral("en"), QString(), 50.0, -30.0));
}

TEST_F(OverseasGazetteerTest, NothingBeforeLoadAndFailedLoadsAreRetried) {
    const QString path = m_dir.filePath(QStringLiteral("other.json.gz"));
    OverseasGazetteer fresh(path);
    EXPECT_FALSE(fresh.describe(QStringLiteral("en"), QStringLiteral("x"), -33.5, -71.0));

    const QByteArray good =
        testing::gzip(QByteArray::fromStdString(testing::smallGazetteer().dump()));
    json missingPlaces = testing::smallGazetteer();
    missingPlaces.erase("places");
    json textCoordinate = testing::smallGazetteer();
    textCoordinate["places"][0][0] = "-33.05";
    const QByteArray bad[] = {
        good.left(good.size() / 2),                                       // cut short
        QByteArray("not gzip at all"),                                    // not gzip
        testing::gzip("{\"countries\": {}, "),                            // invalid JSON
        testing::gzip(QByteArray::fromStdString(missingPlaces.dump())),   // required member missing
        testing::gzip(QByteArray::fromStdString(textCoordinate.dump())),  // coordinate as text
    };
    for (const QByteArray& bytes : bad) {
        testing::writeFile(path, bytes);
        ASSERT_TRUE(testing::waitFor(fresh.ensureLoaded()));
        EXPECT_FALSE(fresh.isLoaded());
    }
    testing::writeFile(path, good);
    ASSERT_TRUE(testing::waitFor(fresh.ensureLoaded()));
    EXPECT_TRUE(fresh.isLoaded());
    EXPECT_EQ(fresh.describe(QStringLiteral("en"), QString(), -13.8, -172.0),
              QStringLiteral("Samoa"));
}

TEST_F(OverseasGazetteerTest, OptionalMembersMayBeMissing) {
    json bare = testing::smallGazetteer();
    bare.erase("plates");
    bare.erase("features");
    bare.erase("faults");
    const QString path = m_dir.filePath(QStringLiteral("bare.json.gz"));
    testing::writeFile(path, testing::gzip(QByteArray::fromStdString(bare.dump())));
    OverseasGazetteer gazetteer(path);
    ASSERT_TRUE(testing::waitFor(gazetteer.ensureLoaded()));
    ASSERT_TRUE(gazetteer.isLoaded());
    EXPECT_EQ(gazetteer.describe(QStringLiteral("zh"), QString(), 31.0, 103.5),
              QStringLiteral("四川省汶川县"));
}

}  // namespace
}  // namespace varnek
