#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <iostream>

#include "account/account_harness.h"
#include "app/station_waveform_mode.h"
#include "crypto/ed25519_key_pair.h"
#include "platform/secrets/keychain_secure_store.h"
#include "services/account/cloud_account.h"
#include "services/feed/catalog_encoding.h"
#include "services/station_waveform/station_waveform_launcher.h"
#include "support/eventually.h"
#include "support/log_capture.h"
#include "support/servers/private_keyring.h"
#include "support/virtual_clock.h"

// The waveform window as its own process: the built program, started by the launcher as the
// map starts it, offscreen, against the stand-in, sharing the secure store through a keyring
// of the test program's own. Every wait is for a condition, with ceilings far above what a
// child needs on a loaded machine.
namespace varnek::testing {
namespace {

using station_waveform_app::kExitAccessRefused;
using station_waveform_app::kExitUnusableRequest;

// The demo station whose product sends a frame a second (tools/standin/products).
const QString kStationCode = QStringLiteral("3820320");
// Far above what a child needs to start and check its access, on any machine.
constexpr int kChildCeilingMs = 120'000;

QString hostProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/varnek");
}

StationWaveformLaunchRequest request(const QString& code = kStationCode) {
    return {Station{.id = code,
                    .name = QStringLiteral("大分 佐賀関"),
                    .lat = 33.25,
                    .lon = 131.87,
                    .kind = QStringLiteral("knet")}};
}

// How one child ended, seen from its process object.
struct ChildEnd {
    qint64 pid = 0;
    bool ended = false;
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::NormalExit;
    qint64 endedAtMs = 0;  // wall clock
};

class StationWaveformProcessTest : public StandinTest {
protected:
    static void SetUpTestSuite() {
        StandinTest::SetUpTestSuite();
        PrivateKeyring::instance();
        s_dataDir = std::make_unique<QTemporaryDir>();
        // The children inherit this program's environment, as the launcher starts them.
        setChildVariable("VARNEK_SERVICE_BASE", standin().baseUrl().toString().toUtf8());
        setChildVariable("VARNEK_FEED_KEY", standin().serverKey().toUtf8());
        setChildVariable("VARNEK_EXTRA_CA", standin().caPemPath().toUtf8());
        setChildVariable("VARNEK_DATA_DIR", s_dataDir->path().toUtf8());
        // The installation key, where the signed-in program keeps it and the child reads it.
        s_key = std::make_unique<Ed25519KeyPair>(Ed25519KeyPair::generate());
        KeychainSecureStore store(endpoints().keychainService());
        const SecureStore::Result written =
            settle(store.write(QString::fromLatin1(CloudAccount::kInstallationKey),
                               catalogBase64(s_key->seed().view())));
        ASSERT_EQ(written.status, SecureStore::Status::Ok) << written.error.toStdString();
    }
    static void TearDownTestSuite() {
        for (const auto& [name, value] : s_savedVariables) {
            if (value) {
                qputenv(name.constData(), *value);
            } else {
                qunsetenv(name.constData());
            }
        }
        s_savedVariables.clear();
        s_key.reset();
        s_dataDir.reset();
        StandinTest::TearDownTestSuite();
    }
    void TearDown() override {
        launcher.kill();
        StandinTest::TearDown();
    }

    static void setChildVariable(const char* name, const QByteArray& value) {
        s_savedVariables.emplace_back(
            name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value);
    }

    // A session of the demo user bound to the stored key; its token and expiry.
    std::pair<QString, qint64> openSession(std::optional<qint64> lifeMs = std::nullopt) {
        nlohmann::json body{{"username", standin().demoAccount().at("user")},
                            {"feedKey", catalogBase64(s_key->publicKey()).toStdString()}};
        if (lifeMs) {
            body["expiresInMs"] = *lifeMs;
        }
        const nlohmann::json session = standin().openSession(body);
        return {QString::fromStdString(session.at("token").get<std::string>()),
                session.at("expiresAt").get<qint64>()};
    }

    // Opens the request with the token and follows the child it started.
    std::shared_ptr<ChildEnd> open(const StationWaveformLaunchRequest& shown,
                                   const QString& token) {
        const QList<QProcess*> before = launcher.findChildren<QProcess*>();
        EXPECT_TRUE(settle(launcher.open(shown, token), kChildCeilingMs));
        auto end = std::make_shared<ChildEnd>();
        for (QProcess* child : launcher.findChildren<QProcess*>()) {
            if (!before.contains(child)) {
                follow(*child, end);
            }
        }
        EXPECT_NE(end->pid, 0) << "no new child";
        return end;
    }
    static void follow(QProcess& child, const std::shared_ptr<ChildEnd>& end) {
        end->pid = child.processId();
        QObject::connect(&child, &QProcess::finished, &child,
                         [end](int exitCode, QProcess::ExitStatus status) {
                             end->ended = true;
                             end->exitCode = exitCode;
                             end->status = status;
                             end->endedAtMs = QDateTime::currentMSecsSinceEpoch();
                         });
    }
    ::testing::AssertionResult endsWith(const ChildEnd& end, int exitCode) const {
        if (!QTest::qWaitFor([&end] { return end.ended; }, kChildCeilingMs)) {
            return ::testing::AssertionFailure()
                   << "the child still runs after " << kChildCeilingMs << " ms; its output:\n"
                   << childOutput.toStdString();
        }
        if (end.status != QProcess::NormalExit || end.exitCode != exitCode) {
            return ::testing::AssertionFailure()
                   << "the child ended with " << end.exitCode
                   << (end.status == QProcess::CrashExit ? " (crashed)" : "")
                   << "; the children's output:\n"
                   << childOutput.toStdString();
        }
        return ::testing::AssertionSuccess();
    }
    // How many feed streams of the station the stand-in has served.
    static int stationStreams() {
        int count = 0;
        const nlohmann::json state = standin().state();
        for (const nlohmann::json& stream : state.at("streams")) {
            count += stream.at("scope") == ("waveform.knet." + kStationCode.toStdString()) ? 1 : 0;
        }
        return count;
    }
    static bool sessionRefusedAsExpired() {
        const nlohmann::json state = standin().state();
        for (const nlohmann::json& seen : state.at("requests")) {
            if (seen.at("path") == "/v1/accounts/session" && seen.at("status") == 401) {
                return true;
            }
        }
        return false;
    }
    static bool alive(qint64 pid) { return QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }
    static QByteArray procFile(qint64 pid, const char* name) {
        QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Held still: a child that ends on its own counts as ended early however slowly a loaded
    // machine starts it.
    testing::VirtualClock launcherClock;
    StationWaveformLauncher launcher{hostProgram(), &launcherClock};
    // What the launcher's children wrote, told when one ends otherwise than expected.
    QByteArray childOutput;
    const QMetaObject::Connection keepsOutput =
        QObject::connect(&launcher, &StationWaveformLauncher::childOutput,
                         [this](const QByteArray& bytes) { childOutput += bytes; });

private:
    static inline std::unique_ptr<QTemporaryDir> s_dataDir;
    static inline std::unique_ptr<Ed25519KeyPair> s_key;
    static inline std::vector<std::pair<QByteArray, std::optional<QByteArray>>> s_savedVariables;
};

TEST_F(StationWaveformProcessTest, TheWindowReadsTheStationAndEndsWithCode0WhenTheSessionExpires) {
    // A session of 3 s; a child too slow to check it before it ran out meets an expired
    // session (code 3), and one too slow to open the station's stream before it ran out ends
    // without having read it: either way the same is tried with a longer one.
    for (const qint64 lifeMs : {3'000, 20'000, 60'000}) {
        standin().reset();
        const auto [token, expiresAt] = openSession(lifeMs);
        const std::shared_ptr<ChildEnd> end = open(request(), token);
        ASSERT_TRUE(QTest::qWaitFor([&end] { return end->ended; }, lifeMs + kChildCeilingMs))
            << "the child still runs";
        if (end->exitCode == kExitAccessRefused && sessionRefusedAsExpired()) {
            std::cout << "the child checked its session after " << lifeMs
                      << " ms had run out; again with a longer one\n";
            continue;
        }
        if (end->exitCode == 0 && stationStreams() == 0 && end->endedAtMs >= expiresAt) {
            std::cout
                << "the session of " << lifeMs
                << " ms ran out before the child opened the station; again with a longer one\n";
            continue;
        }
        EXPECT_TRUE(endsWith(*end, 0));
        EXPECT_GE(stationStreams(), 1) << "the window read the station's frames";
        EXPECT_GE(end->endedAtMs, expiresAt) << "not before the expiry";
        EXPECT_FALSE(launcher.childRunning());
        return;
    }
    FAIL() << "no child got as far as its session's expiry";
}

TEST_F(StationWaveformProcessTest, ARequiredBuild87EndsTheChildWithCode3AndSaysSoAtOnce) {
    nlohmann::json config = defaultClientConfig();
    config["minimumBuild"] = 87;
    writeClientConfig(config);
    QSignalSpy early(&launcher, &StationWaveformLauncher::childEndedEarly);
    const std::shared_ptr<ChildEnd> end = open(request(), openSession().first);
    EXPECT_TRUE(endsWith(*end, kExitAccessRefused));
    ASSERT_TRUE(eventually([&early] { return early.size() == 1; }));
    EXPECT_EQ(early.at(0).at(1).toInt(), kExitAccessRefused);
    EXPECT_EQ(stationStreams(), 0);
}

TEST_F(StationWaveformProcessTest, NoTokenWithin2sOrABlankBeforeItEndsTheChildWithCode2) {
    // Started by hand: the launcher always hands a token over.
    QProcess silent;
    silent.setProgram(hostProgram());
    silent.setArguments(request().toArgs());
    QElapsedTimer started;
    started.start();
    silent.start();
    ASSERT_TRUE(silent.waitForStarted(kChildCeilingMs));
    auto silentEnd = std::make_shared<ChildEnd>();
    follow(silent, silentEnd);
    EXPECT_TRUE(endsWith(*silentEnd, kExitUnusableRequest));
    EXPECT_GE(started.elapsed(), station_waveform_app::kTokenWaitMs);

    const std::shared_ptr<ChildEnd> blank =
        open(request(), QStringLiteral(" ") + openSession().first);
    EXPECT_TRUE(endsWith(*blank, kExitUnusableRequest));
    EXPECT_TRUE(requests().isEmpty()) << "neither asked the service anything";
}

TEST_F(StationWaveformProcessTest, ACrLfTokenLineIsAcceptedAndTheTokenIsNowhereButThePipe) {
    LogCapture parentLog;
    QByteArray childOutput;
    QObject::connect(&launcher, &StationWaveformLauncher::childOutput,
                     [&childOutput](const QByteArray& bytes) { childOutput += bytes; });
    const QString token = openSession().first;
    const std::shared_ptr<ChildEnd> end = open(request(), token + QStringLiteral("\r"));
    ASSERT_TRUE(eventually([] { return stationStreams() >= 1; }, kChildCeilingMs))
        << "the window never read the station";
    EXPECT_FALSE(end->ended);

    const QByteArray secret = token.toLatin1();
    EXPECT_FALSE(procFile(end->pid, "cmdline").isEmpty());
    EXPECT_FALSE(procFile(end->pid, "environ").isEmpty());
    EXPECT_FALSE(procFile(end->pid, "cmdline").contains(secret));
    EXPECT_FALSE(procFile(end->pid, "environ").contains(secret));
    launcher.kill();
    ASSERT_TRUE(eventually([&end] { return end->ended; }, kChildCeilingMs));
    EXPECT_FALSE(childOutput.contains(secret)) << "standard output and error";
    const QString parentLines = (parentLog.infos() + parentLog.warnings()).join(QLatin1Char('\n'));
    EXPECT_FALSE(parentLines.contains(token));
}

TEST_F(StationWaveformProcessTest, ASecondOpenEndsTheFirstChild) {
    const QString token = openSession().first;
    const std::shared_ptr<ChildEnd> first = open(request(), token);
    ASSERT_TRUE(eventually([] { return stationStreams() >= 1; }, kChildCeilingMs));
    const std::shared_ptr<ChildEnd> second = open(request(), token);
    ASSERT_TRUE(eventually([&first] { return first->ended; }, kChildCeilingMs));
    EXPECT_FALSE(alive(first->pid));
    ASSERT_TRUE(eventually([] { return stationStreams() >= 2; }, kChildCeilingMs))
        << "the second window read the station too";
    EXPECT_FALSE(second->ended);
    EXPECT_TRUE(launcher.childRunning());
}

}  // namespace
}  // namespace varnek::testing
