/*
 * Tests the training drills: a manual drill with numbered reports, its timed repeat, the replay of
 * a recorded report table, and tsunami drills. TrainingNotifier sends injections, cancels and
 * clears to an aggregation service, here one that records them, and publishes its own progress as
 * TrainingState. Nearly every test compares both sides. Repeats and the replay run on timers of
 * the virtual clock, so advancing it is what makes them fire. A manual trigger, a positive repeat
 * interval or a cancel ends a running replay.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>

#include "clock/iso_time.h"
#include "state/training_provider.h"
#include "support/fakes/recording_aggregation_service.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

class TrainingTest : public ::testing::Test {
protected:
    TrainingTest() {
        // The clock goes in before training() is first called, since that call makes the notifier.
        testing::useClock(scope, clock);
        training().aggregation = &aggregation;
    }

    TrainingNotifier& training() { return scope.read(trainingProvider); }
    const TrainingState& state() { return *training().state(); }
    void triggerTokyo(const QString& place = QStringLiteral("东京湾")) {
        training().trigger(place, 40.0, 35.6, 139.8, 6.1);
    }

    // The clock and the recorder are declared before the scope and so destroyed after it; the
    // notifier in the scope uses both and does not own them.
    testing::VirtualClock clock;
    testing::RecordingAggregationService aggregation;
    ProviderScope scope;
};

TEST_F(TrainingTest, TriggerStartsReportOneAndNamesAnEmptyPlace) {
    training().trigger(QString(), 30.0, 35.0, 140.0, 5.5, /*plum=*/true);
    ASSERT_EQ(aggregation.injections.size(), 1u);
    const auto& injected = aggregation.injections[0];
    EXPECT_EQ(injected.place, QStringLiteral("演练震源"));
    EXPECT_EQ(injected.reportNum, 1);
    // The first report carries no id. The service makes one, and the state takes it over for the
    // reports that follow.
    EXPECT_FALSE(injected.options.eventId.has_value());
    EXPECT_TRUE(injected.options.isPlum);
    EXPECT_TRUE(state().active);
    EXPECT_EQ(state().eventId, testing::RecordingAggregationService::kNewDrillId.toString());
    EXPECT_EQ(state().place, QStringLiteral("演练震源"));
    EXPECT_EQ(state().reportNum, 1);
    EXPECT_TRUE(state().plum);
    EXPECT_DOUBLE_EQ(state().magnitude, 5.5);
}

TEST(Training, WithoutAnAggregationOnlyTheStateChanges) {
    ProviderScope scope;
    auto& training = scope.read(trainingProvider);
    training.trigger(QStringLiteral("x"), 10, 1, 2, 3);
    // With no service to hand out an id, the notifier uses a fixed one of its own.
    EXPECT_EQ(training.state()->eventId, QStringLiteral("TEST_local"));
    training.nextReport();
    training.cancelAlert();
    // The trigger is report 1, the next report 2, and the cancel counts as report 3.
    EXPECT_EQ(training.state()->reportNum, 3);
    EXPECT_TRUE(training.state()->cancelled);
}

TEST_F(TrainingTest, NextReportAndCancelFollowTheManualDrill) {
    training().nextReport();  // idle: nothing
    EXPECT_TRUE(aggregation.calls.isEmpty());
    EXPECT_FALSE(state().active);

    triggerTokyo();
    training().nextReport();
    ASSERT_EQ(aggregation.injections.size(), 2u);
    EXPECT_EQ(aggregation.injections[1].reportNum, 2);
    // Later reports name the id from the first, so they update the same event instead of starting
    // another.
    EXPECT_EQ(aggregation.injections[1].options.eventId, state().eventId);
    EXPECT_EQ(state().reportNum, 2);

    training().cancelAlert();
    EXPECT_TRUE(state().cancelled);
    EXPECT_TRUE(state().active);
    EXPECT_EQ(state().reportNum, 3);
    // A cancelled drill is still active, so a further report is allowed. It lifts the cancel and
    // takes number 4, after the cancel's 3.
    training().nextReport();
    EXPECT_FALSE(state().cancelled);
    EXPECT_EQ(state().reportNum, 4);
    EXPECT_EQ(aggregation.calls, (QStringList{"inject", "inject", "cancel", "inject"}));
}

TEST_F(TrainingTest, CancelWhileIdleDoesNothing) {
    const auto before = training().state();
    training().cancelAlert();
    // The same object, not just equal contents: an idle cancel publishes nothing.
    EXPECT_EQ(training().state(), before);
    EXPECT_TRUE(aggregation.calls.isEmpty());
}

TEST_F(TrainingTest, RepeatRetriggersEveryIntervalEvenAfterCancel) {
    triggerTokyo();
    // The interval is limited to 600 seconds, so the repeat is due after exactly 600'000 ms and
    // not one earlier.
    training().setLoopSeconds(900);
    EXPECT_EQ(state().loopSeconds, 600);
    clock.advance(599'999);
    EXPECT_EQ(aggregation.injections.size(), 1u);
    clock.advance(1);
    ASSERT_EQ(aggregation.injections.size(), 2u);
    // A repeat triggers the drill afresh with the same place, so numbering begins at 1 again.
    EXPECT_EQ(aggregation.injections[1].reportNum, 1);
    EXPECT_EQ(aggregation.injections[1].place, QStringLiteral("东京湾"));

    // A cancelled drill starts again on the next repeat.
    training().cancelAlert();
    clock.advance(600'000);
    EXPECT_EQ(aggregation.injections.size(), 3u);
    EXPECT_FALSE(state().cancelled);
    EXPECT_EQ(state().reportNum, 1);

    // A negative interval becomes 0, which turns the repeat off. The half hour below would
    // otherwise hold three more repeats.
    training().setLoopSeconds(-5);
    EXPECT_EQ(state().loopSeconds, 0);
    clock.advance(1'800'000);
    EXPECT_EQ(aggregation.injections.size(), 3u);
}

TEST_F(TrainingTest, RepeatWaitsForAnActiveDrill) {
    // The interval may be set before there is a drill; its ticks then pass without an injection.
    training().setLoopSeconds(1);
    clock.advance(5'000);
    EXPECT_TRUE(aggregation.injections.empty());
    triggerTokyo();
    clock.advance(3'000);
    // One from the trigger and three from the one-second repeat.
    EXPECT_EQ(aggregation.injections.size(), 4u);
}

TEST_F(TrainingTest, StopReturnsToIdleAndClearsEverything) {
    triggerTokyo();
    training().setLoopSeconds(10);
    training().setTsunamiDrill(true, {QStringLiteral("浙江")});
    training().cancelAlert();
    EXPECT_TRUE(state().tsunamiDrill());  // cancelling keeps the tsunami drill

    training().stop();
    EXPECT_FALSE(state().active);
    EXPECT_FALSE(state().tsunamiDrill());
    EXPECT_EQ(state().loopSeconds, 0);
    EXPECT_EQ(state().eventId, QString());
    EXPECT_EQ(aggregation.calls.last(), QStringLiteral("clear"));
    // Six intervals of ten seconds pass without a repeat. The one injection is the trigger's; the
    // cancel is recorded as a different call.
    clock.advance(60'000);
    EXPECT_EQ(aggregation.injections.size(), 1u);
}

TEST_F(TrainingTest, ReplayRunsTheFifteenReportsInRealTime) {
    // A repeat is set first to show that starting the replay switches it off.
    training().setLoopSeconds(30);
    const qint64 startMs = clock.nowMs();
    training().startTohoku311();
    EXPECT_EQ(aggregation.calls.first(), QStringLiteral("clear"));
    EXPECT_EQ(state().loopSeconds, 0);
    EXPECT_TRUE(state().scenarioActive());
    EXPECT_EQ(state().scenarioName, QStringLiteral("311 东北地方太平洋冲地震"));
    EXPECT_EQ(state().scenarioTotal, 15);
    EXPECT_EQ(state().eventId, QStringLiteral("TEST_311"));
    ASSERT_EQ(aggregation.injections.size(), 1u);

    // During the replay the manual operations and a zero interval leave it running.
    training().nextReport();
    training().setLoopSeconds(0);
    EXPECT_EQ(aggregation.injections.size(), 1u);

    clock.advance(1'099);  // report 2 is due 6.5 s after the origin, 1.1 s from now
    EXPECT_EQ(aggregation.injections.size(), 1u);
    clock.advance(1);
    EXPECT_EQ(aggregation.injections.size(), 2u);
    // Brings the time since the start to 111.4 s. With the 5.4 s the replay starts at, that is
    // 116.8 s, when the last report is due.
    clock.advance(111'400 - 1'100);
    ASSERT_EQ(aggregation.injections.size(), 15u);

    // The origin lies 5.4 s before the start, which is why the first report goes out at once.
    const qint64 originMs = startMs - 5'400;
    for (std::size_t i = 0; i < aggregation.injections.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& injected = aggregation.injections[i];
        const TrainingReport& table = training::kTohoku311Reports[i];
        EXPECT_EQ(injected.reportNum, static_cast<qint64>(i + 1));
        EXPECT_EQ(injected.place, QStringLiteral("311专项：三陆冲"));
        EXPECT_EQ(injected.options.eventId, QStringLiteral("TEST_311"));
        EXPECT_DOUBLE_EQ(injected.magnitude, table.magnitude);
        EXPECT_DOUBLE_EQ(injected.latitude, table.latitude);
        EXPECT_EQ(injected.options.originTime->toMSecsSinceEpoch(), originMs);
        // Report times follow the table's offsets from the origin, rounded to whole milliseconds,
        // and not the moment of the tick that sent them.
        EXPECT_EQ(injected.options.reportTime->toMSecsSinceEpoch(),
                  originMs + std::llround(table.offsetS * 1000));
    }
    EXPECT_EQ(state().reportNum, 15);
    EXPECT_DOUBLE_EQ(state().scenarioElapsedS, 116.8);
    EXPECT_DOUBLE_EQ(state().magnitude, 8.1);

    // The ticker has stopped; the replay holds until something ends it.
    clock.advance(60'000);
    EXPECT_EQ(aggregation.injections.size(), 15u);
    EXPECT_TRUE(state().scenarioActive());
    training().cancelAlert();
    EXPECT_FALSE(state().scenarioActive());
}

TEST_F(TrainingTest, AStalledTickerInjectsEveryOverdueReportInOrder) {
    training().startTohoku311();
    clock.advance(500);  // 5.9 s: nothing new
    EXPECT_EQ(aggregation.injections.size(), 1u);
    // Moves the time without running timers, as if the loop were blocked: 5.9 s becomes 7.9 s and
    // no report goes out yet.
    clock.setWallMs(clock.nowMs() + 2'000);  // the event loop stalls for two seconds
    clock.advance(100);                      // 8.0 s at the next tick
    // Reports 2 and 3 are due at 6.5 s and 7.5 s. One tick sends both in order, skipping none.
    ASSERT_EQ(aggregation.injections.size(), 3u);
    EXPECT_EQ(aggregation.injections[1].reportNum, 2);
    EXPECT_EQ(aggregation.injections[2].reportNum, 3);
    EXPECT_EQ(state().reportNum, 3);
    // The elapsed time is the offset of the last report sent, not the 8.0 s of the tick.
    EXPECT_DOUBLE_EQ(state().scenarioElapsedS, 7.5);
}

TEST_F(TrainingTest, TriggerOrPositiveIntervalEndsTheReplay) {
    training().startTohoku311();
    training().setLoopSeconds(5);
    EXPECT_FALSE(state().scenarioActive());
    EXPECT_EQ(state().scenarioTotal, 0);
    // Report 2 would have come after 1.1 s. The time also stays under the new interval of 5 s, so
    // a repeat cannot hide the difference.
    clock.advance(4'000);
    EXPECT_EQ(aggregation.injections.size(), 1u);  // the replay ticker is gone

    training().startTohoku311();
    triggerTokyo();
    EXPECT_FALSE(state().scenarioActive());
    EXPECT_EQ(state().reportNum, 1);
    clock.advance(10'000);
    // Two replay starts and one trigger. The second start cleared the 5 s interval, so ten seconds
    // bring no repeat.
    EXPECT_EQ(aggregation.injections.size(), 3u);
}

TEST_F(TrainingTest, TsunamiDrills) {
    // Fixes the wall time so the issue time can be compared as text; this instant is 2023-11-14
    // 22:13:20 UTC.
    clock.setWallMs(1'700'000'000'000);
    training().setTsunamiDrill(true, {QStringLiteral("浙江"), QStringLiteral("福建")});
    ASSERT_EQ(state().tsunamiAlerts.size(), 1);
    const TsunamiAlert drill = state().tsunamiAlerts[0];
    EXPECT_EQ(drill.eventId, QStringLiteral("TEST_TSUNAMI"));
    EXPECT_EQ(drill.headline, QStringLiteral("演练：橙色海啸警报"));
    EXPECT_EQ(drill.regions, (QStringList{"浙江", "福建"}));
    EXPECT_EQ(drill.issueTime, QStringLiteral("2023-11-14T22:13:20.000Z"));
    EXPECT_EQ(drill.source, QStringLiteral("演练"));
    EXPECT_EQ(drill.level, QStringLiteral("橙色"));
    EXPECT_TRUE(drill.drill);
    // A tsunami drill is separate from the earthquake drill and does not make it active.
    EXPECT_FALSE(state().active);

    TsunamiAlert sample;
    sample.eventId = QStringLiteral("20110311144600");
    sample.headline = QStringLiteral("大津波警報を発表しました");
    sample.level = QStringLiteral("大津波警報");
    sample.cancelled = true;
    sample.serial = 3;
    sample.regions = {QStringLiteral("宮城県")};
    sample.reportedAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    training().setJmaXmlTsunamiDrill(sample);
    // The new drill replaces the first one, so there is still a single alert.
    ASSERT_EQ(state().tsunamiAlerts.size(), 1);
    const TsunamiAlert copy = state().tsunamiAlerts[0];
    // The copy gets its own id, source and headline prefix, while level, serial and regions come
    // from the sample.
    EXPECT_EQ(copy.eventId, QStringLiteral("TEST_JMAXML_TSUNAMI"));
    EXPECT_EQ(copy.headline, QStringLiteral("演练：大津波警報を発表しました"));
    EXPECT_EQ(copy.source, QStringLiteral("JMA XML"));
    EXPECT_EQ(copy.level, QStringLiteral("大津波警報"));
    EXPECT_EQ(copy.serial, 3);
    EXPECT_EQ(copy.regions, sample.regions);
    // The sample was cancelled and had a report time. The drill copy drops both, so an old or
    // withdrawn bulletin can still be shown as a current alert.
    EXPECT_FALSE(copy.cancelled);
    EXPECT_TRUE(copy.drill);
    EXPECT_FALSE(copy.reportedAt.has_value());

    training().setTsunamiDrill(false, {});
    EXPECT_FALSE(state().tsunamiDrill());
}

}  // namespace
}  // namespace varnek
