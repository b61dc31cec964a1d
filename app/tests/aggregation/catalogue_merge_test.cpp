/*
 * Checks how earthquake lists from feed sources and from DMDATA become one merged list, and what
 * the probes report on the way. A push goes through the service at once: it stores the list,
 * completes its events with estimates and region names, merges and calls the listener, so checks
 * can follow the push directly. Expiry timers, status updates and the JMA take-over then remove or
 * restore lists. Times are relative to the virtual clock, which stands at kStart until a test
 * advances it.
 */
#include "aggregation/aggregation_fixture.h"

#include <QCoreApplication>

#include "seismology/jma_intensity.h"
#include "support/eventually.h"

namespace varnek::aggregation_test {
namespace {

// Updates name a source by id, probes by label: usgs here, USGS in probe().
const QString kUsgs = QStringLiteral("usgs");

TEST_F(AggregationTest, ASnapshotLivesUntilItsExpiryThenItsProbeShowsUnavailable) {
    startService();
    ASSERT_TRUE(feed().isListening());
    const qint64 snapshotAt = clock.nowMs();
    feed().push(
        listUpdate(kUsgs, {quake("us1", kStart - 60 * kSecond)}, snapshotAt + 120 * kSecond));

    // Delivered within the push: no turn of the loop in between.
    ASSERT_EQ(emissions.size(), 1u);
    EXPECT_EQ(idsOf(last().events), QStringList{"us1_1"});
    EXPECT_EQ(
        probe("USGS"),
        (SourceProbe{
            .label = "USGS", .kind = "地震列表", .ok = true, .lastAt = snapshotAt, .count = 1}));

    // The expiry instant itself counts as expired: at 119,999 ms the list stands, at 120,000 ms it
    // is gone.
    clock.advance(120 * kSecond - 1);
    EXPECT_EQ(idsOf(last().events), QStringList{"us1_1"});
    clock.advance(1);
    EXPECT_TRUE(last().events.isEmpty());
    // Expiry also wipes lastAt, whereas the unavailable status update in the next test leaves it.
    EXPECT_EQ(probe("USGS"), (SourceProbe{.label = "USGS",
                                          .kind = "地震列表",
                                          .ok = false,
                                          .lastAt = std::nullopt,
                                          .status = QStringLiteral("unavailable"),
                                          .count = 0}));
}

TEST_F(AggregationTest, StatusUpdatesKeepOrDropTheList) {
    struct Case {
        const char* status;
        bool keepsList;
    };
    for (const Case& c :
         {Case{"network", true}, Case{"disabled", false}, Case{"unavailable", false}}) {
        SCOPED_TRACE(c.status);
        emissions.clear();
        // A new service per case starts without lists, but the clock runs on from the case before,
        // hence snapshotAt is read anew.
        makeService();
        startService();
        const qint64 snapshotAt = clock.nowMs();
        feed().push(listUpdate(kUsgs, {quake("us1", kStart), quake("us2", kStart - kSecond)},
                               snapshotAt + 120 * kSecond));
        clock.advance(10 * kSecond);
        feed().push(statusUpdate(kUsgs, QString::fromUtf8(c.status)));

        EXPECT_EQ(last().events.size(), c.keepsList ? 2 : 0);
        EXPECT_EQ(probe("USGS"), (SourceProbe{.label = "USGS",
                                              .kind = "地震列表",
                                              .ok = false,
                                              .lastAt = snapshotAt,
                                              .status = QString::fromUtf8(c.status),
                                              .count = c.keepsList ? 2 : 0}));
        // A kept list still expires; a dropped one's timer is cancelled.
        const size_t before = emissions.size();
        clock.advance(120 * kSecond);
        // The clock goes from 10 s to 130 s after the start, which holds the ticks at 12, 15 and
        // so on to 129 s: 40 emissions. The kept list expires at 120 s and adds one.
        EXPECT_EQ(emissions.size() - before, 40u + (c.keepsList ? 1u : 0u));
        EXPECT_EQ(probe("USGS")->status,
                  c.keepsList ? QStringLiteral("unavailable") : QString::fromUtf8(c.status));
    }
}

TEST_F(AggregationTest, ExpiredSnapshotsAndUnlabelledOrDisabledSourcesChangeNothing) {
    makeService({QStringLiteral("emsc")});
    startService();
    feed().push(listUpdate(kUsgs, {quake("us1", kStart)}, kStart));  // expires now
    feed().push(listUpdate(QStringLiteral("emsc"), {quake("em1", kStart)}, kStart + kSecond));
    // No label comes with the update and the built-in table has none for this id, so it is dropped
    // without even a probe.
    feed().push(listUpdate(QStringLiteral("mystery"), {quake("x1", kStart)}, kStart + kSecond));
    EXPECT_TRUE(emissions.empty());
    EXPECT_TRUE(service->probes().isEmpty());

    // A source outside the built-in table lists under its id with the feed's label.
    CatalogUpdate labelled =
        listUpdate(QStringLiteral("ingv"), {quake("it1", kStart)}, kStart + kSecond);
    labelled.label = QStringLiteral("INGV Italia");
    // With no table entry to say so, the update itself must tell that this is a list and not
    // alerts.
    labelled.isAlert = false;
    feed().push(labelled);
    ASSERT_EQ(emissions.size(), 1u);
    EXPECT_EQ(idsOf(last().events), QStringList{"it1_1"});
    EXPECT_TRUE(probe("INGV Italia")->ok);
}

TEST_F(AggregationTest, ProbesAreSortedByLabel) {
    startService();
    feed().push(listUpdate(kUsgs, {quake("us1", kStart)}, kStart + kSecond));
    feed().push(listUpdate(QStringLiteral("cwaEew"), {eew("cw1", 1, kStart)}, kStart + kSecond));
    feed().push(listUpdate(QStringLiteral("cencList"), {quake("CENC1", kStart)}, kStart + kSecond));
    QStringList labels;
    for (const SourceProbe& probe : service->probes()) {
        labels.append(probe.label);
    }
    EXPECT_EQ(labels, (QStringList{"CENC", "CWA EEW (HTTP)", "USGS"}));
}

TEST_F(AggregationTest, ListsMergeNewestFirstWithEstimatesAndRegionNames) {
    // Written before the start, because the checks below expect region names straight after the
    // push.
    writeRegionTable();
    startService();
    // 43.5 N, 141.5 E lies inside the one region of the table, while the default 30 N, 100 E lies
    // outside.
    EarthquakeEvent ishikari = quake("j1", kStart - 5 * kSecond, 43.5, 141.5);
    ishikari.hypoCenter = QStringLiteral("Hokkaido");
    ishikari.maxShindo = QStringLiteral("5+");
    feed().push(listUpdate(QStringLiteral("jmaList"), {ishikari}, kStart + kSecond));
    feed().push(listUpdate(kUsgs, {quake("us1", kStart - 9 * kSecond), quake("us2", kStart)},
                           kStart + kSecond));

    const QList<EarthquakeEvent>& merged = last().events;
    ASSERT_EQ(idsOf(merged), (QStringList{"us2_1", "j1_1", "us1_1"}));
    EXPECT_EQ(merged[1].hypoCenter, QStringLiteral("石狩地方北部"));
    EXPECT_EQ(merged[1].regionId, 100);
    EXPECT_EQ(merged[1].sourceHypoCenter, QStringLiteral("Hokkaido"));
    EXPECT_EQ(merged[1].maxShindo, QStringLiteral("5+"));  // the source's class stays
    EXPECT_EQ(merged[0].hypoCenter, QStringLiteral("place of us2"));
    EXPECT_EQ(merged[0].regionId, 0);
    // us2 came with a dash, so its class is the estimate for magnitude 6 at 10 km.
    EXPECT_EQ(merged[0].maxShindo, jma_intensity::maxShindoJma(6.0, 10.0));
    EXPECT_EQ(merged[0].maxEstimatedIntensity, jma_intensity::maxIntensityWechat(6.0, 10.0));
    EXPECT_FALSE(merged[0].isEew);

    // A resent list is completed again where an event changed.
    ishikari.latitude = 40.0;
    feed().push(listUpdate(QStringLiteral("jmaList"), {ishikari, quake("j2", kStart, 43.2, 141.2)},
                           kStart + kSecond));
    // Equal origins keep the order of the lists: JMA's came first.
    ASSERT_EQ(idsOf(last().events), (QStringList{"j2_1", "us2_1", "j1_1", "us1_1"}));
    // j1 kept its id and report number, so a completion remembered by those alone would still show
    // the region. At 40 N the event is outside it, and both region and name go back.
    EXPECT_EQ(last().events[2].regionId, 0);
    EXPECT_EQ(last().events[2].hypoCenter, QStringLiteral("Hokkaido"));
    EXPECT_EQ(last().events[0].regionId, 100);
}

TEST_F(AggregationTest, HeldReportsAreNamedOnceTheRegionTableLoads) {
    writeRegionTable();
    // Enabled and bound are enough for DMDATA reports to be filed; no take-over is needed.
    arbiter.enabled = true;
    arbiter.bound = true;
    makeService();
    // Before start the report is filed, but nobody listens and no table is loaded.
    EarthquakeEvent report = eew("dm1", 1, kStart, QStringLiteral("JMA"));
    report.latitude = 43.2;
    report.longitude = 141.2;
    service->ingestDmdataEew(report);
    EXPECT_TRUE(emissions.empty());
    ASSERT_EQ(service->activeEewNow().size(), 1);
    EXPECT_EQ(service->activeEewNow()[0].regionId, 0);

    startService();
    // The clock does not move, so this emission comes from the loaded table and not from the
    // three-second tick.
    ASSERT_TRUE(testing::eventually([&] { return !emissions.empty(); }));
    ASSERT_EQ(last().active.size(), 1);
    EXPECT_EQ(last().active[0].hypoCenter, QStringLiteral("石狩地方北部"));
    EXPECT_EQ(last().active[0].sourceHypoCenter, QStringLiteral("place of dm1"));
}

TEST_F(AggregationTest, EmitsEveryThreeSecondsUntilDisposed) {
    startService();
    // Ticks fall at 3, 6 and 9 s; starting emits nothing by itself.
    clock.advance(9 * kSecond);
    EXPECT_EQ(emissions.size(), 3u);
    service->dispose();
    EXPECT_EQ(feed().disposals(), 1);
    EXPECT_FALSE(feed().isListening());
    clock.advance(9 * kSecond);
    EXPECT_EQ(emissions.size(), 3u);
}

TEST_F(AggregationTest, JmaListUnderTakeoverIsRememberedAndRestoredWhenTheTakeoverEnds) {
    takeOver(false, true);
    startService();
    // Under the take-over the list is held back: no emission and no probe, just the copy that is
    // restored later.
    feed().push(
        listUpdate(QStringLiteral("jmaList"), {quake("j1", kStart)}, kStart + 60 * kSecond));
    EXPECT_TRUE(emissions.empty());
    EXPECT_FALSE(probe("JMA"));

    EarthquakeEvent dmdata = quake("dm1", kStart - kSecond, 35.0, 139.0, QStringLiteral("JMA"));
    service->ingestDmdataListEvent(dmdata);
    EXPECT_EQ(idsOf(last().events), QStringList{"dm1_1"});

    arbiter.takeoverEarthquake = false;
    // One sync does both: the DMDATA list is dropped and the remembered JMA list applied again,
    // within its 60 s.
    service->syncDmdataArbiter();
    EXPECT_EQ(idsOf(last().events), QStringList{"j1_1"});
    EXPECT_TRUE(probe("JMA")->ok);
    // Without the take-over DMDATA list events are ignored.
    service->ingestDmdataListEvent(dmdata);
    EXPECT_EQ(idsOf(last().events), QStringList{"j1_1"});

    // Taking over again drops the JMA list and stops its expiry.
    arbiter.takeoverEarthquake = true;
    service->syncDmdataArbiter();
    EXPECT_TRUE(last().events.isEmpty());
    clock.advance(60 * kSecond);
    // Had the expiry timer still run, it would have set ok to false at this moment.
    EXPECT_TRUE(probe("JMA")->ok);
}

TEST_F(AggregationTest, TheDmdataListKeepsTheLatestFortyEvents) {
    takeOver(false, true);
    makeService();
    // Accepted before start as well; only the emission waits for a listener.
    for (int i = 1; i <= 41; ++i) {
        // The 41st event pushes out dm1, the oldest, which leaves dm2 to dm41.
        service->ingestDmdataListEvent(
            quake(QStringLiteral("dm%1").arg(i), kStart + i * kSecond, 35.0, 139.0 + i * 0.01));
    }
    startService();
    // A repeated id replaces its entry and moves to the end, so four newcomers
    // push out dm2, dm3, dm4 and dm6 but not dm5.
    service->ingestDmdataListEvent(quake("dm5", kStart + 100 * kSecond, 35.0, 139.05));
    for (int i = 42; i <= 45; ++i) {
        service->ingestDmdataListEvent(
            quake(QStringLiteral("dm%1").arg(i), kStart + i * kSecond, 35.0, 139.0 + i * 0.01));
    }
    const QStringList ids = idsOf(last().events);
    ASSERT_EQ(ids.size(), 40);
    // dm5's new origin lies 100 s after kStart, ahead of dm45 at 45 s; the merged order goes by
    // origin, not arrival.
    EXPECT_EQ(ids.front(), QStringLiteral("dm5_1"));  // newest origin first
    for (const char* gone : {"dm1_1", "dm2_1", "dm4_1", "dm6_1"}) {
        EXPECT_FALSE(ids.contains(QString::fromUtf8(gone))) << gone;
    }
    EXPECT_TRUE(ids.contains(QStringLiteral("dm7_1")));
}

}  // namespace
}  // namespace varnek::aggregation_test
