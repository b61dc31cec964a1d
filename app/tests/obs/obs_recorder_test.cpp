/*
 * Drives an ObsRecorder against a fake OBS server on a real local socket, while the recorder's
 * timers run on a virtual clock. Tests first connect through connectWith, then raise a warning
 * with startWarning, end it with onEewActive(false) and move time with advance. Socket traffic
 * still takes real time, so its effects are awaited with eventually before they are checked. The
 * requests the server received and the statuses the recorder reported are the two records the
 * tests compare with what they expect.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>

#include "config/settings.h"
#include "obs/fake_obs_server.h"
#include "services/obs/obs_recorder.h"
#include "support/eventually.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using testing::FakeObsServer;
using testing::VirtualClock;

// These have to equal the paths the fake server reports by default, since the tests compare them
// with the recorder's detail and lastOutput. A test that needs another replay file sets
// replaySavedPath on the server.
const QString kReplay = QStringLiteral("/rec/Replay 2026-01-01.mkv");
const QString kRecording = QStringLiteral("/rec/2026-01-01 00-00-00.mkv");

// Runs the Qt event loop between checks of the condition, which is what lets the socket signals
// arrive. It gives false when the time is up, so a caller has to assert on the result.
bool eventually(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, testing::kEventuallyMs);
}

class ObsRecorderTest : public ::testing::Test {
protected:
    // Connected before a test calls configure, so the first entry in statuses is the first status
    // the recorder reports.
    void SetUp() override {
        QObject::connect(&recorder, &ObsRecorder::statusChanged,
                         [this](const ObsStatus& status) { statuses.push_back(status); });
    }

    // Host and password keep the defaults of ObsConfig; the port leads to the fixture's own
    // server. A test using another server has to replace the port.
    ObsConfig config(int tailSeconds = 20, bool merge = true) const {
        ObsConfig c;
        c.enabled = true;
        c.port = server.port();
        c.tailSeconds = tailSeconds;
        c.merge = merge;
        return c;
    }

    // Returns void because the ASSERT macros leave the function with a plain return.
    void connectWith(const ObsConfig& c) {
        recorder.configure(c);
        ASSERT_TRUE(eventually([&] { return recorder.status().phase == ObsPhase::ready; }));
    }

    // A warning becomes active and the recording (with its replay save) is under way.
    void startWarning() {
        // Read before the warning is raised: the recorder's own StartRecord can set
        // server.recording too, and the replay checks below would then be skipped.
        const bool obsWasRecording = server.recording;
        recorder.onEewActive(true);
        ASSERT_TRUE(eventually([&] { return recorder.status().phase == ObsPhase::recording; }));
        // A replay save is expected only when the buffer runs and the recorder started the
        // recording itself. The count of exactly 1 means this helper suits the first warning of a
        // test.
        if (server.replayActive && !obsWasRecording) {
            ASSERT_TRUE(eventually([&] { return count(QStringLiteral("SaveReplayBuffer")) == 1; }));
            // The save waits for its event on a deadline timer beside the recorder's retry
            // timer: the event has come once the retry timer is the only one left.
            ASSERT_TRUE(eventually([&] { return clock.msToArmedTimers().size() == 1; }));
        }
    }

    qsizetype count(const QString& type) const { return server.requestTypes().count(type); }

    // Advances virtual time; what that sets off on the socket is waited for by the checks
    // that follow, and a stop that begins shows at once as the finishing phase.
    void advance(qint64 ms) { clock.advance(ms); }

    // Order matters here: the recorder is built from the clock, and members are destroyed in
    // reverse, so the recorder goes before the server and the clock it works with.
    VirtualClock clock;
    FakeObsServer server;
    ObsRecorder recorder{clock};
    // Holds the reported statuses in order, so a phase too short to be caught by waiting can still
    // be found afterwards.
    std::vector<ObsStatus> statuses;
};

TEST(ObsConfigFromSettings, TrimsTheHostOnlyAndComparesTheConnection) {
    struct Case {
        QString host;
        QString used;
    };
    const Case cases[] = {{QStringLiteral(" obs.local "), QStringLiteral("obs.local")},
                          {QStringLiteral("   "), QStringLiteral("127.0.0.1")},
                          {QString(), QStringLiteral("127.0.0.1")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        Settings settings;
        settings.obsHost = c.host;
        settings.obsFfmpegPath = QStringLiteral(" /opt/ffmpeg ");
        settings.obsTailSeconds = 45;
        const ObsConfig config = ObsConfig::fromSettings(settings);
        EXPECT_EQ(config.host, c.used);
        EXPECT_EQ(config.ffmpegPath, QStringLiteral(" /opt/ffmpeg ")) << "untrimmed";
        EXPECT_EQ(config.tailSeconds, 45);
        EXPECT_FALSE(config.enabled);
    }
    ObsConfig a;
    ObsConfig b = a;
    b.tailSeconds = 0;
    b.merge = false;
    EXPECT_TRUE(a.sameConnection(b));
    b.password = QStringLiteral("x");
    EXPECT_FALSE(a.sameConnection(b));
}

// After dispose the recorder ignores the end of the warning and a new configuration. The 60 s of
// virtual time are well past the 20 s tail, so a stop that was still planned would show up as a
// StopRecord.
TEST_F(ObsRecorderTest, DisposeLeavesTheRecordingRunningAndFreezesTheStatus) {
    connectWith(config());
    startWarning();
    recorder.dispose();
    const ObsStatus frozen = recorder.status();
    const std::size_t reported = statuses.size();
    recorder.onEewActive(false);
    recorder.configure(config(0));
    advance(60'000);
    EXPECT_EQ(count(QStringLiteral("StopRecord")), 0);
    EXPECT_EQ(recorder.status(), frozen);
    EXPECT_EQ(statuses.size(), reported);
    EXPECT_TRUE(eventually([&] { return server.openConnections() == 0; }));
    EXPECT_TRUE(server.recording);
}

// With the buffer off at first, connecting has to start it before asking for its length. The exact
// request list also proves that nothing else is sent on connecting.
TEST_F(ObsRecorderTest, ConnectingPreparesTheReplayBufferAndReadsItsLength) {
    server.replayActive = false;
    server.outputMode = QStringLiteral("advanced");
    server.replayLength = nullptr;  // unset: OBS answers the default
    EXPECT_EQ(recorder.status(), ObsStatus{});
    connectWith(config());

    EXPECT_EQ(statuses.front().phase, ObsPhase::connecting);
    EXPECT_EQ(server.requestTypes(),
              (QStringList{
                  QStringLiteral("GetReplayBufferStatus"), QStringLiteral("StartReplayBuffer"),
                  QStringLiteral("GetProfileParameter"), QStringLiteral("GetProfileParameter")}));
    // Indexes count from 0, so this is the fourth request. Its category follows from the output
    // mode set above: "advanced" leads to AdvOut.
    EXPECT_EQ(server.requests[3].data["parameterCategory"], "AdvOut");
    EXPECT_EQ(server.requests[3].data["parameterName"], "RecRBTime");
    EXPECT_EQ(recorder.status().replaySeconds, 20);
    EXPECT_EQ(recorder.status().note, ObsNote::none);
}

// With a tail of 0 s the stop needs no advance of the clock. As there is no replay clip, merge has
// nothing to join, so the outcome is saved with the recording alone and no SaveReplayBuffer is
// sent.
TEST_F(ObsRecorderTest, TailZeroStopsAtOnceAndMergeWithoutReplayFileIsSaved) {
    server.replayActive = false;
    server.replayStartable = false;
    connectWith(config(0, true));
    EXPECT_EQ(recorder.status().note, ObsNote::noReplayBuffer);

    startWarning();
    EXPECT_EQ(recorder.status().note, ObsNote::noReplayBuffer);
    recorder.onEewActive(false);
    ASSERT_TRUE(eventually([&] { return recorder.status().note == ObsNote::saved; }));
    EXPECT_EQ(recorder.status().phase, ObsPhase::ready);
    EXPECT_EQ(recorder.status().detail, kRecording);
    EXPECT_EQ(recorder.status().lastOutput, kRecording);
    EXPECT_EQ(count(QStringLiteral("StartRecord")), 1);
    EXPECT_EQ(count(QStringLiteral("StopRecord")), 1);
    EXPECT_EQ(count(QStringLiteral("SaveReplayBuffer")), 0);
}

// The tail counts from the first report without a warning. Six further reports 3 s apart reach 18
// s, and 2 s more complete the 20 s. If a report restarted the tail, the stop would not come
// before 38 s.
TEST_F(ObsRecorderTest, RepeatedNoWarningReportsDoNotPushTheEndAway) {
    connectWith(config(20, false));
    startWarning();
    recorder.onEewActive(false);
    for (int report = 0; report < 6; ++report) {
        advance(3'000);
        recorder.onEewActive(false);
    }
    EXPECT_EQ(count(QStringLiteral("StopRecord")), 0) << "18 s after the first report";
    advance(2'000);
    ASSERT_TRUE(eventually([&] { return recorder.status().note == ObsNote::savedParts; }));
    // With merge off both files are named, the replay first, while lastOutput holds the recording
    // only.
    EXPECT_EQ(recorder.status().detail, kReplay + QStringLiteral(" | ") + kRecording);
    EXPECT_EQ(recorder.status().lastOutput, kRecording);
    EXPECT_EQ(recorder.status().phase, ObsPhase::ready);
}

// The warning returns 10 s into the 20 s tail and must cancel the planned stop. The next 30 s run
// past the old end, and the following tail is again a full 20 s: 19.9 s still recording, then the
// last 0.1 s. One StartRecord and one SaveReplayBuffer cover both warnings.
TEST_F(ObsRecorderTest, WarningDuringTheTailKeepsOneRecording) {
    connectWith(config(20, false));
    startWarning();
    recorder.onEewActive(false);
    advance(10'000);
    recorder.onEewActive(true);
    advance(30'000);
    EXPECT_EQ(recorder.status().phase, ObsPhase::recording);
    recorder.onEewActive(false);
    advance(19'900);
    EXPECT_EQ(recorder.status().phase, ObsPhase::recording) << "a new full tail";
    advance(100);
    ASSERT_TRUE(eventually([&] { return recorder.status().note == ObsNote::savedParts; }));
    EXPECT_EQ(count(QStringLiteral("StartRecord")), 1);
    EXPECT_EQ(count(QStringLiteral("SaveReplayBuffer")), 1);
}

TEST_F(ObsRecorderTest, RecordingFoundInObsIsNeitherStartedNorStopped) {
    // Set before connecting, so OBS is already recording when the warning comes. The recorder
    // still passes through the recording phase and its tail, but sends no start, stop or replay
    // save.
    server.recording = true;
    connectWith(config());
    startWarning();
    EXPECT_EQ(recorder.status().note, ObsNote::alreadyRecording);
    recorder.onEewActive(false);
    advance(20'000);
    ASSERT_TRUE(eventually([&] { return recorder.status().phase == ObsPhase::ready; }));
    EXPECT_EQ(recorder.status().note, ObsNote::alreadyRecording);
    EXPECT_EQ(count(QStringLiteral("StartRecord")), 0);
    EXPECT_EQ(count(QStringLiteral("StopRecord")), 0);
    EXPECT_EQ(count(QStringLiteral("SaveReplayBuffer")), 0);
}

TEST_F(ObsRecorderTest, MergeFailureKeepsBothFilesNamedInTheStatus) {
    // The recording is an .mkv, so an .mp4 replay makes the merge fail on the differing formats.
    // The detail then carries the reason followed by both paths, separated by " | ".
    server.replaySavedPath = QStringLiteral("/rec/replay.mp4");
    connectWith(config(0, true));
    startWarning();
    recorder.onEewActive(false);
    ASSERT_TRUE(eventually([&] { return recorder.status().note == ObsNote::mergeFailed; }));
    EXPECT_EQ(recorder.status().detail,
              QStringLiteral("format-mismatch: .mp4 / .mkv | /rec/replay.mp4 | ") + kRecording);
    EXPECT_EQ(recorder.status().lastOutput, kRecording);
    EXPECT_EQ(recorder.status().phase, ObsPhase::ready);
    // The merging phase may be over before a wait could see it, so it is looked up among the
    // recorded statuses.
    const auto merging = std::find_if(statuses.begin(), statuses.end(), [](const ObsStatus& s) {
        return s.phase == ObsPhase::merging;
    });
    EXPECT_NE(merging, statuses.end());
}

TEST_F(ObsRecorderTest, OnlyConnectionChangesReconnect) {
    connectWith(config());
    // Tail, merge and ffmpeg path all differ from the running configuration, yet none of them
    // belongs to the connection.
    ObsConfig changed = config(60, false);
    changed.ffmpegPath = QStringLiteral("/opt/ffmpeg");
    const size_t reported = statuses.size();
    recorder.configure(changed);
    // A reconnect would drop the client and report "connecting" before configure returns.
    EXPECT_EQ(statuses.size(), reported);
    EXPECT_EQ(recorder.status().phase, ObsPhase::ready);
    EXPECT_EQ(server.connectionCount(), 1);

    // A different port does belong to the connection: the recorder must reach the new server and
    // also let go of the old one.
    FakeObsServer other;
    changed.port = other.port();
    recorder.configure(changed);
    ASSERT_TRUE(eventually([&] { return other.connectionCount() == 1; }));
    ASSERT_TRUE(eventually([&] { return recorder.status().phase == ObsPhase::ready; }));
    EXPECT_TRUE(eventually([&] { return server.openConnections() == 0; }));
}

TEST_F(ObsRecorderTest, DisablingDuringARecordingReportsItFirst) {
    connectWith(config(20, false));
    startWarning();
    ObsConfig off = config(20, false);
    off.enabled = false;
    // Leaves only what is reported from the switch-off onwards for the phase comparison below.
    statuses.clear();
    // No time is advanced here, so the recording must be finished without waiting for a tail.
    recorder.configure(off);
    ASSERT_TRUE(eventually([&] { return recorder.status().phase == ObsPhase::disabled; }));

    std::vector<ObsPhase> phases;
    for (const ObsStatus& s : statuses) {
        // Neighbouring statuses with the same phase count once; otherwise a change of only the
        // note or detail would upset the comparison.
        if (phases.empty() || phases.back() != s.phase) {
            phases.push_back(s.phase);
        }
    }
    EXPECT_EQ(phases,
              (std::vector<ObsPhase>{ObsPhase::finishing, ObsPhase::ready, ObsPhase::disabled}));
    // The final disabled status has no note, so the savedParts report can be found only in the
    // list.
    const auto reported = std::find_if(statuses.begin(), statuses.end(), [](const ObsStatus& s) {
        return s.note == ObsNote::savedParts;
    });
    EXPECT_NE(reported, statuses.end());
    EXPECT_EQ(recorder.status().note, ObsNote::none);
    EXPECT_EQ(recorder.status().detail, QString());
    EXPECT_EQ(recorder.status().lastOutput, kRecording) << "the last file stays";
    EXPECT_EQ(count(QStringLiteral("StopRecord")), 1);
    EXPECT_TRUE(eventually([&] { return server.openConnections() == 0; }));
}

TEST_F(ObsRecorderTest, ConnectionDropDuringARecordingStopsThroughTheNewConnection) {
    connectWith(config(20, false));
    startWarning();
    // The recording goes on in OBS without the connection, so the phase must stay at recording and
    // only the note tells of the loss.
    server.abortAll();
    ASSERT_TRUE(eventually([&] { return recorder.status().note == ObsNote::connectionLost; }));
    EXPECT_EQ(recorder.status().phase, ObsPhase::recording);

    // The retry delay is 5 s; the second connection must then clear the note without a second
    // StartRecord.
    advance(5'000);
    ASSERT_TRUE(eventually([&] { return server.connectionCount() == 2; }));
    ASSERT_TRUE(eventually([&] { return recorder.status().note == ObsNote::none; }));
    EXPECT_EQ(recorder.status().phase, ObsPhase::recording);

    recorder.onEewActive(false);
    advance(20'000);
    ASSERT_TRUE(eventually([&] { return count(QStringLiteral("StopRecord")) == 1; }));
    // Answered: the recorder now gives the stop event its 15 s.
    ASSERT_TRUE(eventually([&] {
        return std::ranges::count(clock.msToArmedTimers(), ObsRecorder::kStopEventWaitMs) == 1;
    }));
    EXPECT_EQ(recorder.status().phase, ObsPhase::finishing)
        << "the stop event of the new connection never reaches the old subscription";
    // Time may move only once the wait for the stop event is armed, or it would pass before the
    // wait began. 14.9 s leave the phase at finishing and the last 0.1 s complete the 15 s.
    advance(14'900);
    EXPECT_EQ(recorder.status().phase, ObsPhase::finishing);
    advance(100);
    ASSERT_TRUE(eventually([&] { return recorder.status().note == ObsNote::savedParts; }));
    EXPECT_EQ(recorder.status().lastOutput, kRecording);
    EXPECT_EQ(count(QStringLiteral("StartRecord")), 1);
}

// A refused login leaves the recorder offline and trying again after 5 s, whereas a refused
// StartRecord leaves it connected and ready. The requests are read from the local server, because
// count() looks at the fixture's one.
TEST_F(ObsRecorderTest, FailuresAreReportedAndRetriedEveryFiveSeconds) {
    FakeObsServer locked(QStringLiteral("right"));
    ObsConfig c = config();
    c.port = locked.port();
    c.password = QStringLiteral("wrong");
    recorder.configure(c);
    ASSERT_TRUE(eventually([&] { return recorder.status().note == ObsNote::authFailed; }));
    EXPECT_EQ(recorder.status().phase, ObsPhase::offline);
    EXPECT_EQ(recorder.status().detail, QStringLiteral("authentication failed"));
    advance(5'000);
    EXPECT_TRUE(eventually([&] { return locked.connectionCount() == 2; }));

    // The right password clears the note; a refused start is tried again while the alert lasts.
    c.password = QStringLiteral("right");
    locked.failures[QStringLiteral("StartRecord")] = {500, QStringLiteral("disk full")};
    // The password is part of the connection, so this reconnects without waiting for the retry
    // timer.
    recorder.configure(c);
    ASSERT_TRUE(eventually([&] { return recorder.status().phase == ObsPhase::ready; }));
    EXPECT_EQ(recorder.status().note, ObsNote::none);
    recorder.onEewActive(true);
    ASSERT_TRUE(eventually([&] { return recorder.status().note == ObsNote::startFailed; }));
    EXPECT_EQ(recorder.status().detail, QStringLiteral("StartRecord: disk full"));
    EXPECT_EQ(recorder.status().phase, ObsPhase::ready);
    advance(5'000);
    EXPECT_TRUE(eventually(
        [&] { return locked.requestTypes().count(QStringLiteral("StartRecord")) == 2; }));
}

}  // namespace
}  // namespace varnek
