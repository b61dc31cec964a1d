#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFuture>
#include <QSet>

#include <coroutine>
#include <cstdlib>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/iso_time.h"
#include "geo_names/epicenter_regions.h"
#include "geo_names/overseas_gazetteer.h"
#include "services/aggregation/aggregation_service.h"
#include "services/aggregation/joho_dedup.h"
#include "services/catalog_feed.h"
#include "services/dmdata/dmdata_arbiter.h"
#include "services/feed/catalog_sources.h"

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
            QStringLiteral(VARNEK_ASSETS_DIR "/data/overseas_gazetteer.json.gz"));
        auto* made = new EpicenterRegions(
            QStringLiteral(VARNEK_ASSETS_DIR "/data/epicenter_regions.json"), gazetteer);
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
    AggregationService service(arbiter, std::move(owned), {}, clock, regions);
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

}  // namespace
