#include "clock/iso_time.h"
#include "dmdata_fixture.h"
#include "geo_names/epicenter_regions.h"
#include "map/geodata_providers.h"
#include "map/static_layers.h"
#include "services/aggregation/aggregation_service.h"
#include "services/dmdata/dmdata_live_gateway.h"
#include "state/sources/dmdata_controller.h"
#include "support/eventually.h"
#include "support/feed/scripted_catalog_feed.h"
#include "support/qt_printers.h"
#include "support/samples/jma_xml_samples.h"

namespace varnek::testing {
namespace {

const QString kSequenceEvent = QStringLiteral("20240417231454");

nlohmann::json validContract(const char* classification) {
    return {{"classification", classification}, {"isValid", true}};
}

// Times are counted back from the given moment, so the report is seconds old on the virtual clock:
// the origin lies 5 s back and the report 4 s. A caller that passes a minute less gets an origin
// 65 s back.
EarthquakeEvent feedEew(const QString& id, qint64 nowMs) {
    EarthquakeEvent event;
    event.id = id;
    event.originTime = iso_time::format(nowMs - 5'000);
    event.reportTime = iso_time::format(nowMs - 4'000);
    event.latitude = 35.0;
    event.longitude = 139.0;
    event.magnitude = 5.0;
    event.source = QStringLiteral("JMA");
    event.reportNum = 1;
    event.isEew = true;
    return event;
}

// Returns a copy, so the result outlives the list, which the aggregation's callback may replace at
// the next delivery. If an id occurs twice, the first entry wins.
std::optional<EarthquakeEvent> findEvent(const QList<EarthquakeEvent>& events, const QString& id) {
    for (const EarthquakeEvent& event : events) {
        if (event.id == id) {
            return event;
        }
    }
    return std::nullopt;
}

// The DMDATA client over the stand-in and the aggregation over a scripted catalogue feed, tied
// together as the home screen ties them: deliveries go to the aggregation while DMDATA is on,
// and the arbiter is synced after every change of the settings.
class DmdataTakeoverTest : public DmdataFixture {
protected:
    DmdataTakeoverTest() {
        standin.addApiKey(QStringLiteral("key-1"));
        standin.contracts = {validContract("eew.forecast"), validContract("telegram.earthquake")};
        // The samples' own day, so their warnings are current.
        clock.setWallMs(*iso_time::parse(QStringLiteral("2024-04-17T14:15:00Z")));
        // The aggregation takes ownership of the feed, so the plain pointer for pushing updates
        // has to be taken before the move.
        auto feed = std::make_unique<ScriptedCatalogFeed>();
        catalogue = feed.get();
        aggregation = std::make_unique<AggregationService>(controller.arbiter(), std::move(feed),
                                                           QSet<QString>{}, clock,
                                                           EpicenterRegions::instance(), forecast);
        // The listener reaches into the aggregation, so it is attached only after that object
        // exists.
        controller.attachFeed(listener);
        aggregation->start([this](const QList<EarthquakeEvent>& events,
                                  const QList<EarthquakeEvent>&) { merged = events; });
    }
    ~DmdataTakeoverTest() override { aggregation->dispose(); }

    // The flag changes before the settings are awaited, so the listener already follows the new
    // state for deliveries that arrive meanwhile. The sync comes last, when the controller has
    // finished applying them.
    void applySettings(bool enabled) {
        dmdataEnabled = enabled;
        await(controller.applySettings(enabled, true, true, true));
        aggregation->syncDmdataArbiter();
    }
    // The type code is the last part of the prefix: "77_01_05_240613_VXSE45" gives "VXSE45". The
    // count is noted before sending, and the wait ends only when it has risen and the gateway has
    // no parse under way, so the caller's next check sees the effect of this telegram.
    void deliver(const QString& id, const QString& prefix) {
        const qint64 before = controller.status().telegramCount;
        standin.sendToAll(DmdataEnvelope::data(id, prefix.section(u'_', -1), jmaXmlSample(prefix)));
        ASSERT_TRUE(testing::eventually([&] {
            const auto* gateway = dynamic_cast<const DmdataLiveGateway*>(&controller.gateway());
            return controller.status().telegramCount > before && gateway->parsesIdle();
        }));
    }
    // Expiry lies ten minutes past the clock's present reading, and the test does not move the
    // clock after its setup.
    CatalogUpdate update(const QString& source, QList<EarthquakeEvent> events) {
        return {
            .source = source, .events = std::move(events), .expiresAt = clock.nowMs() + 600'000};
    }
    std::optional<SourceProbe> probe(const QString& label) const {
        for (const SourceProbe& probe : aggregation->probes()) {
            if (probe.label == label) {
                return probe;
            }
        }
        return std::nullopt;
    }

    // Members are destroyed in reverse order, so the aggregation goes before the forecast and the
    // controller whose arbiter it was given.
    DmdataController controller{
        [this](DmdataGateway::FeedCallback onFeed, DmdataGateway::StatusCallback onStatus) {
            return std::make_unique<DmdataLiveGateway>(
                clock, DmdataHosts{standin.authBase(), standin.apiBase(), standin.clientTrust()},
                DmdataCredentialStore(secrets, dataDir.filePath(QStringLiteral("takeover.json"))),
                std::move(onFeed), std::move(onStatus));
        }};
    bool dmdataEnabled = false;
    DmdataFeedListener listener = std::make_shared<const std::function<void(const DmdataFeed&)>>(
        [this](const DmdataFeed& feed) {
            // Deliveries that arrive while DMDATA is off are dropped here. Otherwise the warning
            // and the list event are independent of each other, and one delivery may carry both.
            if (!dmdataEnabled) {
                return;
            }
            if (feed.eew) {
                aggregation->ingestDmdataEew(*feed.eew);
            }
            if (feed.event) {
                aggregation->ingestDmdataListEvent(*feed.event);
            }
        });
    ScriptedCatalogFeed* catalogue = nullptr;
    // The regional forecast over the shipped regions, as the program has it; the epicentre
    // regions are the shipped ones too.
    AdminIntensityForecast forecast{shippedForecastSources(StaticLayers::instance())};
    std::unique_ptr<AggregationService> aggregation;
    QList<EarthquakeEvent> merged;
};

TEST_F(DmdataTakeoverTest, DmdataWarningsAndListTakeOverAndSwitchingOffGivesTheFreeSourcesBack) {
    applySettings(true);
    await(controller.bindApiKey(QStringLiteral("key-1")));
    // The sync inside applySettings ran before a key was bound, so the aggregation has to be told
    // again once the connection stands.
    ASSERT_TRUE(testing::eventually([&] { return controller.arbiter().connected; }));
    aggregation->syncDmdataArbiter();
    ASSERT_TRUE(controller.arbiter().disableFreeEew());

    catalogue->push(
        update(QStringLiteral("wolfxEew"), {feedEew(QStringLiteral("w1"), clock.nowMs())}));
    catalogue->push(
        update(QStringLiteral("jmaList"), {feedEew(QStringLiteral("j1"), clock.nowMs() - 60'000)}));
    EXPECT_FALSE(findEvent(aggregation->activeEewNow(), QStringLiteral("w1")));
    ASSERT_TRUE(probe(QStringLiteral("Wolfx JMA EEW")));
    EXPECT_EQ(probe(QStringLiteral("Wolfx JMA EEW"))->status, QStringLiteral("已由 DMDATA 接管"));
    EXPECT_FALSE(findEvent(merged, QStringLiteral("j1")));

    // Holds the report numbers in the order they were shown, adding one only when it changes. The
    // 33 telegrams give 32 entries, because the closing cancellation repeats serial 32.
    QList<qint64> shown;
    for (int n = 1; n <= 33; ++n) {
        deliver(QStringLiteral("e%1").arg(n),
                QStringLiteral("77_01_%1_240613_VXSE45").arg(n, 2, 10, QChar(u'0')));
        if (const std::optional<EarthquakeEvent> held =
                findEvent(aggregation->activeEewNow(), kSequenceEvent)) {
            EXPECT_EQ(held->source, "JMA");
            if (shown.isEmpty() || shown.last() != held->reportNum) {
                shown.append(held->reportNum);
            }
        }
    }
    ASSERT_EQ(shown.size(), 32) << "every report of the sequence was shown in turn";
    EXPECT_EQ(shown.first(), 1);
    EXPECT_EQ(shown.last(), 32);

    deliver(QStringLiteral("q1"), QStringLiteral("32-39_11_05_240613_VXSE53"));
    const std::optional<EarthquakeEvent> listed =
        findEvent(merged, QStringLiteral("20110311144640"));
    ASSERT_TRUE(listed) << "the DMDATA list stands in the merged list";
    EXPECT_EQ(listed->source, "JMA");
    EXPECT_FALSE(findEvent(merged, QStringLiteral("j1")));

    // No new list is pushed after this, so j1 can return only from the update the aggregation kept
    // while DMDATA was in charge.
    applySettings(false);
    EXPECT_TRUE(findEvent(merged, QStringLiteral("j1"))) << "the feed's list is back";
    EXPECT_FALSE(findEvent(merged, QStringLiteral("20110311144640")));
    catalogue->push(
        update(QStringLiteral("wolfxEew"), {feedEew(QStringLiteral("w2"), clock.nowMs())}));
    EXPECT_TRUE(findEvent(aggregation->activeEewNow(), QStringLiteral("w2")));
    EXPECT_EQ(probe(QStringLiteral("Wolfx JMA EEW"))->status, std::nullopt);
    // Sockets close asynchronously, hence the wait instead of a single look.
    EXPECT_TRUE(testing::eventually([&] {
        return standin.openSockets.empty() && standin.channels().isEmpty();
    })) << "no socket stays open";
}

}  // namespace
}  // namespace varnek::testing
