// The CENC service's reads as the feed hands them over: a forced read of a 5,000-event
// catalogue, and one element of the latest-report stream from its resource to the listener.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <optional>

#include "services/feed/catalog_feed.h"
#include "services/products/cenc/cenc_records.h"
#include "services/products/cenc/feed_cenc_latest_stream.h"
#include "services/products/cenc/feed_cenc_service.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/virtual_clock.h"

namespace {

using namespace varnek;
using Json = nlohmann::json;
using testing::FakeCatalogFeed;

constexpr int kCatalogEvents = 5'000;
constexpr int kReportStations = 300;
constexpr int kRingPoints = 200;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_cenc";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// One catalogue row, fully determined by i, so runs are comparable. Ids count up while the times
// go back one hour per event. Every seventh row has no depth, starting with i = 0, so the reader's
// null case is exercised. For i = 8 the id is 100008, the depth 18 km and the magnitude 3.8.
Json catalogueEvent(int i) {
    return {{"id", 100'000 + i},
            {"originAt", 1'736'218'208'000 - qint64(i) * 3'600'000},
            {"location", "西藏日喀则市定日县"},
            {"latitude", 20.0 + (i % 300) * 0.1},
            {"longitude", 80.0 + (i % 400) * 0.1},
            {"depthKm", i % 7 == 0 ? Json(nullptr) : Json(10 + i % 30)},
            {"magnitude", 3.0 + (i % 50) * 0.1},
            {"magType", "M"}};
}

// A large intensity map: four isoseismals of 200 points and 300 stations.
Json latestData() {
    Json polygons = Json::array();
    for (int degree = 6; degree <= 9; ++degree) {
        Json ring = Json::array();
        // Lower degrees get larger rings: degree 6 has a radius of 1.2 degrees and degree 9 one of
        // 0.3, so the four areas nest around one centre.
        const double radius = (10 - degree) * 0.3;
        // The upper bound is included: the ring gets 201 entries, the last at angle 2π, which
        // closes it on the first point.
        for (int k = 0; k <= kRingPoints; ++k) {
            const double angle = 2 * M_PI * k / kRingPoints;
            // Two numbers in braces become a JSON array, so each entry is a [longitude, latitude]
            // pair; the 0.6 flattens the circle into an ellipse.
            ring.push_back(
                {87.45 + radius * std::cos(angle), 28.5 + radius * std::sin(angle) * 0.6});
        }
        polygons.push_back({{"degree", degree},
                            {"threshold", degree - 0.5},
                            {"areaKm2", 1'000.0},
                            {"ring", ring}});
    }
    Json stations = Json::array();
    for (int i = 0; i < kReportStations; ++i) {
        // Stations lie on a grid of 30 columns and 10 rows; i / 30 is an integer division that
        // gives the row. Station 299 is in column 29 and row 9, at longitude 88.9 and latitude
        // 29.3.
        stations.push_back({{"station", "台站" + std::to_string(i)},
                            {"longitude", 86.0 + (i % 30) * 0.1},
                            {"latitude", 27.5 + (i / 30) * 0.2},
                            {"intensity", 3.0 + (i % 50) * 0.1},
                            {"town", "协格尔镇"},
                            {"distanceKm", i * 0.7},
                            {"pga", nullptr},
                            {"pgv", nullptr}});
    }
    // The event id equals that of catalogueEvent(0), which is sent beside the report, so both
    // halves of the element speak of the same event.
    Json report = {{"eventId", 100'000},   {"description", "定日6.8级地震烈度图"},
                   {"productId", 1},       {"publishedAt", 1'736'290'800'000},
                   {"polygons", polygons}, {"stations", stations}};
    return {{"event", catalogueEvent(0)}, {"report", report}};
}

// Hands each read the resource prepared for it, moved as the real feed moves the one it
// decoded, so that a read's figure is the service's and not a copy of the catalogue.
class PreparedResourceFeed final : public CatalogFeed {
public:
    // Must be called before each read: resources() moves the stored value out, so a second read
    // without a new prepare would get a moved-from resource.
    void prepare(FeedResource resource) { m_prepared = std::move(resource); }

    QCoro::AsyncGenerator<CatalogUpdate> updates() override { co_return; }
    QCoro::AsyncGenerator<FeedResource> resources([[maybe_unused]] QString scope) override {
        // The move runs when the reader first pulls from the generator, not when resources() is
        // called. From then on the resource lives in the coroutine's frame and is freed with it,
        // which falls within the timed read.
        FeedResource resource = std::move(m_prepared);
        co_yield resource;
    }
    QCoro::AsyncGenerator<FeedResource> resourcesWithInput(
        [[maybe_unused]] QString scope, [[maybe_unused]] nlohmann::ordered_json input,
        [[maybe_unused]] bool refresh) override {
        // A bare co_return makes the function a generator that ends without yielding anything; the
        // overrides this benchmark does not use all end this way.
        co_return;
    }
    QCoro::AsyncGenerator<QByteArray> liveMedia() override { co_return; }
    void dispose() override {}

private:
    FeedResource m_prepared;
};

void BM_CencCatalogueRead(benchmark::State& state) {
    application();
    testing::VirtualClock clock;
    Json events = Json::array();
    for (int i = 0; i < kCatalogEvents; ++i) {
        events.push_back(catalogueEvent(i));
    }
    auto ownedFeed = std::make_unique<PreparedResourceFeed>();
    // The service takes ownership of the feed, so this reference is taken before the move and is
    // valid only while the service keeps the feed alive.
    PreparedResourceFeed& feed = *ownedFeed;
    FeedCencService cenc(std::move(ownedFeed), clock);
    for (auto _ : state) {
        state.PauseTiming();
        feed.prepare(FakeCatalogFeed::resource(events));
        state.ResumeTiming();
        QCoro::Task<QList<CencEvent>> read = cenc.fetchCatalog(true, true);
        // Nothing in the prepared feed suspends for an event, so the read is expected to finish
        // inside the call. If it were still pending, the iteration would have timed only part of
        // the work, so the run is reported as an error.
        if (!read.isReady()) {
            state.SkipWithError("the prepared feed answers at once");
            break;
        }
        // The task, with the records it holds, is destroyed at the end of the iteration while the
        // clock runs, so freeing them is counted.
        benchmark::DoNotOptimize(read);
    }
    state.counters["events"] = kCatalogEvents;
}
BENCHMARK(BM_CencCatalogueRead)->Unit(benchmark::kMillisecond);

// The same catalogue's records alone, without handing the resource over and freeing it.
void BM_CencCatalogueRecords(benchmark::State& state) {
    Json events = Json::array();
    for (int i = 0; i < kCatalogEvents; ++i) {
        events.push_back(catalogueEvent(i));
    }
    const std::optional<Json> data(std::move(events));
    for (auto _ : state) {
        QList<CencEvent> records = cenc_records::catalogFrom(data);
        benchmark::DoNotOptimize(records);
    }
    state.counters["events"] = kCatalogEvents;
}
BENCHMARK(BM_CencCatalogueRecords)->Unit(benchmark::kMillisecond);

// Each iteration reopens the ended stream after its 2 s wait and hands one element over.
void BM_CencLatestElement(benchmark::State& state) {
    application();
    testing::VirtualClock clock;
    auto feed = std::make_unique<FakeCatalogFeed>(&clock);
    // The script has to be set before the feed is moved into the service, as no pointer to it is
    // kept here.
    feed->script(QStringLiteral("cenc.latest"), {FakeCatalogFeed::resource(latestData())});
    FeedCencService cenc(std::move(feed), clock);
    const std::unique_ptr<CencLatestStream> stream = cenc.watchLatest();
    qint64 received = 0;
    // Connected before the clock is first advanced, so the element from the opening read is
    // counted as well. Only elements that carry an item add to the count.
    QObject::connect(stream.get(), &CencLatestStream::received,
                     [&received](const CencLatest& latest) { received += latest.item ? 1 : 0; });
    clock.advance(0);
    for (auto _ : state) {
        // The wait passes in virtual time, so the figure holds the work of reopening and
        // delivering, not two real seconds.
        clock.advance(FeedCencLatestStream::kFirstRetryMs);
    }
    // One element comes from advance(0) before the loop and one from each iteration: 1,000
    // iterations must give 1,001.
    if (received != qint64(state.iterations()) + 1) {
        state.SkipWithError("an element went missing");
    }
}
BENCHMARK(BM_CencLatestElement)->Unit(benchmark::kMicrosecond);

}  // namespace
