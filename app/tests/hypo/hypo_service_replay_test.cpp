/*
 * Replays synthetic station scenarios through the hypocentre service and checks which estimates,
 * siblings and shaking boxes come out. A scenario expands into timed frames; the replay helper
 * feeds them to the service under a hand-set clock and gathers the published values and box counts
 * into one run record for the assertions. Within a test the clock and service are shared, so a
 * second replay continues from the state the first one left. The last test compares a
 * worker-backed service with such a direct run.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include <algorithm>
#include <optional>

#include "hypo_replay.h"
#include "hypo_service_test_access.h"
#include "services/hypo/hypo_service.h"
#include "station_scenario.h"
#include "support/eventually.h"
#include "support/samples/shipped_travel_table.h"

namespace varnek::hypo_service_replay_test {
namespace {

using hypo_replay::ReplayRun;
using hypo_replay::StationScenario;

StationScenario scenarioFile(const char* name) {
    QFile file(QStringLiteral(VARNEK_HYPO_SCENARIOS_DIR "/%1.json").arg(QLatin1String(name)));
    // A non-fatal check, because the fatal ASSERT form can't be used in a function that returns a
    // value. If the file won't open, parsing still goes ahead on empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return StationScenario::fromJson(file.readAll());
}

class HypoServiceReplayTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no replay runs without the
    // travel-time table.
    void SetUp() override { ASSERT_TRUE(testing::installShippedJmaTable()); }

    ReplayRun run(const StationScenario& scenario) {
        const std::vector<hypo_replay::StationFrame> frames = scenario.frames();
        clock.setWallMs(frames.front().wallMs);
        return hypo_replay::replay(service, clock, frames);
    }

    // Collects the distinct ids that held the main place. Cleared values are skipped and siblings
    // are not looked at, so ten reports of one event give a set of size 1.
    QSet<QString> mainIds(const ReplayRun& replayRun) const {
        QSet<QString> ids;
        for (const hypo_replay::ReplayValue& value : replayRun.values) {
            if (value.estimate) {
                ids.insert(value.estimate->id);
            }
        }
        return ids;
    }

    // Must stay declared before the service, which takes it at construction; members are destroyed
    // in reverse order, so the clock also outlives it.
    hypo_replay::ReplayClock clock;
    HypoService service{clock};
};

TEST_F(HypoServiceReplayTest, OneQuakeIsReportedRisingThenClearedOnce) {
    const StationScenario scenario = scenarioFile("single_quake");
    const ReplayRun replayRun = run(scenario);

    ASSERT_EQ(mainIds(replayRun).size(), 1);
    const QString id = *mainIds(replayRun).begin();
    // The trailing number is the event sequence, which starts at 0 in a fresh service; the reset
    // test expects 1 for its second event.
    EXPECT_TRUE(id.startsWith(QStringLiteral("hyp:live:")) && id.endsWith(QStringLiteral(":0")))
        << id.toStdString();
    qint64 report = 0;
    const HypoEstimate* last = nullptr;
    int nulls = 0;
    for (const hypo_replay::ReplayValue& value : replayRun.values) {
        if (!value.estimate) {
            ++nulls;
            // With a last estimate at 60'000 ms, a clear at 80'000 fails and one at 80'001 passes.
            EXPECT_GT(value.wallMs - last->estimatedAt.toMSecsSinceEpoch(), 20'000)
                << "cleared only after the delay";
            continue;
        }
        EXPECT_EQ(nulls, 0) << "no estimate after the clear";
        // Report numbers may repeat but not fall: 1, 1, 2 passes and 2, 1 fails. The floor of 1
        // covers the first value, when nothing has been seen yet.
        EXPECT_GE(value.estimate->reportNum, std::max<qint64>(report, 1));
        EXPECT_TRUE(value.estimate->siblings.isEmpty());
        report = value.estimate->reportNum;
        last = &*value.estimate;
    }
    EXPECT_EQ(replayRun.values.front().estimate->reportNum, 1);
    EXPECT_EQ(nulls, 1);
    EXPECT_TRUE(!replayRun.values.back().estimate) << "the run ends cleared";

    const hypo_replay::ReplaySummary summary = hypo_replay::summarize(replayRun, scenario);
    EXPECT_LT(summary.errorKm, 15.0);
    EXPECT_LT(summary.depthErrorKm, 20.0);
    EXPECT_LT(summary.magnitudeError, 0.5);
    ASSERT_TRUE(replayRun.firstBoxMs.has_value()) << "no shaking box";
    EXPECT_LE(*replayRun.firstBoxMs, replayRun.values.front().wallMs)
        << "the shaking box precedes or accompanies the first estimate";
}

TEST_F(HypoServiceReplayTest, StationsJumpingTogetherAreNeverPublished) {
    QStringList statuses;
    int boxFrames = 0;
    for (const hypo_replay::StationFrame& frame : scenarioFile("common_mode").frames()) {
        // One frame per call, so the pool's status can be read between frames; detection state
        // builds up in the service across the calls.
        const ReplayRun second = hypo_replay::replay(service, clock, {frame});
        EXPECT_TRUE(second.values.empty());
        boxFrames += second.boxFrames;
        const QString status = HypoServiceTestAccess::core(service).pool->status;
        // Keeps changes only: A, A, empty, B, A is stored as A, B, A.
        if (!status.isEmpty() && (statuses.isEmpty() || statuses.back() != status)) {
            statuses.append(status);
        }
    }

    EXPECT_EQ(boxFrames, 0);
    // Silence alone would also pass if nothing had been detected. One of these statuses,
    // common-mode interference or near-simultaneous detections, shows the jump was noticed and
    // rejected. Matching stops at the bracket, so the details after it are free to vary.
    EXPECT_TRUE(std::ranges::any_of(statuses, [](const QString& status) {
        return status.startsWith(QStringLiteral("共模干扰（")) ||
               status.startsWith(QStringLiteral("检知几乎同时（"));
    })) << statuses.join(QLatin1Char('\n')).toStdString();
}

TEST_F(HypoServiceReplayTest, TwoQuakesFarApartArePublishedAsMainAndSibling) {
    const ReplayRun replayRun = run(scenarioFile("two_quakes"));

    // Siblings are not counted here, so each of the two events must have been the main one at some
    // point in the run.
    EXPECT_EQ(mainIds(replayRun).size(), 2);
    const auto withSibling =
        std::ranges::find_if(replayRun.values, [](const hypo_replay::ReplayValue& value) {
            return value.estimate && value.estimate->siblings.size() == 1;
        });
    ASSERT_NE(withSibling, replayRun.values.end());
    EXPECT_NE(withSibling->estimate->id, withSibling->estimate->siblings.front().id);
    // At the first value with one sibling, the main event has at least as many picks; a tie is
    // accepted.
    EXPECT_GE(withSibling->estimate->pickCount, withSibling->estimate->siblings.front().pickCount);
}

TEST_F(HypoServiceReplayTest, AGreatQuakeUnderManyStationsStaysOneEvent) {
    StationScenario scenario = scenarioFile("single_quake");
    scenario.networks.front().count = 600;
    scenario.quakes.front().magnitude = 7.0;
    scenario.durationS = 75.0;
    const ReplayRun replayRun = run(scenario);

    ASSERT_FALSE(replayRun.values.empty());
    EXPECT_EQ(mainIds(replayRun).size(), 1);
    for (const hypo_replay::ReplayValue& value : replayRun.values) {
        // An empty value would be a clear, so the event must still be held when the 75 seconds
        // end.
        ASSERT_TRUE(value.estimate);
        EXPECT_TRUE(value.estimate->siblings.isEmpty());
    }
}

TEST_F(HypoServiceReplayTest, ResetClearsAndTheSequenceGoesOnWhileDisposeSilences) {
    StationScenario scenario = scenarioFile("single_quake");
    scenario.durationS = 45.0;
    const std::vector<hypo_replay::StationFrame> frames = scenario.frames();
    const ReplayRun first = hypo_replay::replay(service, clock, frames);
    ASSERT_FALSE(first.values.empty());

    std::vector<std::optional<HypoEstimate>> emitted;
    // Connected after the first replay, so the list holds only what the reset and later steps
    // emit.
    QObject::connect(
        &service, &HypoService::estimates,
        [&emitted](const std::optional<HypoEstimate>& value) { emitted.push_back(value); });
    service.reset();
    // Delivers calls queued to the service without running an event loop, so a deferred clear is
    // counted too.
    QCoreApplication::sendPostedEvents(&service, QEvent::MetaCall);
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_FALSE(emitted.front());
    EXPECT_TRUE(service.shakeTriggers().isEmpty());

    // The same quake again, an hour later: a new event with the next sequence number.
    StationScenario later = scenario;
    later.startMs += 3'600'000;
    const ReplayRun second = hypo_replay::replay(service, clock, later.frames());
    ASSERT_FALSE(second.values.empty());
    EXPECT_TRUE(second.values.back().estimate->id.endsWith(QStringLiteral(":1")));

    service.dispose();
    // Drops what the second replay emitted, so the final check covers only what follows disposal.
    emitted.clear();
    service.reset();
    // Shifted by another hour, so time keeps moving forward for the service.
    later.startMs += 3'600'000;
    hypo_replay::replay(service, clock, later.frames());
    QCoreApplication::sendPostedEvents(&service, QEvent::MetaCall);
    EXPECT_TRUE(emitted.empty());
}

TEST_F(HypoServiceReplayTest, OnItsWorkerTheServiceHandsBackWhatItWouldPublishInOrder) {
    const StationScenario scenario = scenarioFile("single_quake");
    const std::vector<hypo_replay::StationFrame> frames = scenario.frames();
    const ReplayRun direct = run(scenario);

    hypo_replay::ReplayClock workerClock;
    HypoService worker(workerClock, {.worker = true});
    std::vector<std::optional<HypoEstimate>> values;
    int boxes = 0;
    int nonEmptyBoxes = 0;
    QObject::connect(
        &worker, &HypoService::estimates,
        [&values](const std::optional<HypoEstimate>& value) { values.push_back(value); });
    QObject::connect(&worker, &HypoService::shakeTriggersChanged,
                     [&](const QList<HypoTrigger>& box) {
                         ++boxes;
                         nonEmptyBoxes += box.isEmpty() ? 0 : 1;
                     });
    for (const hypo_replay::StationFrame& frame : frames) {
        // The clock moves on without waiting for the worker, so a cycle may run when it already
        // shows a later frame. The estimate times compared below therefore match only if each
        // cycle keeps its own frame's time.
        workerClock.setWallMs(frame.wallMs);
        worker.ingest(frame.stations);
    }
    EXPECT_TRUE(worker.shakeTriggers().isEmpty()) << "nothing comes back inside ingest";
    // A ceiling far above the few seconds the cycles take on a loaded machine.
    ASSERT_TRUE(testing::eventually([&] { return boxes == int(frames.size()); }, 300'000))
        << "cycles handed back: " << boxes;

    EXPECT_EQ(nonEmptyBoxes, direct.boxFrames);
    // Fatal, since the loop indexes both lists with the same position.
    ASSERT_EQ(values.size(), direct.values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(bool(values[i]), bool(direct.values[i].estimate)) << i;
        if (values[i]) {
            EXPECT_EQ(values[i]->id, direct.values[i].estimate->id) << i;
            EXPECT_EQ(values[i]->reportNum, direct.values[i].estimate->reportNum) << i;
            EXPECT_EQ(values[i]->estimatedAt, direct.values[i].estimate->estimatedAt) << i;
        }
    }
    EXPECT_GT(worker.trackedStationCount(), 0);

    // Disposed with cycles still queued: nothing more arrives.
    for (const hypo_replay::StationFrame& frame : frames) {
        worker.ingest(frame.stations);
    }
    worker.dispose();
    // Taken after disposal and before events are processed, so any result still delivered from the
    // queue would raise the count.
    const int boxesAtDispose = boxes;
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes, boxesAtDispose);
}

}  // namespace
}  // namespace varnek::hypo_service_replay_test
