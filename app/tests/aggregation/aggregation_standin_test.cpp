#include <gtest/gtest.h>

#include <QSet>
#include <QTest>

#include <memory>
#include <vector>

#include "aggregation/admin_forecast_support.h"
#include "clock/clock.h"
#include "geo_names/epicenter_regions.h"
#include "map/static_layers.h"
#include "models/earthquake_event.h"
#include "services/aggregation/aggregation_service.h"
#include "services/aggregation/eew_lifetime.h"
#include "services/dmdata/dmdata_arbiter.h"
#include "services/feed/catalog_feed.h"
#include "support/eventually.h"
#include "support/feed/standin_feed_session.h"
#include "support/servers/standin_server.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

QString scenario(const char* name) {
    return QStringLiteral(VARNEK_TEST_DATA_ROOT "/aggregation/data/") + QString::fromUtf8(name);
}

// The real feed client against the stand-in playing a scenario. The feed keeps
// the system clock (its signed lists are checked against real time); the
// service runs on a virtual clock that starts at the real now, so lifetimes of
// minutes can be stepped through.
class AggregationStandinTest : public ::testing::Test {
protected:
    struct Emission {
        QList<EarthquakeEvent> events;
        QList<EarthquakeEvent> active;
    };

    void startWith(const char* script) {
        m_standin = std::make_unique<testing::StandinServer>(testing::StandinServer::Options{
            .scriptPath = scenario(script), .stateDir = {}, .clientConfigPath = {}});
        m_session = std::make_unique<testing::StandinFeedSession>(*m_standin, Clock::system());
        m_service = std::make_unique<AggregationService>(m_arbiter, m_session->catalogFeed(),
                                                         QSet<QString>{}, m_clock,
                                                         EpicenterRegions::instance(), *m_forecast);
        m_service->start(
            [this](const QList<EarthquakeEvent>& events, const QList<EarthquakeEvent>& active) {
                m_emissions.push_back({events, active});
            });
    }

    // A disposed feed ends its stream at its next step, on the event loop. The
    // stand-in goes first, so the stream is waiting to reconnect when the service
    // goes and that step comes at once.
    void TearDown() override {
        m_standin.reset();
        // A status on the USGS probe is the sign that the feed has noticed the lost server. The
        // null check covers a test that ended before its service was made.
        if (m_service) {
            ASSERT_TRUE(testing::eventually([&] { return probe("USGS") && probe("USGS")->status; },
                                            15'000));
        }
        m_service.reset();
        if (m_session) {
            ASSERT_TRUE(testing::eventually([&] { return m_session->feedsGone(); }, 10'000));
        }
        m_session.reset();
        m_heldRegions->settle(*m_forecast);
    }

    std::optional<SourceProbe> probe(const QString& label) const {
        // m_service must exist; a source that has not reported yet gives nullopt, so waits for a
        // first report test for a value.
        for (const SourceProbe& probe : m_service->probes()) {
            if (probe.label == label) {
                return probe;
            }
        }
        return std::nullopt;
    }

    const Emission& last() const { return m_emissions.back(); }

    testing::VirtualClock m_clock{Clock::system().nowMs()};
    DmdataArbiter m_arbiter;
    // The regional forecast over the shipped regions, once a test releases them.
    std::shared_ptr<aggregation_test::HeldForecastSources> m_heldRegions =
        aggregation_test::HeldForecastSources::make();
    std::unique_ptr<AdminIntensityForecast> m_forecast =
        aggregation_test::HeldForecastSources::forecastOver(m_heldRegions);
    std::unique_ptr<testing::StandinServer> m_standin;
    std::unique_ptr<testing::StandinFeedSession> m_session;
    std::unique_ptr<AggregationService> m_service;
    std::vector<Emission> m_emissions;
};

TEST_F(AggregationStandinTest, SnapshotsAndAnAlertSequenceReachTheListenerCompleted) {
    startWith("alert_sequence.json");
    // Report 4 is the last of the sequence. The emptiness checks come first because last() and
    // active[0] need an element.
    ASSERT_TRUE(testing::eventually(
        [&] {
            return !m_emissions.empty() && !last().active.isEmpty() &&
                   last().active[0].reportNum == 4;
        },
        15'000));

    // Two sources of one quake, one place and minute apart: the merge keeps one
    // per place and minute, each named after its epicentre region.
    const QList<EarthquakeEvent>& events = last().events;
    ASSERT_EQ(events.size(), 2);
    for (const EarthquakeEvent& event : events) {
        SCOPED_TRACE(event.id.toStdString());
        EXPECT_NE(event.regionId, 0);
        EXPECT_FALSE(event.hypoCenter.isEmpty());
        EXPECT_NE(event.hypoCenter, event.sourceHypoCenter);
        EXPECT_TRUE(event.maxEstimatedIntensity.has_value());
        EXPECT_NE(event.maxShindo, QStringLiteral("-"));
    }
    // Probes count what the source delivered, not what is shown: four reports here, folded into
    // one active alert.
    EXPECT_EQ(probe("USGS")->count, 1);
    EXPECT_EQ(probe("Wolfx JMA EEW")->count, 4);

    // A copy, because the clock steps below record further emissions and last() would then refer
    // to another one.
    const EarthquakeEvent warning = last().active[0];
    ASSERT_EQ(last().active.size(), 1);
    EXPECT_EQ(warning.id, QStringLiteral("ev-ibaraki"));
    EXPECT_EQ(warning.source, QStringLiteral("JMA"));
    EXPECT_EQ(warning.maxShindo, QStringLiteral("5-"));
    EXPECT_GT(warning.maxEstimatedIntensity.value_or(0.0), 0.0);
    EXPECT_NE(warning.regionId, 0);
    EXPECT_EQ(warning.sourceHypoCenter, QStringLiteral("茨城県南部"));
    EXPECT_EQ(warning.finalMessage, QStringLiteral("最終報"));

    // The final report came on the service's clock, which has not moved.
    const qint64 now = m_clock.nowMs();
    // The expected end comes from the lifetime rule itself, so the test holds for whatever
    // duration that gives a final report.
    const std::optional<qint64> hideAt = EewLifetime::hideAt(std::nullopt, warning, now, now, now);
    ASSERT_TRUE(hideAt);
    // The end is exclusive: one millisecond before hideAt the alert is listed, at hideAt it is
    // gone.
    m_clock.advance(*hideAt - now - 1);
    EXPECT_EQ(m_service->activeEewNow().size(), 1);
    m_clock.advance(1);
    EXPECT_TRUE(m_service->activeEewNow().isEmpty());
    // activeEewNow looks at the clock when called, but the last emission may still hold the alert
    // until the next three-second tick. Three seconds are enough to reach one.
    m_clock.advance(3'000);
    EXPECT_TRUE(last().active.isEmpty());
}

TEST_F(AggregationStandinTest, HeldWarningsTakeTheRegionalForecastOnceItIsReady) {
    startWith("alert_sequence.json");
    ASSERT_TRUE(testing::eventually(
        [&] {
            return !m_emissions.empty() && !last().active.isEmpty() &&
                   last().active[0].reportNum == 4;
        },
        15'000));
    EXPECT_EQ(last().active[0].maxShindo, QStringLiteral("5-"));  // the source's
    EXPECT_EQ(last().active[0].warnRegionCount, 0);

    StaticLayers& layers = StaticLayers::instance();
    const QFuture<void> regions = layers.ensureAdminLoaded();
    ASSERT_TRUE(testing::eventually([&] { return regions.isFinished(); }, 20'000));
    ASSERT_FALSE(layers.adminRegions().isEmpty());
    // The count so far is also the index of the first emission after the release.
    const size_t before = m_emissions.size();
    m_heldRegions->release({.regions = layers.adminRegions(), .amplification = {}});
    // The virtual clock stands still, so the new emission does not come from the periodic tick.
    ASSERT_TRUE(testing::eventually(
        [&] { return m_forecast->ready() && m_emissions.size() > before; }, 10'000));

    // value(0) yields a default event where the list is empty, so a lost alert fails the checks
    // instead of reading out of range.
    const EarthquakeEvent warning = m_emissions[before].active.value(0);
    const auto summary = m_forecast->summaryFor(warning);
    ASSERT_TRUE(summary && summary->hasValue());
    EXPECT_EQ(warning.reportNum, 4);
    // Compared with the forecast's own summary, not with literals, so changed region data does not
    // break the test.
    EXPECT_EQ(warning.maxShindo, summary->maxShindo);
    EXPECT_EQ(warning.warnRegionCount, summary->warnRegionCount);
}

TEST_F(AggregationStandinTest, AStoppedStandInShowsInTheProbesAndTheListsStay) {
    startWith("alert_sequence.json");
    ASSERT_TRUE(testing::eventually([&] { return probe("USGS").has_value(); }, 15'000));
    m_standin.reset();
    ASSERT_TRUE(testing::eventually([&] { return probe("USGS")->status.has_value(); }, 15'000));
    const SourceProbe usgs = *probe("USGS");
    EXPECT_FALSE(usgs.ok);
    // The time and count of the last list stay beside the failure status.
    EXPECT_TRUE(usgs.lastAt.has_value());
    EXPECT_EQ(usgs.count, 1);
    // The lost connection carries both sources, so they show the same status.
    EXPECT_EQ(probe("Wolfx JMA EEW")->status, usgs.status);
    EXPECT_FALSE(last().events.isEmpty());
}

TEST_F(AggregationStandinTest, AfterAFailedConnectionTheNextOneRecovers) {
    startWith("recovery.json");
    ASSERT_TRUE(testing::eventually(
        [&] { return probe("USGS").has_value() && probe("USGS")->status.has_value(); }, 20'000));
    // A count of 1 beside a status means the list outlived the failed connection.
    EXPECT_EQ(probe("USGS")->count, 1);
    ASSERT_TRUE(testing::eventually([&] { return probe("USGS")->ok; }, 20'000));
    EXPECT_EQ(probe("USGS")->status, std::nullopt);
    ASSERT_EQ(last().events.size(), 1);
    EXPECT_EQ(last().events[0].id, QStringLiteral("us6000efgh"));
}

}  // namespace
}  // namespace varnek
