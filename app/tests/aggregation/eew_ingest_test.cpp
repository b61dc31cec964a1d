/*
 * Checks how early-warning reports are filed, replaced, cancelled, hidden and removed, whether
 * they come from the feed, from DMDATA or from an injected drill. The service stores reports by
 * event id and shows the winning one until its lifetime ends. The tests read it in two ways:
 * last().active is what the listener was last given, activeIds asks the store at the present
 * clock. The arbiter decides whether DMDATA reports are filed and whether the feed's JMA source is
 * held back, and a changed take-over needs a sync.
 */
#include "aggregation/aggregation_fixture.h"

#include "seismology/jma_intensity.h"
#include "services/aggregation/eew_lifetime.h"

namespace varnek::aggregation_test {
namespace {

// The first three are the feed's source ids; kJma is the source text written into the events.
const QString kCwa = QStringLiteral("cwaEew");
const QString kCwaSocket = QStringLiteral("cwaWebSocket");
const QString kWolfx = QStringLiteral("wolfxEew");
const QString kJma = QStringLiteral("JMA");

class EewIngestTest : public AggregationTest {
protected:
    CatalogUpdate alerts(const QString& source, QList<EarthquakeEvent> events) {
        return listUpdate(source, std::move(events), clock.nowMs() + 120 * kSecond);
    }
    QStringList activeIds() const { return idsOf(service->activeEewNow()); }
};

TEST_F(EewIngestTest, AnAlertUpdateIsCompletedFiledAndShownUntilItsLifetimeEnds) {
    startService();
    const qint64 origin = clock.nowMs() - 5 * kSecond;
    // Both reports count for the probe, but the store shows the higher number alone.
    feed().push(alerts(kCwa, {eew("cw1", 1, origin), eew("cw1", 2, origin)}));

    ASSERT_EQ(emissions.size(), 1u);  // within the push
    ASSERT_EQ(idsOf(last().active), QStringList{"cw1_2"});
    // A reference into the recorded emission: it is finished with before the clock moves, as
    // further emissions can reallocate the vector.
    const EarthquakeEvent& shown = last().active[0];
    EXPECT_TRUE(shown.isEew);
    EXPECT_EQ(shown.maxEstimatedIntensity, jma_intensity::maxIntensityWechat(6.0, 10.0));
    EXPECT_EQ(shown.maxShindo, jma_intensity::maxShindoJma(6.0, 10.0));
    EXPECT_EQ(probe("CWA EEW (HTTP)"), (SourceProbe{.label = "CWA EEW (HTTP)",
                                                    .kind = "预警",
                                                    .ok = true,
                                                    .lastAt = clock.nowMs(),
                                                    .count = 2}));

    // M6 from a source without final reports: origin + 220 s.
    const qint64 hideAt =
        *EewLifetime::hideAt(std::nullopt, shown, std::nullopt, clock.nowMs(), clock.nowMs());
    // The origin lies 5 s back, so 220 s of lifetime leaves 215 s from now; the alert is gone at
    // that instant and shown one millisecond earlier.
    ASSERT_EQ(hideAt, origin + 220 * kSecond);
    clock.advance(hideAt - clock.nowMs() - 1);
    EXPECT_EQ(idsOf(service->activeEewNow()), QStringList{"cw1_2"});
    clock.advance(1);
    EXPECT_TRUE(service->activeEewNow().isEmpty());
}

TEST_F(EewIngestTest, ExpiredAlertUpdatesChangeNothingAndAreNotRemembered) {
    startService();
    const qint64 origin = clock.nowMs();
    feed().push(alerts(kWolfx, {eew("w1", 1, origin, kJma)}));
    const size_t before = emissions.size();
    const std::optional<SourceProbe> probeBefore = probe("Wolfx JMA EEW");
    // Expiring at the current instant is already too late, so w2 is neither filed nor noted in the
    // probe.
    feed().push(listUpdate(kWolfx, {eew("w2", 1, origin, kJma)}, clock.nowMs()));
    EXPECT_EQ(emissions.size(), before);
    EXPECT_EQ(probe("Wolfx JMA EEW"), probeBefore);
    EXPECT_EQ(activeIds(), QStringList{"w1_1"});

    // The take-over and its end re-apply the last live update: w1, not w2.
    takeOver(true, false);
    // The first sync removes w1 as the take-over starts, the second files it again from the
    // remembered update.
    service->syncDmdataArbiter();
    EXPECT_TRUE(activeIds().isEmpty());
    arbiter.takeoverEew = false;
    service->syncDmdataArbiter();
    EXPECT_EQ(activeIds(), QStringList{"w1_1"});
}

TEST_F(EewIngestTest, ATakenOverJmaSourceOnlyNotesItsProbeUntilTheTakeoverEnds) {
    takeOver(true, false);
    startService();
    feed().push(alerts(kWolfx, {eew("w1", 1, clock.nowMs(), kJma)}));
    // A held alert source still gets a probe that names the take-over, with count 0; a held JMA
    // list gets none.
    EXPECT_TRUE(emissions.empty());
    EXPECT_TRUE(activeIds().isEmpty());
    EXPECT_EQ(probe("Wolfx JMA EEW"), (SourceProbe{.label = "Wolfx JMA EEW",
                                                   .kind = "预警",
                                                   .ok = true,
                                                   .lastAt = clock.nowMs(),
                                                   .status = QStringLiteral("已由 DMDATA 接管"),
                                                   .count = 0}));
    // Other alert sources are not taken over.
    feed().push(alerts(kCwa, {eew("cw1", 1, clock.nowMs())}));
    EXPECT_EQ(activeIds(), QStringList{"cw1_1"});

    clock.advance(60 * kSecond);
    arbiter.takeoverEew = false;
    service->syncDmdataArbiter();
    EXPECT_EQ(activeIds(), (QStringList{"cw1_1", "w1_1"}));
    EXPECT_EQ(probe("Wolfx JMA EEW")->status, std::nullopt);
    EXPECT_EQ(probe("Wolfx JMA EEW")->count, 1);

    // Past its expiry the remembered update restores nothing.
    service->syncDmdataArbiter();
    takeOver(true, false);
    service->syncDmdataArbiter();
    // 60 s and 61 s make 121 s, past the 120 s of w1's update, while cw1 is within its 220 s.
    clock.advance(61 * kSecond);
    arbiter.takeoverEew = false;
    service->syncDmdataArbiter();
    EXPECT_EQ(activeIds(), QStringList{"cw1_1"});
}

TEST_F(EewIngestTest, DmdataAndFeedCopiesOfOneReportReplaceByTheirOwnRules) {
    takeOver(false, false);
    startService();
    const qint64 origin = clock.nowMs() - 10 * kSecond;
    // Same id and report number on both sides, so the tie is settled by times: DMDATA reports at
    // origin + 2 s, the feed at origin + 3 s.
    EarthquakeEvent dmdata = eew("ev", 2, origin, kJma);
    dmdata.hypoCenter = QStringLiteral("from DMDATA");
    EarthquakeEvent feedCopy = eew("ev", 2, origin, kJma);
    feedCopy.hypoCenter = QStringLiteral("from the feed");
    feedCopy.reportTime = iso_time::format(origin + 3 * kSecond);  // later than DMDATA's

    // DMDATA first: the feed's copy wins through its later report time.
    service->ingestDmdataEew(dmdata);
    feed().push(alerts(kWolfx, {feedCopy}));
    ASSERT_EQ(service->activeEewNow().size(), 1);
    EXPECT_EQ(service->activeEewNow()[0].hypoCenter, QStringLiteral("from the feed"));

    // Feed first: DMDATA replaces only with a later origin text.
    makeService();
    startService();
    feed().push(alerts(kWolfx, {feedCopy}));
    // The origin texts are equal, so DMDATA's copy does not replace the stored one.
    service->ingestDmdataEew(dmdata);
    EXPECT_EQ(service->activeEewNow()[0].hypoCenter, QStringLiteral("from the feed"));
    // One millisecond later in origin suffices, though DMDATA's report time is still the earlier
    // one.
    dmdata.originTime = iso_time::format(origin + 1);
    service->ingestDmdataEew(dmdata);
    EXPECT_EQ(service->activeEewNow()[0].hypoCenter, QStringLiteral("from DMDATA"));

    // Without DMDATA enabled and bound nothing is filed.
    arbiter.bound = false;
    // The arbiter is read at the call, without a sync; what was filed before stays.
    service->ingestDmdataEew(eew("other", 1, origin, kJma));
    EXPECT_EQ(activeIds(), QStringList{"ev_2"});
}

TEST_F(EewIngestTest, AFeedCancellationCountsFromItsOwnReportTime) {
    struct Case {
        qint64 reportedAgoMs;
        qint64 stillShownMs;
    };
    // A cancellation is shown for 10 s from its report time: reported 4 s ago it has 6 s left,
    // reported 30 s ago it has none.
    for (const Case& c : {Case{4 * kSecond, 6 * kSecond}, Case{30 * kSecond, 0}}) {
        SCOPED_TRACE(c.reportedAgoMs);
        makeService();
        startService();
        const qint64 origin = clock.nowMs() - 60 * kSecond;
        feed().push(alerts(kCwa, {eew("cw", 1, origin)}));
        EarthquakeEvent cancel = eew("cw", 2, origin);
        cancel.cancelled = true;
        // Replaces the helper's report time, which would be 2 s after the origin and so 58 s ago.
        cancel.reportTime = iso_time::format(clock.nowMs() - c.reportedAgoMs);
        feed().push(alerts(kCwa, {eew("cw", 1, origin), cancel}));
        if (c.stillShownMs == 0) {
            // An overdue cancellation still replaces report 1, which at 60 s of age would
            // otherwise be showing.
            EXPECT_TRUE(last().active.isEmpty());
            continue;
        }
        EXPECT_EQ(idsOf(last().active), QStringList{"cw_2"});
        clock.advance(c.stillShownMs - 1);
        EXPECT_EQ(activeIds(), QStringList{"cw_2"});
        clock.advance(1);
        EXPECT_TRUE(activeIds().isEmpty());
    }
}

TEST_F(EewIngestTest, ADisabledSourceTakesOnlyTheReportsNoOtherSourceDelivered) {
    startService();
    const qint64 origin = clock.nowMs();
    const EarthquakeEvent shared = eew("shared", 1, origin);
    feed().push(alerts(kCwa, {shared, eew("own", 1, origin)}));
    feed().push(alerts(kCwaSocket, {shared}));

    // own came from this source alone and goes; shared is also held by the socket source and
    // stays.
    feed().push(statusUpdate(kCwa, QStringLiteral("disabled")));
    EXPECT_EQ(activeIds(), QStringList{"shared_1"});
    EXPECT_EQ(probe("CWA EEW (HTTP)"), (SourceProbe{.label = "CWA EEW (HTTP)",
                                                    .kind = "预警",
                                                    .ok = false,
                                                    .lastAt = origin,
                                                    .status = QStringLiteral("disabled"),
                                                    .count = 0}));
    // Another status code leaves the reports to their lifetime.
    feed().push(statusUpdate(kCwaSocket, QStringLiteral("network")));
    EXPECT_EQ(activeIds(), QStringList{"shared_1"});
    feed().push(statusUpdate(kCwaSocket, QStringLiteral("disabled")));
    EXPECT_TRUE(activeIds().isEmpty());
    EXPECT_TRUE(last().active.isEmpty());
}

TEST_F(EewIngestTest, DrillsRunFromInjectionThroughCancellationToClearing) {
    startService();
    // M2 at 600 km estimates no intensity, yet a drill is always shown.
    const QString id = service->injectTestEew(QStringLiteral("训练地点"), 1, 600.0, 30.0, 104.0,
                                              2.0, {.isPlum = true});
    // The drill id is made from the clock at the first injection, and later injections reuse it
    // although the clock has moved.
    EXPECT_EQ(id, QStringLiteral("TEST_%1").arg(kStart));
    ASSERT_EQ(idsOf(last().active), QStringList{id + "_1"});
    const EarthquakeEvent drill = last().active[0];
    EXPECT_EQ(drill.maxEstimatedIntensity, 1.0);
    EXPECT_EQ(drill.source, QStringLiteral("演练"));
    // isPlum sets this condition; the second report, without it, gets M.
    EXPECT_EQ(drill.condition, QStringLiteral("仮定"));
    EXPECT_EQ(drill.hypoCenter, QStringLiteral("训练地点"));
    EXPECT_TRUE(drill.isEew);

    clock.advance(kSecond);
    EXPECT_EQ(service->injectTestEew(QStringLiteral("训练地点"), 2, 600.0, 30.0, 104.0, 2.5, {}),
              id);
    EXPECT_EQ(activeIds(), QStringList{id + "_2"});
    EXPECT_EQ(service->activeEewNow()[0].condition, QStringLiteral("M"));

    service->cancelTestEew();
    // The cancellation takes the next number, 2 + 1 = 3, and copies place and magnitude from the
    // stored report.
    ASSERT_EQ(idsOf(last().active), QStringList{id + "_3"});
    const EarthquakeEvent cancel = last().active[0];
    EXPECT_TRUE(cancel.cancelled);
    EXPECT_EQ(cancel.finalMessage, QStringLiteral("演练：解除"));
    EXPECT_EQ(cancel.magnitude, 2.5);
    EXPECT_EQ(cancel.hypoCenter, QStringLiteral("训练地点"));
    clock.advance(10 * kSecond);
    EXPECT_TRUE(activeIds().isEmpty());

    // The drill id stays current until cleared; clearing removes its reports at once.
    EXPECT_EQ(service->injectTestEew(QStringLiteral("再次"), 1, 10.0, 30.0, 104.0, 5.0, {}), id);
    service->clearTestEew();
    EXPECT_TRUE(last().active.isEmpty());
    // The clock stands 11 s past kStart by now, so an id made from it differs from the first.
    EXPECT_NE(service->injectTestEew(QStringLiteral("新"), 1, 10.0, 30.0, 104.0, 5.0, {}), id);
}

TEST_F(EewIngestTest, CancellingADrillWithoutAStoredReportUsesTheDefaultQuake) {
    startService();
    service->injectTestEew(QStringLiteral("x"), 1, 10.0, 30.0, 104.0, 5.0,
                           {.eventId = QStringLiteral("D1")});
    // Without the extra 3 s no tick might fall beyond the forgetting age, and the cancellation
    // would find the report.
    clock.advance(EewLifetime::kForgetAfterMs + 3 * kSecond);  // pruned by a 3-s emission
    EXPECT_TRUE(activeIds().isEmpty());
    service->cancelTestEew();
    ASSERT_EQ(last().active.size(), 1);
    const EarthquakeEvent cancel = last().active[0];
    // The drill id outlives its report. With nothing stored to count on from, numbering begins at
    // 1.
    EXPECT_EQ(idsOf({cancel}), QStringList{"D1_1"});
    EXPECT_EQ(cancel.hypoCenter, QStringLiteral("演练震源"));
    EXPECT_EQ(cancel.latitude, 35.6);
    EXPECT_EQ(cancel.longitude, 140.0);
    EXPECT_EQ(cancel.depthKm, 30.0);
    EXPECT_EQ(cancel.magnitude, 5.0);
    EXPECT_EQ(cancel.condition, std::nullopt);
}

TEST_F(EewIngestTest, AfterDisposeNothingReachesTheListenerOrTheStore) {
    // With this the DMDATA calls below would be accepted by a live service, so the test sees the
    // effect of dispose alone.
    takeOver(false, true);
    startService();
    feed().push(alerts(kCwa, {eew("cw1", 1, clock.nowMs())}));
    service->injectTestEew(QStringLiteral("x"), 1, 10.0, 30.0, 104.0, 5.0,
                           {.eventId = QStringLiteral("D1")});
    const QStringList before = activeIds();
    ASSERT_EQ(before.size(), 2);
    service->dispose();
    const size_t emitted = emissions.size();

    service->ingestDmdataEew(eew("dm", 1, clock.nowMs(), kJma));
    service->ingestDmdataListEvent(quake("dml", clock.nowMs()));
    EXPECT_EQ(service->injectTestEew(QStringLiteral("y"), 2, 10.0, 30.0, 104.0, 5.0, {}),
              QStringLiteral("D1"));
    service->cancelTestEew();
    service->clearTestEew();
    service->syncDmdataArbiter();
    // Three ticks would fall in these 10 s; both alerts are still within their lifetime, so the
    // store reads the same.
    clock.advance(10 * kSecond);
    EXPECT_EQ(emissions.size(), emitted);
    EXPECT_EQ(activeIds(), before);
    EXPECT_EQ(feed().disposals(), 1);
}

TEST_F(EewIngestTest, ServiceStoppedByItsOwnListenerPullsNothingMore) {
    makeService();
    // Started by hand, because this listener disposes the service from inside the callback.
    service->start([this](const QList<EarthquakeEvent>&, const QList<EarthquakeEvent>&) {
        emissions.push_back({});
        service->dispose();
    });
    feed().push(alerts(kCwa, {eew("cw1", 1, clock.nowMs())}));
    feed().push(alerts(kCwa, {eew("cw2", 1, clock.nowMs())}));
    clock.advance(6 * kSecond);
    EXPECT_EQ(emissions.size(), 1u);
    // cw1 was filed before the listener ran, so it stays; cw2 came after the stop.
    EXPECT_EQ(activeIds(), QStringList{"cw1_1"});
    service.reset();  // destroying it right after is safe too
}

}  // namespace
}  // namespace varnek::aggregation_test
