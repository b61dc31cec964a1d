/*
 * Checks the chain that turns an epicentre position into a region name: find maps the position to
 * a region, nameOf gives the region's fixed name or one composed from the gazetteer, and label
 * does both and falls back to the caller's text. Each test starts from one small region table
 * parsed from memory, with the gazetteer still unloaded. Tests that expect composed names load it
 * first, because until then overseas regions answer with their fixed name. The remaining tests
 * follow the name cache, failed loads and repeated loads through cachedNameCount, byId and
 * isLoaded.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

#include "geo_names/epicenter_regions.h"
#include "geo_names/overseas_gazetteer.h"
#include "geo_names/gazetteer_fixture.h"
#include "support/interface_language.h"

namespace varnek {
namespace {

using nlohmann::json;
using testing::box;

// Three of the four names carry their language code as a prefix, so an assertion can tell which
// field was read; the Japanese one stays plain.
json region(int id, const char* ja, json polygons) {
    return {{"id", id},
            {"ja", ja},
            {"zh", std::string("zh:") + ja},
            {"en", std::string("en:") + ja},
            {"ko", std::string("ko:") + ja},
            {"p", std::move(polygons)}};
}

// 100: a square with a hole; 961 and 960 cover the same area around 170 W,
// 961 in plain longitudes and first in the file, 960 drawn beyond 180; 973
// covers 0, 0; 950 and 906 are overseas regions over the Solomon Sea.
QByteArray regionTable() {
    json square = json::array(
        {json::array({json::array({141, 43, 142, 43, 142, 44, 141, 44}),
                      json::array({141.4, 43.4, 141.6, 43.4, 141.6, 43.6, 141.4, 43.6})})});
    // Region 999 has no polygon, so no position can lead to it.
    json regions = json::array({
        region(100, "石狩地方北部", square),
        region(961, "ロシア東部", json::array({box(-175, 30, -165, 40)})),
        region(960, "ロシア中部", json::array({box(185, 30, 195, 40)})),
        region(973, "アフリカ西部", json::array({box(-1, -1, 1, 1)})),
        region(950, "南太平洋", json::array({box(150, -7, 152, -5)})),
        region(906, "サハリン西方沖", json::array({box(152, -7, 153, -5)})),
        region(999, "遠地", json::array()),
    });
    return QByteArray::fromStdString(json{{"regions", regions}}.dump());
}

class EpicenterRegionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Parsing from memory leaves regions.json absent from the directory, which the
        // missing-asset test relies on.
        m_regions.loadFromJson(regionTable());
    }

    // Kept out of SetUp so that a test can first look at names without a gazetteer. The future
    // also finishes when a load fails, hence the separate isLoaded check.
    void loadGazetteer() {
        testing::writeFile(
            m_gazetteerPath,
            testing::gzip(QByteArray::fromStdString(testing::smallGazetteer().dump())));
        ASSERT_TRUE(testing::waitFor(m_gazetteer.ensureLoaded()));
        ASSERT_TRUE(m_gazetteer.isLoaded());
    }

    std::optional<qint64> foundId(std::optional<double> lat, std::optional<double> lon) const {
        const auto found = m_regions.find(lat, lon);
        return found ? std::optional<qint64>(found->id) : std::nullopt;
    }

    // Members are initialised in this order and destroyed in reverse: the directory must exist
    // before paths are built from it, and the gazetteer before the regions that are given it.
    QTemporaryDir m_dir;
    QString m_gazetteerPath = m_dir.filePath(QStringLiteral("gazetteer.json.gz"));
    OverseasGazetteer m_gazetteer{m_gazetteerPath};
    EpicenterRegions m_regions{m_dir.filePath(QStringLiteral("regions.json")), m_gazetteer};
};

TEST_F(EpicenterRegionsTest, FindsTheFirstRegionHoldingThePoint) {
    struct Case {
        const char* what;
        std::optional<double> lat;
        std::optional<double> lon;
        std::optional<qint64> id;
    };
    const double nan = std::nan("");
    // For 170 W, -170 + 360 = 190 lies in 960's box from 185 to 195 and wins, although 961 holds
    // -170 and stands earlier in the table. 501.2 is refused although it is 141.2 plus a full
    // turn, whereas 141.2 - 360 = -218.8 is in range and turns back to 141.2. The two corner cases
    // bracket the nudge: 5e-8 degrees outside still matches, 5e-7 does not.
    const Case cases[] = {
        {"inside the square", 43.2, 141.2, 100},
        {"inside the hole", 43.5, 141.5, std::nullopt},
        {"0, 0 is never an epicentre", 0.0, 0.0, std::nullopt},
        {"near 0, 0 is", 0.5, 0.5, 973},
        {"west longitude tries +360 first", 35.0, -170.0, 960},
        {"just west and south of the square", 43.0 - 5e-8, 141.0 - 5e-8, 100},
        {"further out than the nudge", 43.0 - 5e-7, 141.0 - 5e-7, std::nullopt},
        {"missing latitude", std::nullopt, 141.2, std::nullopt},
        {"missing longitude", 43.2, std::nullopt, std::nullopt},
        {"NaN latitude", nan, 141.2, std::nullopt},
        {"latitude beyond 90", 90.5, 141.2, std::nullopt},
        {"longitude beyond 360", 43.2, 501.2, std::nullopt},
        {"a full turn west of the square", 43.2, 141.2 - 360.0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(foundId(c.lat, c.lon), c.id);
    }
}

TEST_F(EpicenterRegionsTest, ByIdAndFixedNamesPerLanguage) {
    const auto region = m_regions.byId(100);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->ja, QStringLiteral("石狩地方北部"));
    EXPECT_FALSE(m_regions.byId(std::nullopt));
    EXPECT_FALSE(m_regions.byId(12345));

    // German and the empty code have no name field of their own and get the Chinese name.
    const struct {
        const char* lang;
        const char* name;
    } cases[] = {{"ja", "石狩地方北部"},    {"zh", "zh:石狩地方北部"}, {"en", "en:石狩地方北部"},
                 {"ko", "ko:石狩地方北部"}, {"de", "zh:石狩地方北部"}, {"", "zh:石狩地方北部"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        EXPECT_EQ(m_regions.nameOf(*region, QString::fromUtf8(c.lang), 43.2, 141.2),
                  QString::fromUtf8(c.name));
    }
    // Fixed names bypass the cache, so six lookups leave it empty.
    EXPECT_EQ(m_regions.cachedNameCount(), 0);
}

TEST_F(EpicenterRegionsTest, OverseasNamesAreComposedAndCachedPerRoundedPosition) {
    const auto overseas = m_regions.byId(950);
    const auto fixed = m_regions.byId(906);
    ASSERT_TRUE(overseas && fixed);

    // Before the gazetteer has loaded the fixed name answers and nothing is cached.
    EXPECT_EQ(m_regions.nameOf(*overseas, QStringLiteral("en"), -6.125, 151.5),
              QStringLiteral("en:南太平洋"));
    EXPECT_EQ(m_regions.cachedNameCount(), 0);

    loadGazetteer();
    EXPECT_EQ(m_regions.nameOf(*overseas, QStringLiteral("en"), -6.125, 151.5),
              QStringLiteral("Solomon Sea"));
    EXPECT_EQ(m_regions.nameOf(*overseas, QStringLiteral("ja"), -6.125, 151.5),
              QStringLiteral("ソロモン海"));
    // The language is part of the key, so one position holds two entries here.
    EXPECT_EQ(m_regions.cachedNameCount(), 2);
    // -6.1254, 151.4996 has the key "-6.125,151.500,en" as well.
    EXPECT_EQ(m_regions.nameOf(*overseas, QStringLiteral("en"), -6.1254, 151.4996),
              QStringLiteral("Solomon Sea"));
    EXPECT_EQ(m_regions.cachedNameCount(), 2);

    // The gazetteer's Solomon Sea box covers this position too, so it is the region, not the
    // place, that selects the fixed name.
    EXPECT_EQ(m_regions.nameOf(*fixed, QStringLiteral("en"), -6.125, 152.5),
              QStringLiteral("en:サハリン西方沖"));
    EXPECT_EQ(m_regions.cachedNameCount(), 2);
}

TEST_F(EpicenterRegionsTest, NameCacheIsEmptiedWhenItWouldPass513Entries) {
    loadGazetteer();
    const auto overseas = m_regions.byId(950);
    ASSERT_TRUE(overseas);
    // The step of 0.001 is the resolution of the key, so each pass adds an entry: 513 passes run
    // from -6.000 to -5.488 without a repeat.
    for (int i = 0; i < EpicenterRegions::kNameCacheLimit + 1; ++i) {
        m_regions.nameOf(*overseas, QStringLiteral("zh"), -6.0 + i * 0.001, 151.5);
    }
    // The count may stand one above kNameCacheLimit; it takes another new key to empty the cache.
    EXPECT_EQ(m_regions.cachedNameCount(), 513);
    // Repeating a cached position inserts nothing.
    m_regions.nameOf(*overseas, QStringLiteral("zh"), -6.0, 151.5);
    EXPECT_EQ(m_regions.cachedNameCount(), 513);
    // -5.000 is a new key arriving while 513 entries are held: the cache is cleared first and then
    // takes this name, which leaves 1.
    EXPECT_EQ(m_regions.nameOf(*overseas, QStringLiteral("zh"), -5.0, 151.5),
              QStringLiteral("所罗门海"));
    EXPECT_EQ(m_regions.cachedNameCount(), 1);
}

TEST_F(EpicenterRegionsTest, LabelNamesInTheInterfaceLanguageElseFallsBack) {
    const QString fallback = QStringLiteral("source text");
    const testing::InterfaceLanguage korean(QStringLiteral("ko"));
    // A missing coordinate and a position in no region both give back the caller's text.
    EXPECT_EQ(m_regions.label(std::nullopt, 141.2, fallback), fallback);
    EXPECT_EQ(m_regions.label(10.0, 10.0, fallback), fallback);
    EXPECT_EQ(m_regions.label(43.2, 141.2, fallback), QStringLiteral("ko:石狩地方北部"));
    loadGazetteer();
    {
        const testing::InterfaceLanguage chinese(QStringLiteral("zh"));
        EXPECT_EQ(m_regions.label(-6.2, 151.0, fallback), QStringLiteral("所罗门海"));
    }
    const testing::InterfaceLanguage hebrew(QStringLiteral("iw"));
    EXPECT_EQ(m_regions.label(43.2, 141.2, fallback), QStringLiteral("zh:石狩地方北部"));
}

TEST_F(EpicenterRegionsTest, BadDocumentsLeaveTheLoadedRegions) {
    const char* bad[] = {
        R"([])",
        R"({"regions": {}})",
        R"({"regions": [1]})",
        R"({"regions": [{"id": 1, "p": [[]]}, {"id": 2, "p": []}]})",  // polygon without rings
        R"({"regions": [{"id": "one", "p": []}]})",
        R"({"regions": [{"id": 1, "p": [[[0, "a", 1, 1, 0, 1]]]}]})",
        R"({"regions": [)",
    };
    // Loading is all or nothing: the table from SetUp must still answer after each failure, even
    // where a valid second region follows the bad one.
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_ANY_THROW(m_regions.loadFromJson(QByteArray(text)));
        EXPECT_EQ(foundId(43.2, 141.2), 100);
    }
}

TEST_F(EpicenterRegionsTest, LoadTruncatesIdsConvertsNamesAndKeepsTheLaterOfRepeatedIds) {
    // The first record has a polygon and the second has none, so find reaches 7 through the first
    // (7.9 cut to 7), while byId returns the second, as its converted names show.
    m_regions.loadFromJson(QByteArray(R"({"regions": [
        {"id": 7.9, "ja": "first", "p": [[[0, 10, 1, 10, 1, 11, 0, 11]]]},
        {"id": 7, "ja": 42, "zh": null, "en": true, "p": []}]})"));
    EXPECT_EQ(foundId(10.5, 0.5), 7);
    const auto byId = m_regions.byId(7);
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->ja, QStringLiteral("42"));
    EXPECT_EQ(byId->zh, QString());
    EXPECT_EQ(byId->en, QStringLiteral("true"));
    // A successful load replaces the whole table instead of merging into it.
    EXPECT_FALSE(m_regions.byId(100));
}

TEST_F(EpicenterRegionsTest, EnsureLoadedRetriesAfterAMissingAsset) {
    EpicenterRegions fresh(m_dir.filePath(QStringLiteral("regions.json")), m_gazetteer);
    // A missing file still finishes the future; isLoaded tells the outcome, and the next call has
    // to try the file again.
    ASSERT_TRUE(testing::waitFor(fresh.ensureLoaded()));
    EXPECT_FALSE(fresh.isLoaded());

    testing::writeFile(m_dir.filePath(QStringLiteral("regions.json")), regionTable());
    loadGazetteer();
    ASSERT_TRUE(testing::waitFor(fresh.ensureLoaded()));
    EXPECT_TRUE(fresh.isLoaded());
    const testing::InterfaceLanguage english(QStringLiteral("en"));
    // The fixed name would be "en:南太平洋", so this answer needs both files to be loaded.
    EXPECT_EQ(fresh.label(-6.2, 151.0, QString()), QStringLiteral("Solomon Sea"));
}

}  // namespace
}  // namespace varnek
