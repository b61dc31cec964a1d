/*
 * Runs the recorder against an installed OBS Studio on a virtual X server, with a configuration
 * written into a temporary folder. The helpers prepare that folder, find a free port and display,
 * and hold the two child processes. The test starts the X server, then OBS, then connects the
 * recorder and a second client that measures how much video OBS holds before the warning begins
 * and ends. When a program is not installed or does not come up the test is skipped; from the
 * first connection on, a problem is a failure. Time is real here, so the waits are long.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "clock/clock.h"
#include "services/obs/obs_client.h"
#include "services/obs/obs_recorder.h"
#include "support/eventually.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

// Written into the OBS configuration and used by both clients, so the three must share this
// constant. The space in it has to come through the ini file and the login unchanged.
const QString kObsPassword = QStringLiteral("s3cret pass");

// A background program that is ended (politely, then for good) with its scope.
class Child {
public:
    // Error output joins standard output, so outputTail shows both in the order they were written.
    Child() { m_process.setProcessChannelMode(QProcess::MergedChannels); }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    QProcess& process() { return m_process; }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // readAll empties the process's buffer, so the bytes are collected in m_output and a later
    // call still has the earlier ones. Only the last 1500 bytes are returned, enough for a
    // message.
    QString outputTail() {
        m_output += m_process.readAll();
        return QString::fromLocal8Bit(m_output.right(1500));
    }
    // Does nothing for a program that never started or has already ended. Otherwise it can block
    // for up to 5 s after the polite request and another 5 s after the kill.
    void stop() {
        if (!running()) {
            return;
        }
        m_process.terminate();
        if (!m_process.waitForFinished(5'000)) {
            m_process.kill();
            m_process.waitForFinished(5'000);
        }
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// Creates the missing folders first. An empty text counts as failure, because write then returns
// 0.
bool writeText(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0;
}

// Port 0 lets the system choose. The probe gives the port up on return so that OBS can bind it; a
// result of 0 means that listening failed.
quint16 freePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Blocks for at most 300 ms, and the connection is dropped again on return. It tells only that
// something listens on the port, not that a login would work.
bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(300);
}

// OBS's own configuration in a folder of the test: WebSocket server with a
// password, a profile with a small video, mkv files and a 10 s replay buffer, and a
// scene to record.
bool writeObsConfig(const QString& configHome, const QString& recordings, quint16 port) {
    // OBS looks for its obs-studio folder below XDG_CONFIG_HOME, which the test points at
    // configHome.
    const QString root = configHome + QStringLiteral("/obs-studio");
    // The chain stops at the first file that cannot be written. The profile and scene collection
    // names must match the folder and file names below as well as the arguments OBS is started
    // with. At 10 frames a second, keyint=10 makes one key frame a second, and RecRBTime=10 is the
    // length the recorder is later expected to report.
    return writeText(root + QStringLiteral("/global.ini"),
                     QStringLiteral("[General]\nFirstRun=true\nLastVersion=486539266\n"
                                    "EnableAutoUpdates=false\nConfirmOnExit=false\n\n"
                                    "[Basic]\nProfile=Varnek\nProfileDir=Varnek\n"
                                    "SceneCollection=Varnek\nSceneCollectionFile=Varnek\n\n"
                                    "[OBSWebSocket]\nFirstLoad=false\nServerEnabled=true\n"
                                    "ServerPort=%1\nAlertsEnabled=false\nAuthRequired=true\n"
                                    "ServerPassword=%2\n")
                         .arg(port)
                         .arg(kObsPassword)) &&
           writeText(root + QStringLiteral("/basic/profiles/Varnek/basic.ini"),
                     QStringLiteral("[General]\nName=Varnek\n\n[Output]\nMode=Simple\n\n"
                                    "[SimpleOutput]\nFilePath=%1\nRecFormat=mkv\n"
                                    "RecQuality=Stream\nStreamEncoder=x264\nVBitrate=300\n"
                                    // A recording joins the running replay encoder at its next
                                    // key frame: one a second keeps start and stop quick.
                                    "UseAdvanced=true\nx264Settings=keyint=10\nRecRB=true\n"
                                    "RecRBTime=10\nRecRBSize=256\n\n"
                                    "[Video]\nBaseCX=320\nBaseCY=240\nOutputCX=320\n"
                                    "OutputCY=240\nFPSType=0\nFPSCommon=10\n")
                         .arg(recordings)) &&
           // One coloured source: OBS asks for confirmation before recording an empty scene.
           writeText(
               root + QStringLiteral("/basic/scenes/Varnek.json"),
               QStringLiteral(R"({"name":"Varnek","current_scene":"Scene",)"
                              R"("current_program_scene":"Scene","scene_order":[{"name":"Scene"}],)"
                              R"("sources":[{"id":"scene","versioned_id":"scene","name":"Scene",)"
                              R"("settings":{"id_counter":1,"items":[{"name":"Colour","id":1,)"
                              R"("visible":true,"pos":{"x":0,"y":0},"scale":{"x":1,"y":1}}]}},)"
                              R"({"id":"color_source","versioned_id":"color_source_v3",)"
                              R"("name":"Colour","settings":{"color":4278255360,"width":320,)"
                              R"("height":240}}]})"));
}

// The number of a display that no X server holds.
std::optional<int> freeDisplay() {
    // An X server marks its display with a socket and a lock file in /tmp, and either one rules
    // the number out. Displays 90 to 139 are tried, away from the low numbers desktops use; if all
    // are taken there is no result.
    for (int display = 90; display < 140; ++display) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) &&
            !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display))) {
            return display;
        }
    }
    return std::nullopt;
}

// Waits until OBS's own output has `wantedMs` of video, as OBS counts it: the replay buffer must
// hold seconds before the warning, the recording seconds of its own, however slowly a loaded
// machine encodes them. Asks again as soon as each answer comes.
::testing::AssertionResult outputHolds(ObsClient& obs, const QString& requestType,
                                       std::optional<nlohmann::json> requestData, qint64 wantedMs) {
    // Kept outside the coroutine so that the failure message can tell how far OBS got.
    qint64 heldMs = 0;
    // The lambda needs a name: the coroutine reaches its captures through the lambda object, which
    // must outlive the waits. A temporary would be gone once the call expression ended.
    const auto ask = [&]() -> QCoro::Task<void> {
        while (heldMs < wantedMs) {
            const nlohmann::json status = co_await obs.request(requestType, requestData);
            // An answer without a duration counts as 0 ms, so the loop simply asks again.
            heldMs = status.value("outputDuration", qint64{0});
        }
    };
    // A refused request or an expired wait arrives as an exception. It becomes a test failure with
    // the request and the amount held, instead of ending the test without that information.
    try {
        testing::settle(ask(), 60'000);
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure() << requestType.toStdString() << ": " << heldMs
                                             << " of " << wantedMs << " ms: " << error.what();
    }
    return ::testing::AssertionSuccess();
}

// The name OBS gives its replay buffer output.
std::optional<QString> replayOutputName(ObsClient& obs) {
    // Matched by kind, because GetOutputStatus needs the output's name and that name is for OBS to
    // choose.
    const nlohmann::json list = testing::settle(obs.request(QStringLiteral("GetOutputList")));
    for (const nlohmann::json& output : list.value("outputs", nlohmann::json::array())) {
        if (output.value("outputKind", std::string()) == "replay_buffer") {
            return QString::fromStdString(output.value("outputName", std::string()));
        }
    }
    return std::nullopt;
}

// Real OBS Studio under a virtual X server: the recorder connects with the
// password, records around a warning and leaves the merged file.
TEST(RealObs, RecordsAroundAWarningAndMergesThePreRoll) {
    const QString obs = QStandardPaths::findExecutable(QStringLiteral("obs"));
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    // A machine without these programs skips the test instead of failing it.
    if (obs.isEmpty() || xvfb.isEmpty()) {
        GTEST_SKIP() << "OBS cannot start: " << (obs.isEmpty() ? "obs" : "Xvfb")
                     << " is not installed";
    }
    // Declared before both child processes, so the folder is removed only after OBS and the X
    // server have been stopped.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString recordings = dir.filePath(QStringLiteral("recordings"));
    ASSERT_TRUE(QDir().mkpath(recordings));
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(writeObsConfig(dir.filePath(QStringLiteral("config")), recordings, port));

    const std::optional<int> display = freeDisplay();
    ASSERT_TRUE(display.has_value());
    // Declared before OBS, so on leaving the test OBS ends first and its display after it.
    Child server;
    server.process().start(
        xvfb, {QStringLiteral(":%1").arg(*display), QStringLiteral("-screen"), QStringLiteral("0"),
               QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // The socket file appears once the X server is up; OBS started earlier would find no display.
    if (!QTest::qWaitFor(
            [&] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(*display)); },
            10'000)) {
        GTEST_SKIP() << "OBS cannot start: the virtual X server did not come up: "
                     << server.outputTail().toStdString();
    }

    Child studio;
    // Starts from the test's own environment and overrides what ties OBS to the user: display, Qt
    // platform, configuration and home. Without the last two OBS would use the real user's
    // settings rather than the ones written above.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(*display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("HOME"), dir.path());
    // OBS fetches service lists over HTTP; a proxy that refuses keeps it on this machine.
    for (const char* proxy :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
        environment.insert(QString::fromLatin1(proxy), QStringLiteral("http://127.0.0.1:9"));
    }
    // An inherited exception list could let some hosts bypass the refusing proxy.
    environment.remove(QStringLiteral("no_proxy"));
    environment.remove(QStringLiteral("NO_PROXY"));
    studio.process().setProcessEnvironment(environment);
    studio.process().setWorkingDirectory(dir.path());
    // --multi lets OBS start beside a running instance without asking, since nobody is there to
    // answer a dialog.
    studio.process().start(
        obs, {QStringLiteral("--multi"), QStringLiteral("--disable-missing-files-check"),
              QStringLiteral("--profile"), QStringLiteral("Varnek"), QStringLiteral("--collection"),
              QStringLiteral("Varnek")});
    // The wait ends early if OBS exits, so a true result alone does not mean success; the second
    // check tells the two cases apart.
    if (!QTest::qWaitFor([&] { return !studio.running() || accepts(port); }, 40'000) ||
        !studio.running()) {
        GTEST_SKIP() << "OBS cannot start on this machine: " << studio.outputTail().toStdString();
    }

    // Uses the system clock, so the tail really passes; 1 s keeps the test short.
    ObsRecorder recorder(Clock::system());
    ObsConfig config;
    config.enabled = true;
    config.port = port;
    config.password = kObsPassword;
    config.tailSeconds = 1;
    config.merge = true;
    recorder.configure(config);
    ASSERT_TRUE(testing::eventually([&] { return recorder.status().phase == ObsPhase::ready; }))
        << "note " << static_cast<int>(recorder.status().note) << ": "
        << recorder.status().detail.toStdString();
    // The 10 s come from RecRBTime in the written profile. No note means that the replay buffer is
    // running, without which there would be nothing to merge.
    EXPECT_EQ(recorder.status().replaySeconds, 10);
    EXPECT_EQ(recorder.status().note, ObsNote::none) << recorder.status().detail.toStdString();

    // A connection of the test's own watches how much video OBS holds.
    ObsClient watcher(QStringLiteral("127.0.0.1"), port, kObsPassword, Clock::system());
    testing::settle(watcher.connect());
    const std::optional<QString> replay = replayOutputName(watcher);
    ASSERT_TRUE(replay.has_value()) << "OBS lists no replay buffer output";
    // The buffer must hold 2 s of video before the warning, or the saved clip could be empty and
    // the merge would prove nothing.
    ASSERT_TRUE(outputHolds(watcher, QStringLiteral("GetOutputStatus"),
                            nlohmann::json{{"outputName", replay->toStdString()}}, 2'000));
    recorder.onEewActive(true);
    ASSERT_TRUE(testing::eventually([&] { return recorder.status().phase == ObsPhase::recording; }))
        << recorder.status().detail.toStdString();
    // Likewise, the recording needs some video of its own before the warning ends.
    ASSERT_TRUE(outputHolds(watcher, QStringLiteral("GetRecordStatus"), std::nullopt, 2'000));
    recorder.onEewActive(false);
    // Waits for any of the four outcomes, so a failure ends the wait at once instead of using up
    // the 60 s. The assertion after it then accepts only merged and prints the detail and OBS's
    // output.
    ASSERT_TRUE(testing::eventually(
        [&] {
            const ObsNote note = recorder.status().note;
            return note == ObsNote::merged || note == ObsNote::mergeFailed ||
                   note == ObsNote::saved || note == ObsNote::stopFailed;
        },
        60'000));
    const ObsStatus status = recorder.status();
    ASSERT_EQ(status.note, ObsNote::merged) << status.detail.toStdString() << "\nOBS said:\n"
                                            << studio.outputTail().toStdString();
    EXPECT_EQ(status.phase, ObsPhase::ready);
    const QFileInfo merged(status.lastOutput);
    EXPECT_TRUE(merged.fileName().endsWith(QStringLiteral("_with-preroll.mkv")));
    EXPECT_EQ(merged.absolutePath(), QDir(recordings).absolutePath());
    EXPECT_GT(merged.size(), 0);
    // The replay clip, the recording and the merged file make three; a temporary file left behind
    // would show up here too.
    EXPECT_EQ(QDir(recordings).entryList(QDir::Files).size(), 3)
        << "the replay clip and the recording are kept beside the merged file";
    // Both connections end while OBS is still running, before the child processes are stopped, so
    // the recorder does not see a lost connection and try again.
    watcher.close();
    recorder.dispose();
}

}  // namespace
}  // namespace varnek
