#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFuture>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

#include <coroutine>
#include <cstdlib>
#include <memory>
#include <optional>

#include "clock/clock.h"
#include "clock/iso_time.h"
#include "config/asset_paths.h"
#include "geo_names/epicenter_regions.h"
#include "geo_names/overseas_gazetteer.h"
#include "map/geodata_providers.h"
#include "map/static_layers.h"
#include "services/aggregation/aggregation_service.h"
#include "services/aggregation/joho_dedup.h"
#include "services/dmdata/dmdata_arbiter.h"
#include "services/feed/catalog_feed.h"
#include "services/feed/catalog_sources.h"
#include "state/sources/earthquake_provider.h"
#include "support/bench_home.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/fakes/recording_sound_output.h"
#include "support/feed/standin_feed_session.h"
#include "support/servers/standin_server.h"

namespace {

using namespace varnek;

constexpr int kEventsPerSource = 1'000;
constexpr int kCencFamily = 200;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_aggregation";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

EpicenterRegions& loadedRegions() {
    static EpicenterRegions* regions = [] {
        application();
        static OverseasGazetteer gazetteer(
            varnek::asset_paths::assetPath(QStringLiteral("data/overseas_gazetteer.json.gz")));
        auto* made = new EpicenterRegions(
            varnek::asset_paths::assetPath(QStringLiteral("data/epicenter_regions.json")),
            gazetteer);
        const QFuture<void> load = made->ensureLoaded();
        while (!load.isFinished()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        if (!made->isLoaded()) {
            std::abort();
        }
        return made;
    }();
    return *regions;
}

// One source's list: events spread over the western Pacific, a minute apart.
// The CENC list's first kCencFamily events crowd into clusters of four.
QList<EarthquakeEvent> sourceList(const SourceLabel& source, qint64 nowMs) {
    QList<EarthquakeEvent> events;
    const bool cenc = source.id == QStringLiteral("cencList");
    for (int i = 0; i < kEventsPerSource; ++i) {
        EarthquakeEvent event;
        const bool family = cenc && i < kCencFamily;
        event.id = family ? QStringLiteral("CENC%1").arg(i) : source.id + QString::number(i);
        event.originTime = iso_time::format(nowMs - (family ? (i / 4) * 600'000 : i * 60'000));
        event.reportTime = event.originTime;
        event.hypoCenter = family && i % 4 == 0 ? QStringLiteral("[A]四川") : source.label;
        event.latitude = family ? 30.0 + (i / 4) * 0.9 : 20.0 + (i % 300) * 0.1;
        event.longitude = family ? 103.0 + (i % 4) * 0.1 : 120.0 + (i % 250) * 0.1;
        event.depthKm = 10.0 + i % 7;
        event.magnitude = 3.0 + (i % 40) * 0.1;
        event.maxShindo = QStringLiteral("-");
        event.source = source.label;
        event.reportNum = 1;
        events.append(event);
    }
    return events;
}

// Hands the service one prepared update each time the bench asks.
class PreparedFeed final : public CatalogFeed {
public:
    QCoro::AsyncGenerator<CatalogUpdate> updates() override {
        while (!m_disposed) {
            co_await Next{this};
            if (m_disposed) {
                co_return;
            }
            CatalogUpdate update = *std::exchange(m_next, std::nullopt);
            co_yield update;
        }
    }
    QCoro::AsyncGenerator<FeedResource> resources(QString) override { co_return; }
    QCoro::AsyncGenerator<FeedResource> resourcesWithInput(QString, nlohmann::ordered_json,
                                                           bool) override {
        co_return;
    }
    QCoro::AsyncGenerator<QByteArray> liveMedia() override { co_return; }
    void dispose() override {
        m_disposed = true;
        wake();
    }

    void deliver(CatalogUpdate update) {
        m_next = std::move(update);
        wake();
    }

private:
    struct Next {
        PreparedFeed* feed;
        bool await_ready() const noexcept { return feed->m_disposed || feed->m_next; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { feed->m_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    void wake() {
        if (m_waiter) {
            std::exchange(m_waiter, {}).resume();
        }
    }

    std::optional<CatalogUpdate> m_next;
    std::coroutine_handle<> m_waiter;
    bool m_disposed = false;
};

// One catalogue update of a source while the 11 sources hold 1,000 events each:
// completing its list (region names, estimates), merging and de-duplicating
// everything, and the emission.
void BM_CatalogueUpdateOfElevenSources(benchmark::State& state) {
    EpicenterRegions& regions = loadedRegions();
    Clock& clock = Clock::system();
    DmdataArbiter arbiter;
    auto owned = std::make_unique<PreparedFeed>();
    PreparedFeed& feed = *owned;
    AdminIntensityForecast forecast(shippedForecastSources(StaticLayers::instance()));
    AggregationService service(arbiter, std::move(owned), {}, clock, regions, forecast);
    qsizetype merged = 0;
    service.start([&merged](const QList<EarthquakeEvent>& events, const QList<EarthquakeEvent>&) {
        merged = events.size();
    });
    const qint64 nowMs = clock.nowMs();
    QList<CatalogUpdate> updates;
    for (const SourceLabel& source : catalogSourceLabels()) {
        updates.append({.source = source.id,
                        .events = sourceList(source, nowMs),
                        .expiresAt = nowMs + 3'600'000});
        feed.deliver(updates.back());
    }
    qsizetype next = 0;
    for (auto _ : state) {
        feed.deliver(updates[next]);
        next = (next + 1) % updates.size();
    }
    state.counters["merged"] = static_cast<double>(merged);
}
BENCHMARK(BM_CatalogueUpdateOfElevenSources)->Unit(benchmark::kMicrosecond);

// The de-duplication alone over the concatenated 11,000 events.
void BM_DeduplicateElevenThousand(benchmark::State& state) {
    application();
    const qint64 nowMs = Clock::system().nowMs();
    QList<EarthquakeEvent> all;
    for (const SourceLabel& source : catalogSourceLabels()) {
        all.append(sourceList(source, nowMs));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(joho_dedup::deduplicateJoho(all));
    }
}
BENCHMARK(BM_DeduplicateElevenThousand)->Unit(benchmark::kMicrosecond);

// A stand-in script: the 11 catalogue sources resend 500 events each every
// 5 s while 200 alert reports follow each other 50 ms apart. Every report
// is reported at the instant the stand-in sends it.
nlohmann::json alertPathScript(int reports) {
    using nlohmann::json;
    json steps = json::array();
    // Each source resends its list every 5 s, the sources spread over those 5 s.
    constexpr int kRounds = 3;
    constexpr int kRoundMs = 5'000;
    const QList<SourceLabel>& sources = catalogSourceLabels();
    for (int round = 0; round < kRounds; ++round) {
        for (qsizetype index = 0; index < sources.size(); ++index) {
            const SourceLabel& source = sources[index];
            json events = json::array();
            for (int i = 0; i < 500; ++i) {
                events.push_back({{"id", (source.id + QString::number(i)).toStdString()},
                                  {"originAt", -600'000 - i * 60'000},
                                  {"reportedAt", -590'000 - i * 60'000},
                                  {"epicenter",
                                   {{"name", source.label.toStdString()},
                                    {"latitude", 20.0 + (i % 300) * 0.1},
                                    {"longitude", 120.0 + (i % 250) * 0.1},
                                    {"depthKm", 10 + i % 7}}},
                                  {"magnitude", 3.0 + (i % 40) * 0.1}});
            }
            steps.push_back({{"at", round * kRoundMs + index * kRoundMs / sources.size()},
                             {"type", "list"},
                             {"kind", "snapshot"},
                             {"source", source.id.toStdString()},
                             {"relativeTimes", true},
                             {"events", std::move(events)}});
        }
    }
    for (int k = 0; k < reports; ++k) {
        steps.push_back(
            {{"at", 2'000 + k * 50},
             {"type", "list"},
             {"kind", "alerts"},
             {"source", "cwaEew"},
             {"relativeTimes", true},
             {"events",
              {{{"id", "bench-" + std::to_string(k)},
                {"originAt", -5'000},
                {"reportedAt", 0},
                {"epicenter",
                 {{"name", "花蓮縣"}, {"latitude", 23.8}, {"longitude", 121.6}, {"depthKm", 20}}},
                {"magnitude", 6.0},
                {"reportNum", 1}}}}});
    }
    std::stable_sort(steps.begin(), steps.end(), [](const json& a, const json& b) {
        return a.at("at").get<int>() < b.at("at").get<int>();
    });
    return {{"streams", {{"catalog", {{"heartbeatMs", 1'000}, {"steps", std::move(steps)}}}}}};
}

// Runs the event loop as the program does, asleep until something happens, until done()
// holds or timeoutMs have passed. QTest::qWaitFor sleeps 10 ms after every pass of the loop,
// and an alert's road from the socket to the listener takes two passes.
template <typename Done>
void runLoopUntil(Done done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QTimer wakeAtDeadline;
    wakeAtDeadline.setSingleShot(true);
    wakeAtDeadline.start(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

double percentile(std::vector<qint64> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1));
    return static_cast<double>(values[index]);
}

// The latency of every report of the bench the first time an active list shows it.
struct AlertLatencies {
    std::vector<qint64> values;
    QSet<QString> seen;

    void note(const QList<EarthquakeEvent>& active) {
        const qint64 nowMs = Clock::system().nowMs();
        for (const EarthquakeEvent& event : active) {
            if (event.id.startsWith(QLatin1String("bench-")) && !seen.contains(event.id)) {
                seen.insert(event.id);
                values.push_back(nowMs - iso_time::parse(event.reportTime).value_or(nowMs));
            }
        }
    }
};

// The stand-in's demo account, signed in: every feed the home screen asks for is a real
// client of the session.
class StandinAccount final : private varnek::testing::UnreachableApi, public CloudAccount {
public:
    explicit StandinAccount(varnek::testing::StandinFeedSession& session)
        : CloudAccount(UnreachableApi::api, Clock::system(), std::make_shared<MemorySecureStore>()),
          m_session(session) {}

    std::unique_ptr<CatalogFeed> catalogFeed() override { return m_session.catalogFeed(); }

private:
    varnek::testing::StandinFeedSession& m_session;
};

// From the stand-in's send of an alert report to the place that shows it, through TLS,
// HTTP/2, the sealed session, the signature check and the aggregation, while the catalogue
// keeps streaming; state.range(0): 0 the aggregation's listener, 1 the home screen's earthquake
// state (after the controller's sound decision and its merge of plugin events). Milliseconds,
// as both ends stamp them.
void BM_AlertPathFromTheStandIn(benchmark::State& state) {
    constexpr int kReports = 200;
    const bool throughHome = state.range(0) == 1;
    EpicenterRegions& regions = loadedRegions();
    QTemporaryDir folder;
    const QString scriptPath = folder.filePath(QStringLiteral("alert_path.json"));
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the stand-in script");
        return;
    }
    script.write(QByteArray::fromStdString(alertPathScript(kReports).dump()));
    script.close();
    Clock& clock = Clock::system();
    for (auto _ : state) {
        auto standin = std::make_unique<varnek::testing::StandinServer>(
            varnek::testing::StandinServer::Options{.scriptPath = scriptPath, .stateDir = {}});
        varnek::testing::StandinFeedSession session(*standin, clock);
        AlertLatencies latencies;
        const auto allShown = [&latencies] { return latencies.seen.size() == kReports; };
        if (throughHome) {
            // The home screen's controller: its earthquake state is what every view reads.
            bench::BenchHome home(
                clock, [&session] { return std::make_unique<StandinAccount>(session); },
                [] { return std::make_unique<varnek::testing::RecordingSoundOutput>(); });
            QObject context;
            home.scope.listen(earthquakeProvider, &context,
                              [&latencies](const std::shared_ptr<const EarthquakeSnapshot>& next) {
                                  latencies.note(next->activeEews);
                              });
            runLoopUntil(allShown, 60'000);
        } else {
            DmdataArbiter arbiter;
            AdminIntensityForecast forecast(shippedForecastSources(StaticLayers::instance()));
            AggregationService service(arbiter, session.catalogFeed(), {}, clock, regions,
                                       forecast);
            service.start(
                [&latencies](const QList<EarthquakeEvent>&, const QList<EarthquakeEvent>& active) {
                    latencies.note(active);
                });
            runLoopUntil(allShown, 60'000);
        }
        // The stand-in goes first, so the disposed feed's stream ends at once.
        standin.reset();
        runLoopUntil([&] { return session.feedsGone(); }, 10'000);
        if (latencies.values.size() != kReports) {
            state.SkipWithError("not every alert report reached the listener");
            return;
        }
        state.counters["p50_ms"] = percentile(latencies.values, 0.50);
        state.counters["p99_ms"] = percentile(latencies.values, 0.99);
        state.counters["max_ms"] = percentile(latencies.values, 1.0);
    }
}
BENCHMARK(BM_AlertPathFromTheStandIn)
    ->ArgName("home")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
