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
    EXPECT_DOUBLE_EQ(first->travelTime(0, 30, false), 5.5);
    EXPECT_DOUBLE_EQ(first->travelTime(0, 30, true), 9.5);
    EXPECT_FALSE(first->loadTravelTable(QStringLiteral("only a header")));
    EXPECT_TRUE(first->tableLoaded());  // a refused table leaves the loaded one

    const testing::LogCapture log;
    EXPECT_TRUE(first->loadTravelTable(QStringLiteral("header\nP 1 S 2 0 0\nP 1 S x 0 60\n")));
    EXPECT_EQ(log.warnings(),
              QStringList{QStringLiteral(
                  "travel table line 3 skipped: travel time is not a finite number")});
}

class FakeCore : public ::testing::Test {
protected:
    void SetUp() override {
        m_fake.setFileName(besideExecutable("varnek_core_fake"));
        ASSERT_TRUE(m_fake.load()) << m_fake.errorString().toStdString();
        m_core = openFake();
        ASSERT_NE(m_core, nullptr);
    }
    void TearDown() override {
        setNoHandle(false);
        setTableInfo(R"({"loaded":true,"max_distance_km":2000.0})");
    }
    static std::unique_ptr<NativeCore> openFake() {
        return NativeCore::open(QStringLiteral("no_such_core_library"),
                                besideExecutable("varnek_core_fake"));
    }
    int counter(const char* name) {
        using Counter = int (*)();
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
    EXPECT_EQ(counter("varnek_fake_handed"), 5);
    EXPECT_EQ(counter("varnek_fake_freed"), 5);
}

TEST_F(FakeCore, AMissingExportFailsItsCallerEveryTime) {
    EXPECT_THROW(m_core->maxIntensityWechat(7, 10), NativeCoreError);
    EXPECT_THROW(m_core->maxIntensityWechat(7, 10), NativeCoreError);
    EXPECT_EQ(m_core->maxShindoJma(7, 10), QStringLiteral("5+"));
    // Travel times answer as a core without a table would.
    EXPECT_TRUE(std::isnan(m_core->travelTime(10, 10, false)));
}

TEST_F(FakeCore, ALibraryWithoutTheSitesExportTakesForecastsAsJsonOnly) {
    EXPECT_FALSE(m_core->forecastsSites());
    EXPECT_THROW(m_core->forecastJmaSites(7, 10, 140, 35, {140, 35, 1}), NativeCoreError);
}

TEST_F(FakeCore, NoHandleMeansNoCoreAndTheAppFormulasAnswer) {
    const testing::BareTravelState bare;
    setNoHandle(true);
    EXPECT_EQ(openFake(), nullptr);
    EXPECT_EQ(NativeCore::instance(), nullptr);
    EXPECT_EQ(travel_time::globalTravelTime(10, 300),
              travel_time::twoLayerTravelTime(10, 300, false));
}

TEST_F(FakeCore, TheHandleIsFreedWithTheCore) {
    const int freedBefore = counter("varnek_fake_cores_freed");
    m_core.reset();
    EXPECT_EQ(counter("varnek_fake_cores_freed"), freedBefore + 1);
}

TEST_F(FakeCore, AMalformedTableAnswerNeverReachesATravelTimeCaller) {
    const testing::BareTravelState bare;
    const double twoLayer = travel_time::twoLayerTravelTime(10, 300, true);
    for (const char* answer : {"", "not json", "[true]", R"({"loaded":"yes"})"}) {
        SCOPED_TRACE(answer);
        setTableInfo(answer);
        NativeCore::replaceInstance(openFake());
        EXPECT_FALSE(NativeCore::instance()->tableLoaded());
        EXPECT_EQ(travel_time::globalTravelTime(10, 300, true), twoLayer);
    }
    // A table reported loaded, but no travel-time export: still the app's model.
    setTableInfo(R"({"loaded":true})");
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

// Sites handed over as numbers get the class the library's JSON forecast gives the one-point
// region of the same site, over grounds from soft to hard and events from small to great.
TEST(NativeCore, SitesGetTheClassesOfTheJsonForecast) {
    ASSERT_TRUE(NativeCore::tryInit());
    NativeCore& core = *NativeCore::instance();
    ASSERT_TRUE(core.forecastsSites());
    const char* const classes[] = {"0", "1", "2", "3", "4", "5-", "5+", "6-", "6+", "7"};
    std::vector<double> sites;
    nlohmann::json regions = nlohmann::json::array();
    for (int i = 0; i < 400; ++i) {
        const double lon = 138.0 + 0.01 * (i * 37 % 400);
        const double lat = 34.0 + 0.01 * (i * 53 % 400);
        const double arv = 0.3 + 0.01 * (i * 11 % 300);
        sites.insert(sites.end(), {lon, lat, arv});
        regions.push_back({{"code", std::to_string(i)},
                           {"name", std::to_string(i)},
                           {"polygons", nlohmann::json::array()},
                           {"points", {{{"lon", lon}, {"lat", lat}, {"arv", arv}}}},
                           {"centroid", nullptr}});
    }
    for (const auto& [magnitude, depth] : {std::pair{4.5, 10.0}, std::pair{6.8, 30.0},
                                           std::pair{8.5, 15.0}, std::pair{7.0, 400.0}}) {
        SCOPED_TRACE(::testing::Message() << "M" << magnitude << " " << depth << " km");
        const nlohmann::json request = {{"mjma", magnitude},
                                        {"depth_km", depth},
                                        {"lon", 139.7},
                                        {"lat", 35.7},
                                        {"regions", regions}};
        std::vector<std::string> expected(400);
        const nlohmann::json answer = core.forecastJma(request.dump());
        for (const nlohmann::json& entry : answer.at("forecast")) {
            expected[std::stoul(entry.at("code").get<std::string>())] = entry.at("intensity");
        }
        const std::vector<std::uint8_t> numbers =
            core.forecastJmaSites(magnitude, depth, 139.7, 35.7, sites);
        ASSERT_EQ(numbers.size(), 400u);
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            ASSERT_LT(numbers[i], 10) << i;
            EXPECT_EQ(classes[numbers[i]], expected[i]) << i;
        }
    }
}

}  // namespace
}  // namespace varnek
