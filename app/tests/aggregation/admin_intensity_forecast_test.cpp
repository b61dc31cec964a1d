/*
 * Checks the regional intensity forecast with held or failing sources, on the app's own formula,
 * and through a native library, real or fake. The usual path is to build a forecast over chosen
 * sources, wait for its load to end and ask summaryFor about an event, then compare the regions in
 * order, the highest class and the number of warned regions. The native core is one instance for
 * the process, so tests that replace it put the old one back. A null summary means there is no
 * answer, while an empty one means that no region is reached.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "aggregation/admin_forecast_support.h"
#include "map/static_layers.h"
#include "native/native_core.h"
#include "seismology/jma_intensity.h"
#include "support/eventually.h"

namespace varnek::aggregation_test {
namespace {

// The id and report number are fixed, so two events from here differ only in position, magnitude
// and depth, the values a summary key is made of.
EarthquakeEvent warningAt(double lat, double lon, double magnitude = 7.0, double depthKm = 10.0) {
    EarthquakeEvent event;
    event.id = QStringLiteral("f1");
    event.reportNum = 1;
    event.latitude = lat;
    event.longitude = lon;
    event.depthKm = depthKm;
    event.magnitude = magnitude;
    event.isEew = true;
    return event;
}

// True means that the load ended in time, not that the forecast can answer: a load that fails or
// brings no regions also gives true. Check ready() where that matters.
bool becomesReady(AdminIntensityForecast& forecast) {
    QFuture<void> load = forecast.ensureReady();
    return QTest::qWaitFor([&load] { return load.isFinished(); }, testing::kEventuallyMs);
}

// Reads the values in the order of the name list, so comparing two results checks the ranking as
// well as the classes.
std::vector<std::pair<QString, QString>> entriesOf(const AdminForecastSummary& summary) {
    std::vector<std::pair<QString, QString>> entries;
    for (const QString& name : summary.regions.order) {
        entries.emplace_back(name, summary.regions.values.value(name));
    }
    return entries;
}

// Takes an ordered_json because the plain json type sorts its keys, which would hide the order in
// which a request was written.
std::vector<std::string> keysOf(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) {
        keys.push_back(key);
    }
    return keys;
}

// No native core while it lives: the app's formula answers.
class WithoutNativeCore {
public:
    WithoutNativeCore() : m_previous(NativeCore::replaceInstance(nullptr)) {}
    ~WithoutNativeCore() { NativeCore::replaceInstance(std::move(m_previous)); }

private:
    std::unique_ptr<NativeCore> m_previous;
};

// Both callbacks are registered before the load ends, and the first one throws, so "b" in the list
// shows that a failing consumer does not stop the ones after it. The two ensureReady calls must
// share one load.
TEST(AdminIntensityForecast, LoadsOnceAndRunsWaitingCallbacksOnceInOrder) {
    const auto held = HeldForecastSources::make();
    const auto forecast = HeldForecastSources::forecastOver(held);
    const EarthquakeEvent event = warningAt(35.5, 139.5);
    QStringList calls;
    forecast->onReady([&calls] {
        calls << QStringLiteral("a");
        throw std::runtime_error("a consumer failed");
    });
    forecast->onReady([&calls] { calls << QStringLiteral("b"); });
    forecast->ensureReady();
    forecast->ensureReady();
    // Lets any queued work run while the sources are still held, so the checks below do not pass
    // merely because the event loop had no turn.
    QCoreApplication::processEvents();
    EXPECT_EQ(held->loads, 1);
    EXPECT_FALSE(forecast->ready());
    EXPECT_EQ(forecast->summaryFor(event), nullptr);
    EXPECT_TRUE(calls.isEmpty());

    held->release(smallRegionSet());
    ASSERT_TRUE(becomesReady(*forecast));
    EXPECT_TRUE(forecast->ready());
    EXPECT_EQ(calls, (QStringList{"a", "b"}));
    EXPECT_NE(forecast->summaryFor(event), nullptr);

    // Registered after the load, so there is nothing left to wait for; "a" and "b" must not run a
    // second time and no new load may start.
    forecast->onReady([&calls] { calls << QStringLiteral("c"); });  // at once now
    forecast->ensureReady();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(held->loads, 1);
}

// A forecast of its own, as a test or a benchmark holds, may go while its sources still load:
// the load ends into nothing (the sanitizers stop the program at a touch of the freed forecast),
// its callbacks are not run, and whoever waits for the load is told it ended.
TEST(AdminIntensityForecast, AForecastGoneWhileItsSourcesLoadIsLeftAlone) {
    const auto held = HeldForecastSources::make();
    auto forecast = HeldForecastSources::forecastOver(held);
    bool called = false;
    forecast->onReady([&called] { called = true; });
    const QFuture<void> load = forecast->ensureReady();
    // The load has to be under way before the forecast is destroyed, which the load count
    // confirms. Otherwise the release below would have no waiting load to resume.
    QCoreApplication::processEvents();
    ASSERT_EQ(held->loads, 1);
    forecast.reset();
    held->release(smallRegionSet());
    EXPECT_TRUE(testing::runUntilIdle());
    EXPECT_TRUE(load.isFinished());
    EXPECT_FALSE(called);
}

TEST(AdminIntensityForecast, ALoadWithoutRegionsOrThatFailsIsNeverRetried) {
    struct Case {
        const char* name;
        bool fails;
    };
    for (const Case& c : {Case{"no regions", false}, Case{"load error", true}}) {
        SCOPED_TRACE(c.name);
        int loads = 0;
        AdminIntensityForecast forecast([&loads, fails = c.fails] {
            ++loads;
            // The flag is passed as a parameter because a coroutine copies its parameters into its
            // own frame, while captures stay in the lambda object, which is a temporary here. The
            // co_return makes this a coroutine even on the throwing path, so the error is kept in
            // the task and does not leave the call itself.
            return [](bool failing) -> QCoro::Task<AdminForecastSources> {
                if (failing) {
                    throw std::runtime_error("regions unreadable");
                }
                co_return AdminForecastSources{};
            }(fails);
        });
        bool called = false;
        forecast.onReady([&called] { called = true; });
        ASSERT_TRUE(becomesReady(forecast));
        // The second wait asks for the load again after it has ended without a usable result; the
        // count of one below shows that this starts nothing new.
        ASSERT_TRUE(becomesReady(forecast));
        EXPECT_EQ(loads, 1);
        EXPECT_FALSE(forecast.ready());
        EXPECT_FALSE(called);
        EXPECT_EQ(forecast.summaryFor(warningAt(35.5, 139.5)), nullptr);
    }
}

TEST(AdminIntensityForecast, SummaryKeysAsPrinted) {
    struct Case {
        double lat, lon, depth, magnitude;
        const char* key;
    };
    for (const Case& c : {
             Case{35.68123, 139.76789, 10.0, 7.04, "35.6812:139.7679:10.0:7.0"},
             Case{-3.5, -140.25, 10.25, 6.96, "-3.5000:-140.2500:10.25:7.0"},
             Case{36.0, 140.0, 0.0, 5.0, "36.0000:140.0000:0.0:5.0"},
             Case{36.0, 140.0, 700.125, 8.15, "36.0000:140.0000:700.125:8.2"},
         }) {
        EXPECT_EQ(AdminIntensityForecast::summaryKey(warningAt(c.lat, c.lon, c.magnitude, c.depth)),
                  QString::fromUtf8(c.key));
    }
}

// Identity is compared by pointer: the same address means a cached summary, another one a new
// computation.
TEST(AdminIntensityForecast, SummariesAreCachedPerKeyAndTheOldestGoesFirst) {
    const WithoutNativeCore formula;
    const auto forecast = forecastOver(smallRegionSet());
    ASSERT_TRUE(becomesReady(*forecast));

    EarthquakeEvent first = warningAt(35.5, 139.5);
    const AdminIntensityForecast::Summary cached = forecast->summaryFor(first);
    ASSERT_NE(cached, nullptr);
    EarthquakeEvent revision = first;
    revision.id = QStringLiteral("other");
    revision.reportNum = 7;
    revision.latitude += 0.00004;  // the same to 4 decimals
    EXPECT_EQ(forecast->summaryFor(revision).get(), cached.get());

    // A step of 0.001 degrees changes the third decimal of the latitude, so each n has a key of
    // its own.
    const auto nthEvent = [](int n) { return warningAt(35.5 + 0.001 * n, 139.5); };
    // Holding the summaries keeps their memory in use, so a newly computed one cannot get an old
    // address and look like a cache hit. The first event sits at index 0, which puts event n at
    // held[n].
    std::vector<AdminIntensityForecast::Summary> held{cached};
    for (int n = 1; n < AdminIntensityForecast::kCacheLimit; ++n) {
        held.push_back(forecast->summaryFor(nthEvent(n)));
    }
    EXPECT_EQ(forecast->summaryFor(first).get(), cached.get());  // 128 keys: all kept
    // This is key 129, so one has to go. The first event was read just above and is still the one
    // dropped, which shows that age counts from insertion and not from the last use.
    forecast->summaryFor(nthEvent(AdminIntensityForecast::kCacheLimit));
    // Must come before the first event is asked for again: that adds a key to a full cache and
    // pushes out event 1, by then the oldest.
    EXPECT_EQ(forecast->summaryFor(nthEvent(1)).get(), held[1].get());
    EXPECT_NE(forecast->summaryFor(first).get(), cached.get());  // computed anew
}

TEST(AdminIntensityForecast, SummariesOnTheFormulaPath) {
    const WithoutNativeCore formula;
    const auto forecast = forecastOver(smallRegionSet());
    ASSERT_TRUE(becomesReady(*forecast));

    // Nothing within reach.
    const auto none = forecast->summaryFor(warningAt(20.0, 130.0, 5.0));
    // An event out of reach still gets a summary, with class "0" and no regions. Null is kept for
    // events that cannot be computed, as at the end of this test.
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->regions.isEmpty());
    EXPECT_EQ(none->maxShindo, QStringLiteral("0"));
    EXPECT_EQ(none->warnRegionCount, 0);
    EXPECT_FALSE(none->hasValue());

    // Inside "甲": its first polygon is forecast at the epicentre on its own
    // ground, which outranks the second polygon; Hokkaido is out of reach.
    const auto inside = forecast->summaryFor(warningAt(35.5, 139.5, 6.0));
    ASSERT_NE(inside, nullptr);
    const QString atEpicentre =
        jma_intensity::shindoAtPoint(10.0, 35.5, 139.5, 6.0, 35.5, 139.5, 1.6);
    // Makes sure the event is strong enough: the expected count of one warned region below holds
    // only if this class is 5 lower or above.
    ASSERT_GE(jma_intensity::shindoToValue(atEpicentre).value_or(0), 4.5);
    EXPECT_EQ(entriesOf(*inside), (std::vector<std::pair<QString, QString>>{{"甲", atEpicentre}}));
    EXPECT_EQ(inside->maxShindo, atEpicentre);
    // Both polygons carry the same name, so they count as one region.
    EXPECT_EQ(inside->warnRegionCount, 1);
    EXPECT_TRUE(inside->hasValue());

    // A magnitude of zero or below, or a depth that is not finite, gives no summary at all, even
    // though the epicentre lies inside a region.
    for (const auto& [magnitude, depth] :
         {std::pair{0.0, 10.0}, std::pair{-1.0, 10.0},
          std::pair{7.0, std::numeric_limits<double>::quiet_NaN()},
          std::pair{7.0, std::numeric_limits<double>::infinity()}}) {
        EXPECT_EQ(forecast->summaryFor(warningAt(35.5, 139.5, magnitude, depth)), nullptr)
            << magnitude << " " << depth;
    }
}

// Raise keeps the higher class of a name and its first place in the order: "东" goes from 4 to 5-
// and stays there when 3 follows. "5強" and "5+" rank the same, so the earlier one becomes the
// maximum. Unreadable text and "0" leave no entry, and the three names that remain are all at 5
// lower or above.
TEST(AdminIntensityForecast, SummarizeTakesTheFirstHighestAndCountsFiveLowerAndAbove) {
    InsertionOrderedMap<QString> classes;
    admin_forecast_classes::raise(classes, QStringLiteral("东"), QStringLiteral("4"));
    admin_forecast_classes::raise(classes, QStringLiteral("东"), QStringLiteral("5-"));
    admin_forecast_classes::raise(classes, QStringLiteral("东"), QStringLiteral("3"));  // lower
    admin_forecast_classes::raise(classes, QStringLiteral("西"), QStringLiteral("5強"));
    admin_forecast_classes::raise(classes, QStringLiteral("南"), QStringLiteral("5+"));
    admin_forecast_classes::raise(classes, QStringLiteral("北"), QStringLiteral("unreadable"));
    admin_forecast_classes::raise(classes, QStringLiteral("中"), QStringLiteral("0"));
    const auto summary = AdminIntensityForecast::summarize(classes);
    EXPECT_EQ(entriesOf(*summary), (std::vector<std::pair<QString, QString>>{
                                       {"东", "5-"}, {"西", "5強"}, {"南", "5+"}}));
    EXPECT_EQ(summary->maxShindo, QStringLiteral("5強"));
    EXPECT_EQ(summary->warnRegionCount, 3);
}

// With the library, the regions are listed strongest first, as it ranks a forecast's regions. (Near
// a class boundary the library's formula and the app's may differ by a class: the library's classes
// are checked against its own JSON forecast.)
TEST(AdminIntensityForecast, TheLibrarysClassesAreListedStrongestFirst) {
    ASSERT_TRUE(NativeCore::tryInit());
    ASSERT_TRUE(NativeCore::instance()->forecastsNear());
    AdminForecastSources grid;
    // Builds 144 boxes of half a degree, from 33 to 39 north and 137 to 143 east, each with its
    // own name. The epicentre used below falls in row 5, column 5. Amplification runs from 0.4 to
    // 2.35 and changes between neighbours, so the ranking does not simply follow distance.
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 12; ++column) {
            const QString name = QStringLiteral("r%1").arg(row * 12 + column);
            const double south = 33.0 + 0.5 * row;
            const double west = 137.0 + 0.5 * column;
            grid.regions.append(boxRegion(name, name, south, south + 0.5, west, west + 0.5));
            grid.amplification.insert(name, 0.4 + 0.15 * ((row + column) % 14));
        }
    }
    for (const auto& [magnitude, depth] : {std::pair{5.5, 10.0}, std::pair{7.2, 40.0},
                                           std::pair{8.8, 20.0}, std::pair{6.4, 300.0}}) {
        SCOPED_TRACE(::testing::Message() << "M" << magnitude << " " << depth << " km");
        const EarthquakeEvent event = warningAt(35.9, 139.8, magnitude, depth);
        const auto native = forecastOver(grid);
        ASSERT_TRUE(becomesReady(*native));
        const auto library = native->summaryFor(event);
        ASSERT_NE(library, nullptr);
        ASSERT_GE(library->regions.order.size(), 20);
        // Starts above the highest class so that the first region passes. Equal neighbours are
        // allowed, since many regions share a class.
        double previous = 8.0;
        QSet<QString> seen;
        for (const auto& [name, classText] : entriesOf(*library)) {
            const double value = jma_intensity::shindoToValue(classText).value_or(-1);
            EXPECT_LE(value, previous) << name.toStdString();
            previous = value;
            seen.insert(classText);
        }
        // With a single class throughout, the order check above would pass whatever the order was.
        EXPECT_GE(seen.size(), 3) << "the grid must spread over the classes";
    }
}

// The test stand-in of the native core, put in place of the process's own.
class NativeForecastTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString path = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("varnek_core_fake"));
        // The library is loaded here as well as by the core. Both use the same path and so share
        // one loaded copy, which lets the answer set through m_fake reach the core's calls and its
        // last request be read back.
        m_fake.setFileName(path);
        ASSERT_TRUE(m_fake.load()) << m_fake.errorString().toStdString();
        m_previous =
            NativeCore::replaceInstance(NativeCore::open(QStringLiteral("no_such_core"), path));
        ASSERT_NE(NativeCore::instance(), nullptr);
    }
    void TearDown() override {
        // The answer is kept inside the library and not in this fixture, so it is cleared to keep
        // it from reaching the next test.
        setAnswer("");
        NativeCore::replaceInstance(std::move(m_previous));
    }
    // Empty: the fake answers the request itself, which holds no forecast list.
    void setAnswer(const char* answer) {
        reinterpret_cast<void (*)(const char*)>(m_fake.resolve("varnek_fake_set_forecast_answer"))(
            answer);
    }
    // Parsed with the ordered type, so that tests can check the order of the keys as they were
    // sent.
    nlohmann::ordered_json lastRequest() {
        return nlohmann::ordered_json::parse(
            reinterpret_cast<const char* (*)()>(m_fake.resolve("varnek_fake_last_request"))());
    }

    QLibrary m_fake;
    std::unique_ptr<NativeCore> m_previous;
};

// Entries that are not objects, or that lack a name or an intensity, are skipped, and so is an
// empty name. Numbers are read as text, so name 5 with intensity 4 becomes "5" at class "4". A
// repeated name keeps its higher class and counts once. An empty list is a valid answer that gives
// class "0", unlike a missing list, which leads to the formula.
TEST_F(NativeForecastTest, TheAnswersForecastListIsReadByItsTextRules) {
    struct Case {
        const char* name;
        const char* answer;
        std::vector<std::pair<QString, QString>> regions;
        const char* maxShindo;
        qint64 warned;
    };
    const std::vector<Case> cases = {
        {"three classes",
         R"({"forecast":[{"name":"A","intensity":"5+"},{"name":"B","intensity":"5-"},
                         {"name":"C","intensity":"4"}]})",
         {{"A", "5+"}, {"B", "5-"}, {"C", "4"}},
         "5+",
         2},
        {"two polygons of one name",
         R"({"forecast":[{"name":"A","intensity":"4"},{"name":"A","intensity":"5-"}]})",
         {{"A", "5-"}},
         "5-",
         1},
        {"odd members",
         R"({"forecast":[3,{"name":"","intensity":"7"},{"intensity":"7"},{"name":"N"},
                         {"name":5,"intensity":4},{"name":"B","intensity":"6-"}]})",
         {{"5", "4"}, {"B", "6-"}},
         "6-",
         1},
        {"an empty list", R"({"forecast":[]})", {}, "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setAnswer(c.answer);
        // A new forecast for each case, because the event is the same every time and a kept one
        // would return the summary cached for the previous answer.
        const auto forecast = forecastOver(smallRegionSet());
        ASSERT_TRUE(becomesReady(*forecast));
        const auto summary = forecast->summaryFor(warningAt(35.5, 139.5));
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(entriesOf(*summary), c.regions);  // the formula did not add "甲"
        EXPECT_EQ(summary->maxShindo, QString::fromUtf8(c.maxShindo));
        EXPECT_EQ(summary->warnRegionCount, c.warned);
    }
}

TEST_F(NativeForecastTest, SendsSitePointsAndFallsBackToTheFormulaWithoutAForecastList) {
    // The point lies 30 km due east of the eastern edge of the first box, so this epicentre is
    // outside all the regions.
    const LatLng offshore = wgs84_geodesic::offset(LatLng{35.5, 140.0}, 30'000, 90);
    for (const LatLng epicentre : {LatLng{35.5, 139.5}, offshore}) {
        SCOPED_TRACE(epicentre.longitude);
        const EarthquakeEvent event = warningAt(epicentre.latitude, epicentre.longitude, 6.0, 20.0);
        // The reply then has no forecast list, so the summary has to come from the formula, while
        // the request is still recorded for the checks below.
        setAnswer("");
        const auto native = forecastOver(smallRegionSet());
        ASSERT_TRUE(becomesReady(*native));
        const auto fallenBack = native->summaryFor(event);
        ASSERT_NE(fallenBack, nullptr);

        const nlohmann::ordered_json request = lastRequest();
        EXPECT_EQ(keysOf(request),
                  (std::vector<std::string>{"mjma", "depth_km", "lon", "lat", "regions"}));
        EXPECT_EQ(request["mjma"], 6.0);
        EXPECT_EQ(request["depth_km"], 20.0);
        ASSERT_EQ(request["regions"].size(), 2u);  // Hokkaido is out of reach
        const auto& first = request["regions"][0];
        EXPECT_EQ(keysOf(first),
                  (std::vector<std::string>{"code", "name", "polygons", "points", "centroid"}));
        EXPECT_EQ(first["code"], "0");
        EXPECT_EQ(first["name"], "甲");
        EXPECT_EQ(first["polygons"], nlohmann::ordered_json::array());
        EXPECT_TRUE(first["centroid"].is_null());
        EXPECT_EQ(keysOf(first["points"][0]), (std::vector<std::string>{"lon", "lat", "arv"}));
        // The two polygons of "甲" go out as separate regions with codes of their own; they are
        // joined by name only when the classes are read.
        EXPECT_EQ(request["regions"][1]["code"], "1");
        const auto& site = first["points"][0];
        EXPECT_EQ(site["arv"], 1.6);
        // Inside: the epicentre itself; offshore: the nearest point of the coast.
        const LatLng expected =
            epicentre.longitude < 140.0 ? epicentre : LatLng{epicentre.latitude, 140.0};
        EXPECT_NEAR(site["lat"].get<double>(), expected.latitude, 1e-9);
        EXPECT_NEAR(site["lon"].get<double>(), expected.longitude, 1e-9);
        // The second polygon's nearest corner.
        EXPECT_NEAR(request["regions"][1]["points"][0]["lat"].get<double>(), 36.0, 1e-9);
        EXPECT_NEAR(request["regions"][1]["points"][0]["lon"].get<double>(), 139.5, 1e-9);

        // Lasts until the end of this pass, so the fake core is back in place before the next
        // epicentre is tried.
        const WithoutNativeCore formula;
        const auto appSide = forecastOver(smallRegionSet());
        ASSERT_TRUE(becomesReady(*appSide));
        const auto computed = appSide->summaryFor(event);
        ASSERT_NE(computed, nullptr);
        EXPECT_EQ(entriesOf(*fallenBack), entriesOf(*computed));
        EXPECT_EQ(fallenBack->maxShindo, computed->maxShindo);
        EXPECT_EQ(fallenBack->warnRegionCount, computed->warnRegionCount);
        // Two empty summaries would also compare equal, so the formula must have found something.
        EXPECT_TRUE(computed->hasValue());
    }
}

// Over the shipped regions, the library's own choice of regions and sites
// answers as the app's candidates did when sent to the library's JSON forecast (which a library
// without that choice still gets): the same regions, classes and order.
TEST_F(NativeForecastTest, TheLibrarysRegionChoiceAnswersAsTheAppsCandidatesInJson) {
    // Opened beside the fake and not yet installed. The fake stays the process's core, so that the
    // app picks the candidates itself and sends them as JSON.
    std::unique_ptr<NativeCore> library = NativeCore::open(
        QStringLiteral("varnek_core"),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("varnek_core")));
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(library->forecastsNear());
    ASSERT_FALSE(NativeCore::instance()->forecastsNear()) << "the fake takes JSON only";
    StaticLayers& layers = StaticLayers::instance();
    const QFuture<void> loaded = layers.ensureAdminLoaded();
    ASSERT_TRUE(testing::eventually([&] { return loaded.isFinished(); }, 20'000));
    // No amplification table is shipped: a spread of grounds from hard to soft stands in.
    AdminForecastSources shipped{layers.adminRegions(), {}};
    ASSERT_GT(shipped.regions.size(), 100);
    // The factors repeat over nine steps from 0.5 to 2.5, so regions next to each other in the
    // list differ in ground.
    for (qsizetype i = 0; i < shipped.regions.size(); ++i) {
        shipped.amplification.insert(shipped.regions[i].name, 0.5 + 0.25 * double(i % 9));
    }

    struct Case {
        const char* where;
        double lat;
        double lon;
        double magnitude;
        double depthKm;
        // Keeps the comparison from passing on two nearly empty lists. It is 0 for the deep event,
        // where no minimum is asked for.
        qsizetype atLeast;  // regions forecast above class "0"
    };
    const Case cases[] = {
        {"under Tokyo", 35.6895, 139.6917, 7.0, 10.0, 40},
        {"Noto peninsula", 37.5, 137.27, 7.6, 10.0, 60},
        {"off Sanriku, all regions in reach", 38.3, 142.4, 8.8, 25.0, 150},
        {"Hyuga-nada", 32.0, 132.0, 5.5, 40.0, 3},
        {"deep under the Sea of Japan", 39.0, 135.0, 6.4, 400.0, 0},
        {"off Okinawa", 26.0, 128.0, 6.8, 20.0, 1},
        {"off Hokkaido's east coast", 42.5, 145.5, 8.0, 30.0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const EarthquakeEvent event = warningAt(c.lat, c.lon, c.magnitude, c.depthKm);
        const auto viaFake = forecastOver(shipped);
        ASSERT_TRUE(becomesReady(*viaFake));
        // The summary itself is not compared; the call is made so that the fake records the
        // request with the app's candidates.
        ASSERT_NE(viaFake->summaryFor(event), nullptr);
        const nlohmann::ordered_json request = lastRequest();
        // The fake holds on to its last request, so without a new one this would be the previous
        // case's. The latitudes in the table all differ, which makes such a leftover show up.
        ASSERT_EQ(request["lat"], c.lat) << "the app chose no candidate";
        InsertionOrderedMap<QString> asked;
        const nlohmann::json answer = library->forecastJma(request.dump());
        // A name may come back once for each of its polygons, so the entries are folded by raise,
        // which keeps the highest class, before they are summarized.
        for (const nlohmann::json& entry : answer.at("forecast")) {
            admin_forecast_classes::raise(
                asked, QString::fromStdString(entry.at("name").get<std::string>()),
                QString::fromStdString(entry.at("intensity").get<std::string>()));
        }
        const auto expected = AdminIntensityForecast::summarize(asked);

        // Swaps the two cores, so that the second forecast, over the same sources, lets the
        // library choose regions and sites itself.
        std::unique_ptr<NativeCore> fake = NativeCore::replaceInstance(std::move(library));
        const auto chosenByLibrary = forecastOver(shipped);
        ASSERT_TRUE(becomesReady(*chosenByLibrary));
        const auto summary = chosenByLibrary->summaryFor(event);
        // Swapped back before the summary is checked: the next case needs the fake installed again
        // and the library in this variable.
        library = NativeCore::replaceInstance(std::move(fake));
        ASSERT_NE(summary, nullptr);
        EXPECT_GE(summary->regions.order.size(), c.atLeast);
        EXPECT_EQ(entriesOf(*summary), entriesOf(*expected));
        EXPECT_EQ(summary->maxShindo, expected->maxShindo);
        EXPECT_EQ(summary->warnRegionCount, expected->warnRegionCount);
    }
}

}  // namespace
}  // namespace varnek::aggregation_test
