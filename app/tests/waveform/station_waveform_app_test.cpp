#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "account/account_harness.h"
#include "app/station_waveform_app.h"
#include "app/station_waveform_mode.h"
#include "async/deferred.h"
#include "platform/secrets/memory_secure_store.h"
#include "services/station_waveform/station_waveform_launch_request.h"
#include "support/eventually.h"
#include "support/log_capture.h"
#include "ui/station_waveform/station_waveform_view.h"

namespace varnek::testing {
namespace {

using station_waveform_app::kExitAccessRefused;
using station_waveform_app::kExitUnusableRequest;
using station_waveform_app::WaveformStart;

TEST(StationWaveformLaunchRequestTest, ParseReadsTheSwitchesAndIgnoresTheRest) {
    // The switches come in no fixed order, mixed with an unknown one and with flags that carry no
    // value, and none of these disturbs the rest.
    const StationWaveformLaunchRequest parsed = StationWaveformLaunchRequest::parse({
        QStringLiteral("--waveform"),
        QStringLiteral("--waveform-lon=131.5"),
        QStringLiteral("--waveform-code=first"),
        QStringLiteral("--waveform-kind=knet"),
        QStringLiteral("--waveform-code= 3820320 "),
        QStringLiteral("--waveform-name=大分 佐賀関"),
        QStringLiteral("--waveform-lat=33.25"),
        QStringLiteral("--waveform-extra=1"),
        QStringLiteral("--stats"),
    });
    EXPECT_EQ(parsed.station.id, QStringLiteral(" 3820320 ")) << "the later one, untrimmed";
    EXPECT_EQ(parsed.station.name, QStringLiteral("大分 佐賀関"));
    EXPECT_EQ(parsed.station.kind, QStringLiteral("knet"));
    EXPECT_EQ(parsed.station.lat, 33.25);
    EXPECT_EQ(parsed.station.lon, 131.5);
    EXPECT_FALSE(parsed.station.pga || parsed.station.shindo || parsed.station.time);

    // "north" is not a number and the longitude is absent; both end as 0.0, so the result does not
    // tell a bad value from a missing one.
    const Station bare = StationWaveformLaunchRequest::parse(
                             {QStringLiteral("--waveform-lat=north"), QStringLiteral("--waveform")})
                             .station;
    EXPECT_EQ(bare.lat, 0.0);
    EXPECT_EQ(bare.lon, 0.0);
    EXPECT_TRUE(bare.name.isEmpty());
    EXPECT_TRUE(bare.id.isEmpty());

    // What one end writes, the other reads back.
    Station sent{.id = QStringLiteral("3820320"),
                 .name = QStringLiteral("a \"name\" with = signs"),
                 .lat = 33.1 + 0.2,
                 .lon = 132.0,
                 .kind = QStringLiteral("knet")};
    // The name contains an equals sign, so a value must run to the end of its argument. 33.1 + 0.2
    // is one step above the double nearest to 33.3, so a latitude shortened to "33.3" on the way
    // would come back different.
    const Station received =
        StationWaveformLaunchRequest::parse(StationWaveformLaunchRequest{sent}.toArgs()).station;
    EXPECT_EQ(received, sent);
}

// Waveform mode in this process, against the suite's stand-in, on the virtual clock.
class StationWaveformAppTest : public StandinTest {
protected:
    // After the suite's stand-in has been reset.
    void SetUp() override {
        StandinTest::SetUp();
        const nlohmann::json session =
            standin().openSession({{"username", standin().demoAccount().at("user")}});
        token = QString::fromStdString(session.at("token").get<std::string>());
    }

    // Each run gets a new, empty store, while the identity path stays the same. The callbacks
    // capture the fixture, so a window must not outlive it. Exit only records the code and the
    // test carries on.
    station_waveform_app::WaveformProcess process() {
        return station_waveform_app::WaveformProcess{
            .clock = clock,
            .endpoints = endpoints(),
            .store = std::make_shared<MemorySecureStore>(),
            .identities = std::make_shared<DeviceIdService>(
                clock, data.filePath(QStringLiteral("identity")),
                []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("foobar"); },
                [] { return QStringLiteral("host-a"); }),
            .readTokenLine = [this](qint64 limitMs) -> QCoro::Task<std::optional<QString>> {
                // Besides the limit itself, the entry shows that the token was asked for at all.
                tokenWaits.push_back(limitMs);
                // co_return moves from what it is given.
                std::optional<QString> line = tokenLine;
                co_return line;
            },
            .initializeDataDir = []() -> QCoro::Task<void> { co_return; },
            .exit = [this](int exitCode) { exits.push_back(exitCode); },
        };
    }
    // The station travels through toArgs, so each run also covers writing and reading the
    // arguments.
    WaveformStart run(const Station& shown = knet()) {
        return settle(station_waveform_app::runStationWaveformApp(
            StationWaveformLaunchRequest{shown}.toArgs(), process()));
    }
    static Station knet() {
        return Station{.id = QStringLiteral("3820320"),
                       .name = QStringLiteral("大分"),
                       .lat = 33.24,
                       .lon = 131.61,
                       .kind = QStringLiteral("knet")};
    }
    // Starts from the defaults at each call, so earlier changes do not add up and an empty object
    // restores the defaults. A list that is given replaces the whole default list.
    void writeConfig(const nlohmann::json& changes) {
        nlohmann::json config = defaultClientConfig();
        config.update(changes);
        writeClientConfig(config);
    }

    QString token;
    // The line the next run reads as its token, where no value means that no line came. It starts
    // unset, so a test must assign it before a run that should open a window.
    std::optional<QString> tokenLine;
    std::vector<qint64> tokenWaits;
    // Codes in the order they were reported; empty means that the process was not asked to end.
    std::vector<int> exits;
};

TEST_F(StationWaveformAppTest, AnUnusableRequestOrTokenEndsWithCode2) {
    Station notKnet = knet();
    // The kind is compared with its case, so "KNET" is refused even though a valid token is ready.
    notKnet.kind = QStringLiteral("KNET");
    tokenLine = token;
    EXPECT_EQ(run(notKnet).exitCode, kExitUnusableRequest);
    EXPECT_TRUE(tokenWaits.empty()) << "the token is not read for a station without waveform";

    // The lines are absent, padded in front or behind, one character short, one too long, ended by
    // a foreign character, or empty. Padding is not trimmed away, so a space is enough to refuse
    // the token.
    const std::vector<std::optional<QString>> lines{
        std::nullopt,   QStringLiteral(" ") + token, token + QStringLiteral(" "),
        token.left(42), token + QStringLiteral("A"), token.left(42) + QStringLiteral("+"),
        QString(),
    };
    for (const std::optional<QString>& line : lines) {
        SCOPED_TRACE(line.value_or(QStringLiteral("<none>")).toStdString());
        tokenLine = line;
        const WaveformStart start = run();
        EXPECT_EQ(start.window, nullptr);
        EXPECT_EQ(start.exitCode, kExitUnusableRequest);
    }
    EXPECT_EQ(tokenWaits.back(), station_waveform_app::kTokenWaitMs);
    EXPECT_TRUE(requests().isEmpty()) << "nothing was asked of the service";
}

TEST_F(StationWaveformAppTest, RefusedAccessOrAFailedCheckEndsWithCode3) {
    tokenLine = token;
    // 87 is one more than the build that the next test admits. In the last row the number is given
    // as text: a policy that cannot be read refuses access and does not let the start through.
    const struct {
        const char* name;
        nlohmann::json config;
    } refusals[] = {
        {"build 87 required", {{"minimumBuild", 87}}},
        {"account paused", {{"disabledFeatures", {"account"}}}},
        {"waveform paused", {{"disabledFeatures", {"feed", "waveform"}}}},
        {"unreadable policy", {{"minimumBuild", "86"}}},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        writeConfig(refusal.config);
        EXPECT_EQ(run().exitCode, kExitAccessRefused);
    }
    // Back to the defaults, so that the refusals below come from the session check and the outage
    // and not from a policy.
    writeConfig(nlohmann::json::object());
    // 43 characters of the right form pass the local check, so this token reaches the service and
    // ends with 3, not with 2.
    tokenLine = QString(43, QLatin1Char('A'));
    EXPECT_EQ(run().exitCode, kExitAccessRefused) << "an unknown session";
    tokenLine = token;
    standin().setDown(true);
    EXPECT_EQ(run().exitCode, kExitAccessRefused) << "an unreachable service";
    standin().setDown(false);
    // A refused start is reported by the returned code alone; the exit callback stays unused.
    EXPECT_TRUE(exits.empty());
}

TEST_F(StationWaveformAppTest, Build86IsAdmittedAndTheWindowShowsTheStation) {
    // A minimum equal to the build admits it, and pausing a feature that this mode does not use
    // changes nothing.
    writeConfig({{"minimumBuild", 86}, {"disabledFeatures", {"radar"}}});
    tokenLine = token;
    const WaveformStart start = run();
    ASSERT_NE(start.window, nullptr);
    EXPECT_EQ(start.exitCode, 0);
    const auto* app = dynamic_cast<StationWaveformApp*>(start.window.get());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->windowTitle(), QStringLiteral("大分"));
    ASSERT_NE(app->view(), nullptr);
    // The policy is fetched before the session, with one request for each.
    EXPECT_EQ(requests(), (QStringList{QStringLiteral("GET /v1/client-config"),
                                       QStringLiteral("GET /v1/accounts/session")}));
    // Without the installation key in the store the feed says so.
    EXPECT_TRUE(eventuallyEquals([app] { return app->view()->statusText(); },
                                 std::optional(QStringLiteral("feed_key_required"))));
    EXPECT_TRUE(exits.empty());
}

TEST_F(StationWaveformAppTest, TheRecheckEvery120sToleratesTheNetworkAndEndsOnARefusal) {
    tokenLine = token;
    const WaveformStart start = run();
    ASSERT_NE(start.window, nullptr);
    LogCapture log;
    standin().setDown(true);
    // The recheck cannot reach the service. The log calls this a refusal, but it says nothing
    // about access, so the window remains.
    clock.advance(station_waveform_app::kRecheckMs);
    ASSERT_TRUE(eventually([&log] {
        return log.infos().join(QLatin1Char('\n')).contains(QStringLiteral("refused: network"));
    }));
    EXPECT_TRUE(exits.empty()) << "the window stays";
    standin().setDown(false);

    // A 401 is an answer and not an outage, so it ends the window, with 0 and not with the 3 of a
    // refused start.
    standin().arm({{"on", "api"},
                   {"path", "/v1/accounts/session"},
                   {"status", 401},
                   {"code", "session_expired"}});
    clock.advance(station_waveform_app::kRecheckMs);
    EXPECT_TRUE(eventuallyEquals([this] { return exits; }, std::vector<int>{0}));
}

TEST_F(StationWaveformAppTest, APausedWaveformEndsTheWindowAtTheNextRecheck) {
    tokenLine = token;
    const WaveformStart start = run();
    ASSERT_NE(start.window, nullptr);
    writeConfig({{"disabledFeatures", {"waveform"}}});
    // One millisecond short of the interval nothing may happen; the events are run so that an
    // early exit would show.
    clock.advance(station_waveform_app::kRecheckMs - 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(exits.empty());
    clock.advance(1);
    EXPECT_TRUE(eventuallyEquals([this] { return exits; }, std::vector<int>{0}));
}

// The window closed while a recheck runs, at each point where one of its answers has come and
// the wait for it is about to resume: nothing of the window or its client runs afterwards (the
// sanitizers stop the program at the first touch) and the process is not ended.
TEST_F(StationWaveformAppTest, AWindowClosedDuringARecheckResumesNothingOfIt) {
    tokenLine = token;
    QAbstractEventDispatcher* const dispatcher = QThread::currentThread()->eventDispatcher();
    // A call of the client under way holds its time limit on the clock, which stands still.
    const auto rechecking = [this] {
        return std::ranges::count(clock.msToArmedTimers(), CloudApi::kCallLimitMs) > 0;
    };
    QTimer wake;  // a wait for the next event ends now and then, so the ceiling is looked at
    wake.start(100);
    bool recheckEnded = false;
    // Each round closes the window one answer later: 1 closes it after the first settled answer, 2
    // after the second. The loop ends with the round in which the recheck finishes before its
    // count is reached, so the number of answers need not be known here.
    for (int closeAt = 1; !recheckEnded; ++closeAt) {
        SCOPED_TRACE(closeAt);
        WaveformStart start = run();
        ASSERT_NE(start.window, nullptr);
        // A call left over from the start would make the check after the advance pass for the
        // wrong reason.
        ASSERT_FALSE(rechecking());
        clock.advance(station_waveform_app::kRecheckMs);
        ASSERT_TRUE(rechecking());
        QElapsedTimer waited;
        waited.start();
        // One pass at a time: what a pass settles resumes its waiter only in a later one.
        for (int answered = 0; answered < closeAt && rechecking();) {
            // Measured in real time, since the virtual clock does not move inside this loop.
            ASSERT_LT(waited.elapsed(), kEventuallyMs) << "the recheck never ended";
            dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            // Counts a pass that leaves a resume posted but not yet run, so the loop can stop
            // while the waiter is still suspended.
            answered += deferred_resumes::posted.load() > 0 ? 1 : 0;
        }
        // Read before the window goes, so it tells how far the recheck had come and not what the
        // closing did to it.
        recheckEnded = !rechecking();
        start.window.reset();
        // Runs the posted resumes with the window gone, which is when a touch of a destroyed
        // object would show.
        ASSERT_TRUE(runUntilIdle());
    }
    EXPECT_TRUE(exits.empty());
}

TEST_F(StationWaveformAppTest, TheWindowEndsAtTheSessionsExpiry) {
    // 60 seconds lie before the first recheck at 120, so the end can come only from the expiry.
    const nlohmann::json session = standin().openSession(
        {{"username", standin().demoAccount().at("user")}, {"expiresInMs", 60'000}});
    tokenLine = QString::fromStdString(session.at("token").get<std::string>());
    const WaveformStart start = run();
    ASSERT_NE(start.window, nullptr);
    // Taken from the expiry the service returned and the clock after the start, not from the 60
    // seconds asked for.
    const qint64 left = session.at("expiresAt").get<qint64>() - clock.nowMs();
    ASSERT_GT(left, 0);
    clock.advance(left - 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(exits.empty());
    clock.advance(1);
    // Compared at once, without waiting for events: the expiry needs the timer alone and no answer
    // of the service.
    EXPECT_EQ(exits, std::vector<int>{0});
}

}  // namespace
}  // namespace varnek::testing
