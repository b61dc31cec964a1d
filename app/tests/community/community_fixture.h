/*
 * Runs the cloud services against a loopback server in one process, with time under the test's
 * control. The suite starts one StandinServer, and each test resets it and builds its own clock,
 * data folder and ProviderScope. Provider overrides connect the real controllers to that server,
 * and the helpers drive them through the same calls the program makes. Network calls take real
 * time while timers follow the virtual clock, so advance() and idle() keep the two in step. A test
 * usually adds a user, goes online, signs in and then moves the clock.
 */
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

#include <nlohmann/json.hpp>

#include "async/deferred.h"
#include "async/worker_pool.h"
#include "config/device_id_service.h"
#include "config/settings_service.h"
#include "net/network_http_client.h"
#include "platform/secrets/memory_secure_store.h"
#include "services/cloud/cloud_api.h"
#include "state/cloud_api_provider.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_achievements.h"
#include "state/sources/cloud_automation.h"
#include "state/sources/cloud_providers.h"
#include "support/eventually.h"
#include "support/scope_clock.h"
#include "support/servers/standin_server.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek::testing {

// A scope whose policy, account, settings import, settings automation and
// achievements are the real ones, talking to one stand-in of the service
// (shared by the suite) on a virtual clock, with a temporary data folder.
class CommunityFixture : public ::testing::Test {
protected:
    // Shared by addUser and signIn, so any user added here can sign in without the test naming a
    // password.
    static constexpr auto kPassword = "pw-community";

    static void SetUpTestSuite() {
        s_configDir = std::make_unique<QTemporaryDir>();
        // The file must exist before the server starts, as the server is given its path.
        writeClientConfig(nlohmann::json::object());
        s_standin = std::make_unique<StandinServer>(StandinServer::Options{
            .scriptPath = {}, .stateDir = {}, .clientConfigPath = configPath()});
    }
    static void TearDownTestSuite() {
        // The server goes first, because its policy file lies in the folder removed next.
        s_standin.reset();
        s_configDir.reset();
    }

    CommunityFixture() {
        // The server outlives a single test, so its records and the policy are put back before
        // each one. Otherwise a test would see the requests of the one before.
        s_standin->reset();
        writeClientConfig(nlohmann::json::object());
        useClock(scope, clock);
        // The overrides come before anything is read from the scope, so no provider is created
        // with its usual dependencies. The lambdas use the fixture's members when they run, not
        // here.
        scope.overrideWith(cloudApiProvider, [this](ProviderScope&) {
            return std::make_unique<CloudApi>(
                clock, s_standin->baseUrl(),
                std::make_unique<NetworkHttpClient>(s_standin->clientTrust()),
                std::make_shared<DeviceIdService>(
                    clock, dataDir.path(),
                    []() -> QCoro::Task<std::optional<QString>> {
                        // A fixed machine id and host keep the device identity the same on every
                        // computer that runs the tests.
                        co_return QStringLiteral("community-test-machine");
                    },
                    [] { return QStringLiteral("community-test"); }));
        });
        scope.overrideWith(cloudProvider, [this](ProviderScope& s) {
            // Only the service address is replaced; the other endpoints stay as built in.
            ServiceEndpoints endpoints = ServiceEndpoints::builtIn();
            endpoints.serviceBase = s_standin->baseUrl();
            return std::make_unique<CloudController>(s.read(cloudApiProvider), dataDir.path(),
                                                     endpoints);
        });
        scope.overrideWith(cloudAccountProvider, [this](ProviderScope& s) {
            // The account takes its client from the same provider as the policy above, so idle()
            // counts the calls of both.
            return std::make_unique<CloudAccount>(s.read(cloudApiProvider), clock, store);
        });
        scope.overrideWith(cloudPreferencesImportProvider, [this](ProviderScope& s) {
            return std::make_unique<CloudPreferencesImport>(s.read(settingsProvider),
                                                            settingsFiles);
        });
        scope.overrideWith(cloudAutomationProvider, [this](ProviderScope& s) {
            return std::make_unique<CloudAutomation>(s, storageDir());
        });
    }

    ~CommunityFixture() override {
        // Calls still on the loopback are answered, and state files written, before the scope
        // and its client and the data folder go.
        EXPECT_TRUE(idle());
        // A finished job may post an event, and a resumed coroutine may start another job, so the
        // three queues are emptied in turn more than once.
        for (int round = 0; round < 3; ++round) {
            worker::pool().waitForDone();
            QCoreApplication::processEvents();
            runPostedResumes();
        }
    }

    static QString configPath() {
        return s_configDir->filePath(QStringLiteral("client-config.json"));
    }

    // The stand-in's policy: the defaults with the given members replaced.
    static void writeClientConfig(const nlohmann::json& changes) {
        nlohmann::json config = {{"announcement", ""},
                                 {"registrationEnabled", true},
                                 {"accountMaintenance", false},
                                 {"minimumBuild", 0},
                                 {"disabledFeatures", nlohmann::json::array()},
                                 {"disabledSources", nlohmann::json::array()}};
        // Members are replaced whole, not merged: a given "disabledSources" list takes the place
        // of the empty one, and members not given keep the defaults above.
        config.update(changes);
        QFile file(configPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(config.dump()));
    }

    static StandinServer& standin() { return *s_standin; }

    // Fetches the policy; the service is ready afterwards unless the policy says otherwise.
    void goOnline() {
        CloudController& cloud = scope.read(cloudProvider);
        QCoro::Task<void> refresh = cloud.refresh();
        // In a helper a failed ASSERT leaves only the helper. The test itself goes on unless it
        // checks for the failure.
        ASSERT_TRUE(waitUntilReady(refresh, 10'000));
    }

    static void addUser(const QString& user) {
        // Put straight into the server's records, without the registration call.
        standin().addAccount({{"username", user.toStdString()}, {"password", kPassword}});
    }

    // Signs the user in through the real captcha and sign-in calls.
    void signIn(const QString& user) {
        CloudAccount& account = this->account();
        QCoro::Task<nlohmann::json> captcha = account.captcha();
        ASSERT_TRUE(waitUntilReady(captcha, 10'000));
        const QString captchaId =
            QString::fromStdString(resultOf(captcha).at("id").get<std::string>());
        const QString code =
            QString::fromStdString(standin().demoAccount().at("captcha").get<std::string>());
        QCoro::Task<std::optional<QString>> signedIn = account.authenticate(
            user, QString::fromLatin1(kPassword), captchaId, code, /*rememberDays=*/0,
            /*registration=*/false);
        ASSERT_TRUE(waitUntilReady(signedIn, 10'000));
        // The result holds an error; nothing in it means the sign-in succeeded.
        ASSERT_FALSE(resultOf(signedIn).has_value());
    }

    void signOut() {
        QCoro::Task<void> logout = account().logout();
        ASSERT_TRUE(waitUntilReady(logout, 10'000));
    }

    CloudAccount& account() { return scope.read(cloudAccountProvider); }
    CloudAutomation& automation() { return scope.read(cloudAutomationProvider); }
    // A copy, so a state taken before a step can be compared with the one after it.
    CloudAutomationState automationState() { return *automation().state(); }
    SettingsNotifier& settings() { return scope.read(settingsProvider); }
    void changeSettings(const Settings::Changes& changes) {
        // The changes are applied to the settings current at the time of the update, so members
        // not named keep their values.
        settings().update(
            [&changes](const Settings& current) { return current.copyWith(changes); });
    }

    // Every call on the loopback answered.
    ::testing::AssertionResult idle() {
        const CloudApi& api = scope.read(cloudApiProvider);
        // The calls are answered in real time, so this waits for the count to reach zero and
        // leaves the virtual clock alone.
        return eventually([&api] { return api.callsUnderWay() == 0; });
    }
    // Moves the virtual clock on in steps no longer than a call's time-out, waiting for the
    // calls each step starts, so that no call in flight ever sees its time-out pass.
    ::testing::AssertionResult advance(qint64 ms) {
        constexpr qint64 kStepMs = 1'000;
        while (ms > 0) {
            // 2'500 ms become steps of 1'000, 1'000 and 500.
            const qint64 step = std::min(ms, kStepMs);
            clock.advance(step);
            ms -= step;
            // A step whose calls do not settle ends the advance early, with the reason, and the
            // remaining time is not added.
            if (::testing::AssertionResult settled = idle(); !settled) {
                return settled;
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Requests the stand-in answered since the last reset, as "METHOD /path STATUS".
    static QStringList requests(const QString& pathPart = {}) {
        QStringList seen;
        const nlohmann::json state = s_standin->state();
        for (const nlohmann::json& request : state.at("requests")) {
            const QString path = QString::fromStdString(request.at("path").get<std::string>());
            // The default, empty part is contained in every path, so it selects all requests.
            if (path.contains(pathPart)) {
                seen << QStringLiteral("%1 %2 %3")
                            .arg(QString::fromStdString(request.at("method").get<std::string>()),
                                 path, QString::number(request.at("status").get<int>()));
            }
        }
        return seen;
    }
    static qsizetype heldRequests() {
        return qsizetype(s_standin->state().at("heldRequests").get<int>());
    }
    // The account's settings in the cloud: {"revision", "settings"}.
    static nlohmann::json cloudSettings(const QString& user) {
        // at() throws for a user without settings there, which fails the test at once instead of
        // passing on a null.
        return s_standin->state().at("settings").at(user.toStdString());
    }
    static nlohmann::json backups(const QString& user) {
        return s_standin->state().at("backups").at(user.toStdString());
    }

    // The automation's own folder inside the data folder.
    QString storageDir() const { return dataDir.filePath(QStringLiteral("automation")); }
    QString stateFilePath(const QString& user) const {
        // The name is in lower case, so "Alice" and "alice" share cloud-automation-alice.json.
        return storageDir() + QStringLiteral("/cloud-automation-%1.json").arg(user.toLower());
    }
    // Empty when there is no file, so a missing file and an empty one look the same here.
    QByteArray stateFile(const QString& user) const {
        QFile file(stateFilePath(user));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The order of these members matters. settingsFiles is built from dataDir and store, and the
    // scope comes last so that it is destroyed first, while the clock and folder its services use
    // still exist.
    VirtualClock clock;
    QTemporaryDir dataDir;
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    std::shared_ptr<const SettingsService> settingsFiles =
        std::make_shared<const SettingsService>(dataDir.path(), store);
    ProviderScope scope;

private:
    // Static, because SetUpTestSuite runs without a fixture object; inline, so that the header can
    // define them for every test that includes it.
    static inline std::unique_ptr<QTemporaryDir> s_configDir;
    static inline std::unique_ptr<StandinServer> s_standin;
};

}  // namespace varnek::testing
