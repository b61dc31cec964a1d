/*
 * Tests the wrapper around the native library in two ways: with the real varnek_core, and with a
 * fake library that counts what it hands out and can be told to give no handle or a bad table
 * answer. NativeCore keeps one shared instance that the travel-time functions consult, so tests
 * that need to start without one create a BareTravelState first. The last tests compare the
 * library with the app's own formulas and check the forecast regions it holds between calls.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "native/native_core.h"
#include "seismology/jma_intensity.h"
#include "seismology/travel_time.h"
#include "support/log_capture.h"
#include "support/samples/bare_travel_state.h"

namespace varnek {
namespace {

QString besideExecutable(const char* name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
}

TEST(NativeCore, OpensByBareNameThenBesideTheExecutable) {
    // One of the two names is unusable in each of the first two calls, so success shows which
    // lookup worked. With both unusable the answer is null, not an exception.
    EXPECT_NE(
        NativeCore::open(QStringLiteral("varnek_core"), QStringLiteral("/nonexistent/varnek_core")),
        nullptr);
    EXPECT_NE(
        NativeCore::open(QStringLiteral("no_such_core_library"), besideExecutable("varnek_core")),
        nullptr);
    EXPECT_EQ(NativeCore::open(QStringLiteral("no_such_core_library"),
                               QStringLiteral("/nonexistent/varnek_core")),
              nullptr);
}

TEST(NativeCore, TryInitMakesOneInstanceAndOneHandle) {
    const testing::BareTravelState bare;
    EXPECT_EQ(NativeCore::instance(), nullptr);
    ASSERT_TRUE(NativeCore::tryInit());
    NativeCore* first = NativeCore::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(NativeCore::tryInit());
    EXPECT_EQ(NativeCore::instance(), first);
    EXPECT_FALSE(first->tableLoaded());
    EXPECT_FALSE(first->loadTravelTable(QString()));
    EXPECT_TRUE(first->loadTravelTable(QStringLiteral("header\nP 1 S 2 0 0\nP 10 S 17 0 60\n")));
    EXPECT_TRUE(first->tableLoaded());
    // 30 km is halfway between the rows at 0 and 60 km: (1 + 10) / 2 = 5.5 for P and (2 + 17) / 2
    // = 9.5 for S.
    EXPECT_DOUBLE_EQ(first->travelTime(0, 30, false), 5.5);
    EXPECT_DOUBLE_EQ(first->travelTime(0, 30, true), 9.5);
    EXPECT_FALSE(first->loadTravelTable(QStringLiteral("only a header")));
    EXPECT_TRUE(first->tableLoaded());  // a refused table leaves the loaded one

    const testing::LogCapture log;
    // One unreadable row costs only itself: the table is still accepted with the row before it.
    EXPECT_TRUE(first->loadTravelTable(QStringLiteral("header\nP 1 S 2 0 0\nP 1 S x 0 60\n")));
    EXPECT_EQ(log.warnings(),
              QStringList{QStringLiteral(
                  "travel table line 3 skipped: travel time is not a finite number")});
}

// Runs NativeCore against the fake library. m_fake opens the same file a second time to reach its
// test-only functions; a process loads a library once, so both see the same counters and settings.
class FakeCore : public ::testing::Test {
protected:
    void SetUp() override {
        m_fake.setFileName(besideExecutable("varnek_core_fake"));
        ASSERT_TRUE(m_fake.load()) << m_fake.errorString().toStdString();
        m_core = openFake();
        ASSERT_NE(m_core, nullptr);
    }
    void TearDown() override {
        // The settings belong to the library, not to the fixture, and would reach the next test if
        // it stays loaded.
        setNoHandle(false);
        setTableInfo(R"({"loaded":true,"max_distance_km":2000.0})");
    }
    static std::unique_ptr<NativeCore> openFake() {
        // The bare name must not exist, or the lookup would stop there and the fake would not be
        // opened.
        return NativeCore::open(QStringLiteral("no_such_core_library"),
                                besideExecutable("varnek_core_fake"));
    }
    int counter(const char* name) {
        using Counter = int (*)();
        // resolve returns an untyped function pointer, so the cast must match the export's real
        // signature. An unknown name gives null, and calling that would crash.
        return reinterpret_cast<Counter>(m_fake.resolve(name))();
    }
    void setNoHandle(bool noHandle) {
        reinterpret_cast<void (*)(bool)>(m_fake.resolve("varnek_fake_set_no_handle"))(noHandle);
    }
    void setTableInfo(const char* answer) {
        reinterpret_cast<void (*)(const char*)>(m_fake.resolve("varnek_fake_set_table_info"))(
            answer);
    }

    QLibrary m_fake;
    std::unique_ptr<NativeCore> m_core;
};

TEST_F(FakeCore, ReleasesEveryReturnedTextExactlyOnce) {
    EXPECT_EQ(counter("varnek_fake_cores"), 1);
    EXPECT_EQ(m_core->maxShindoJma(6.5, 10), QStringLiteral("5+"));  // amplification 1.0 crossed
    EXPECT_EQ(m_core->maxShindoJma(-1, 10), QString());  // null text: nothing to release
    EXPECT_TRUE(m_core->tableLoaded());
    const nlohmann::json answer = m_core->forecastJma(R"({"震源":"能登"})");
    EXPECT_EQ(answer.at("震源"), "能登");
    EXPECT_THROW(m_core->forecastJma({}),
                 nlohmann::json::exception);  // empty answer is no JSON
    EXPECT_THROW(m_core->forecastJma("[1]"), nlohmann::json::exception);
    // One class text, one table answer and three forecasts. The last two forecasts threw, so a
    // text must be released even when reading it fails.
    EXPECT_EQ(counter("varnek_fake_handed"), 5);
    EXPECT_EQ(counter("varnek_fake_freed"), 5);
}

TEST_F(FakeCore, AMissingExportFailsItsCallerEveryTime) {
    // Asked twice because the failed lookup has to be reported again, not remembered as something
    // callable.
    EXPECT_THROW(m_core->maxIntensityWechat(7, 10), NativeCoreError);
    EXPECT_THROW(m_core->maxIntensityWechat(7, 10), NativeCoreError);
    EXPECT_EQ(m_core->maxShindoJma(7, 10), QStringLiteral("5+"));
    // Travel times answer as a core without a table would.
    EXPECT_TRUE(std::isnan(m_core->travelTime(10, 10, false)));
}

TEST_F(FakeCore, ALibraryWithoutRegionChoiceTakesForecastsAsJsonOnly) {
    // This is the question to ask first: without region choice, setting regions and near forecasts
    // throw, while the serial just reads 0.
    EXPECT_FALSE(m_core->forecastsNear());
    EXPECT_THROW(m_core->setForecastRegions({}), NativeCoreError);
    EXPECT_EQ(m_core->forecastRegionsSerial(), 0u);
    EXPECT_THROW(m_core->forecastJmaNear(7, 10, 140, 35), NativeCoreError);
}

TEST_F(FakeCore, NoHandleMeansNoCoreAndTheAppFormulasAnswer) {
    const testing::BareTravelState bare;
    // The core made in SetUp keeps its handle; only those opened from here on get none.
    setNoHandle(true);
    EXPECT_EQ(openFake(), nullptr);
    EXPECT_EQ(NativeCore::instance(), nullptr);
    EXPECT_EQ(travel_time::globalTravelTime(10, 300),
              travel_time::twoLayerTravelTime(10, 300, false));
}

TEST_F(FakeCore, TheHandleIsFreedWithTheCore) {
    // Compared with the count before, as other tests in the same process may have freed cores too.
    const int freedBefore = counter("varnek_fake_cores_freed");
    m_core.reset();
    EXPECT_EQ(counter("varnek_fake_cores_freed"), freedBefore + 1);
}

TEST_F(FakeCore, AMalformedTableAnswerNeverReachesATravelTimeCaller) {
    const testing::BareTravelState bare;
    const double twoLayer = travel_time::twoLayerTravelTime(10, 300, true);
    for (const char* answer : {"", "not json", "[true]", R"({"loaded":"yes"})"}) {
        SCOPED_TRACE(answer);
        // Set before the core is opened, and with a new core each round, so that no earlier answer
        // can be remembered.
        setTableInfo(answer);
        NativeCore::replaceInstance(openFake());
        EXPECT_FALSE(NativeCore::instance()->tableLoaded());
        EXPECT_EQ(travel_time::globalTravelTime(10, 300, true), twoLayer);
    }
    // A table reported loaded, but no travel-time export: still the app's model.
    setTableInfo(R"({"loaded":true})");
    // This core's own travel time is NaN, as the fake has no such export; the two-layer value must
    // take its place before a caller sees it.
    NativeCore::replaceInstance(openFake());
    EXPECT_EQ(travel_time::globalTravelTime(10, 300, true), twoLayer);
}

}  // namespace
}  // namespace varnek

namespace varnek {
namespace {

// The app's formulas stand in for the library's when it is absent: on reference
// ground they must give the same classes.
TEST(NativeCore, LibraryAndAppFormulasAgreeOnReferenceGround) {
    ASSERT_TRUE(NativeCore::tryInit());
    NativeCore& core = *NativeCore::instance();
    // Both sides get the very same magnitude, so the rounding that builds up in the loop cannot
    // make them differ.
    for (double magnitude = 2.0; magnitude <= 9.0; magnitude += 0.1) {
        for (const double depth : {0.0, 5.0, 10.0, 30.0, 60.0, 150.0, 400.0, 700.0}) {
            SCOPED_TRACE(::testing::Message() << "M" << magnitude << " " << depth << " km");
            EXPECT_EQ(core.maxShindoJma(magnitude, depth),
                      jma_intensity::maxShindoJma(magnitude, depth));
            EXPECT_EQ(core.maxIntensityWechat(magnitude, depth),
                      jma_intensity::maxIntensityWechat(magnitude, depth));
        }
    }
}

// Regions handed over answer, by index and class text, until others replace them; regions the
// library refuses leave the held ones in force.
TEST(NativeCore, HeldForecastRegionsAnswerUntilReplaced) {
    ASSERT_TRUE(NativeCore::tryInit());
    NativeCore& core = *NativeCore::instance();
    ASSERT_TRUE(core.forecastsNear());
    // A box around the epicentre, then one 300 km north of it.
    const NativeForecastRegions near{
        {139.5, 35.0, 140.5, 35.0, 140.5, 36.0, 139.5, 36.0}, {4}, {140.0, 35.5, 70, 1.0}, {1}};
    NativeForecastRegions both = near;
    both.points.insert(both.points.end(), {140.0, 38.0, 141.0, 38.0, 141.0, 38.5, 140.0, 38.5});
    // Ends count from the start of the whole list: 4 points before and 4 new ones give 8. Likewise
    // the second region's rings end at 2.
    both.ringEnds.push_back(8);
    both.regions.insert(both.regions.end(), {140.5, 38.25, 50, 1.0});
    both.regionRingEnds.push_back(2);
    // What the library's JSON forecast gives a site at the epicentre.
    const nlohmann::json request = {{"mjma", 8.0},
                                    {"depth_km", 10.0},
                                    {"lon", 140.0},
                                    {"lat", 35.5},
                                    {"regions",
                                     {{{"code", "0"},
                                       {"name", "0"},
                                       {"polygons", nlohmann::json::array()},
                                       {"points", {{{"lon", 140.0}, {"lat", 35.5}, {"arv", 1.0}}}},
                                       {"centroid", nullptr}}}}};
    const QString atEpicentre = QString::fromStdString(
        core.forecastJma(request.dump()).at("forecast").at(0).at("intensity").get<std::string>());

    const std::uint64_t first = core.setForecastRegions(near);
    EXPECT_EQ(core.forecastRegionsSerial(), first);
    std::vector<NativeRegionClass> reached = core.forecastJmaNear(8.0, 10.0, 140.0, 35.5);
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_EQ(reached[0].region, 0u);
    EXPECT_EQ(reached[0].intensity, atEpicentre);

    const std::uint64_t second = core.setForecastRegions(both);
    // A higher serial shows that the regions the indexes refer to have changed.
    EXPECT_GT(second, first);
    reached = core.forecastJmaNear(8.0, 10.0, 140.0, 35.5);
    ASSERT_EQ(reached.size(), 2u);
    EXPECT_EQ(reached[1].region, 1u);

    NativeForecastRegions refused = near;
    // The ring claims to end at point 5 where there are only 4. Two answers afterwards show that
    // the pair is still held, as the refused set had one region.
    refused.ringEnds = {5};
    EXPECT_THROW(core.setForecastRegions(refused), NativeCoreError);
    EXPECT_EQ(core.forecastRegionsSerial(), second);
    EXPECT_EQ(core.forecastJmaNear(8.0, 10.0, 140.0, 35.5).size(), 2u);
}

}  // namespace
}  // namespace varnek
