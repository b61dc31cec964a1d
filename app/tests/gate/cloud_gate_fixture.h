#pragma once

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <nlohmann/json.hpp>

#include "config/demo_account.h"
#include "config/device_id_service.h"
#include "endpoints/service_endpoints.h"
#include "net/network_http_client.h"
#include "platform/secrets/memory_secure_store.h"
#include "services/cloud/cloud_api.h"
#include "state/cloud_api_provider.h"
#include "state/sources/cloud_automation.h"
#include "state/sources/cloud_providers.h"
#include "support/eventually.h"
#include "support/scope_clock.h"
#include "support/servers/standin_server.h"
#include "support/virtual_clock.h"
#include "ui/gate/cloud_gate.h"
#include "ui/layout/page_stack.h"

namespace varnek::testing {

// A sign-in gate on a scope whose controller and account talk to one stand-in of the
// service (shared by the suite), with its client policy in a file the test rewrites.
class CloudGateFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        configDir = std::make_unique<QTemporaryDir>();
        // Written before the server starts with this path, so the default policy is in place from
        // its first request.
        writeClientConfig(nlohmann::json::object());
        standin = std::make_unique<StandinServer>(StandinServer::Options{
            .scriptPath = {}, .stateDir = {}, .clientConfigPath = configPath()});
    }
    static void TearDownTestSuite() {
        // The server goes first, because its config file lies in the directory removed next.
        standin.reset();
        configDir.reset();
    }

    CloudGateFixture() {
        // The server outlives the single test, so its state is reset and the default policy
        // written again here. The log position is taken after the reset and marks where this
        // test's own requests begin.
        standin->reset();
        logStart = standin->log().size();
        writeClientConfig(nlohmann::json::object());
        useClock(scope, clock);
        // serviceBase and trust are read when this factory runs, so a test that wants other values
        // must set them before the client is made.
        scope.overrideWith(cloudApiProvider, [this](ProviderScope&) {
            return std::make_unique<CloudApi>(clock, serviceBase,
                                              std::make_unique<NetworkHttpClient>(trust),
                                              std::make_shared<DeviceIdService>(
                                                  clock, dataDir.path(),
                                                  []() -> QCoro::Task<std::optional<QString>> {
                                                      // A fixed machine id keeps the result independent of
                                                      // the computer running the test.
                                                      co_return QStringLiteral("gate-test-machine");
                                                  },
                                                  [] { return QStringLiteral("gate-test"); }));
        });
        scope.overrideWith(cloudProvider, [this](ProviderScope& s) {
            ServiceEndpoints endpoints = ServiceEndpoints::builtIn();
            // Only the service address is replaced; the other endpoints stay as built in.
            endpoints.serviceBase = serviceBase;
            return std::make_unique<CloudController>(s.read(cloudApiProvider), dataDir.path(),
                                                     endpoints);
        });
        scope.overrideWith(cloudAccountProvider, [this](ProviderScope& s) {
            return std::make_unique<CloudAccount>(s.read(cloudApiProvider), clock, store);
        });
        scope.overrideWith(cloudAutomationProvider, [this](ProviderScope& s) {
            return std::make_unique<CloudAutomation>(s, dataDir.path());
        });
    }

    ~CloudGateFixture() override {
        // The stack owns the gate, so the gate is gone and starts no more calls while the wait
        // below lets the open ones finish.
        stack.reset();
        // Calls the gate started without awaiting them (session check, achievements) are
        // answered on the loopback before the scope and its client go.
        const CloudApi& api = scope.read(cloudApiProvider);
        EXPECT_TRUE(testing::eventually([&api] { return api.callsUnderWay() == 0; }));
    }

    static QString configPath() {
        return configDir->filePath(QStringLiteral("client-config.json"));
    }

    // The stand-in's policy: the defaults with the given members replaced.
    static void writeClientConfig(const nlohmann::json& changes) {
        nlohmann::json config = {{"announcement", ""},
                                 {"registrationEnabled", true},
                                 {"accountMaintenance", false},
                                 {"minimumBuild", 0},
                                 {"disabledFeatures", nlohmann::json::array()},
                                 {"disabledSources", nlohmann::json::array()}};
        // update() would throw on null, which is what an empty braced argument becomes. It
        // replaces whole top-level members, so a new disabledFeatures list takes the place of the
        // old one and is not merged into it.
        if (!changes.is_null()) {
            config.update(changes);
        }
        QFile file(configPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(config.dump()));
    }

    static DemoAccount demoAccount() {
        const nlohmann::json& account = standin->demoAccount();
        return {QString::fromStdString(account.at("user").get<std::string>()),
                QString::fromStdString(account.at("password").get<std::string>()),
                QString::fromStdString(account.at("captcha").get<std::string>())};
    }

    // Shows the gate at the bottom of a page stack; its home is a plain view.
    CloudGate& showGate(std::optional<DemoAccount> demo = {}) {
        auto made = std::make_unique<CloudGate>(
            scope,
            [this] {
                auto home = std::make_unique<QWidget>();
                home->setObjectName(QStringLiteral("home"));
                ++homesMade;
                lastHome = home.get();
                return home;
            },
            std::move(demo));
        // Taken before the stack gets ownership on the next line. The pointer is good only as long
        // as this stack lives, and a second showGate() replaces both.
        gate = made.get();
        stack = std::make_unique<PageStack>(std::move(made));
        stack->resize(800, 600);
        stack->show();
        return *gate;
    }

    bool waitForPage(CloudGate::Page page, int timeoutMs = testing::kEventuallyMs) {
        return QTest::qWaitFor([&] { return gate->page() == page; }, timeoutMs);
    }

    // The policy timer's next tick, and its request answered.
    bool refreshAndWait(const std::function<bool()>& done) {
        // Advancing the virtual clock brings the timer due at once, but the request goes over a
        // real connection, so the wait for its answer runs in real time.
        clock.advance(CloudGate::kPolicyRefreshMs);
        return QTest::qWaitFor(done, testing::kEventuallyMs);
    }

    // Returns the state by value, so the result does not follow later changes; call it again after
    // each wait.
    CloudState cloud() { return *scope.watch(cloudProvider); }
    // Requests of this test that the stand-in logged with this line.
    int requestCount(const QString& line) { return int(standin->log().mid(logStart).count(line)); }

    // Inline lets a header define these static members without a separate source file.
    static inline std::unique_ptr<QTemporaryDir> configDir;
    static inline std::unique_ptr<StandinServer> standin;

    VirtualClock clock;
    QTemporaryDir dataDir;
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    // Read from the running server, so the fixture can be built only after SetUpTestSuite().
    QUrl serviceBase = standin->baseUrl();
    // What the service's client trusts: the stand-in's authority unless a test says otherwise.
    QSslConfiguration trust = standin->clientTrust();
    // Declared after the clock, data directory, store and trust that its providers use, so it is
    // destroyed before them.
    ProviderScope scope;
    std::unique_ptr<PageStack> stack;
    CloudGate* gate = nullptr;
    qsizetype logStart = 0;
    int homesMade = 0;
    // A QPointer turns null when its widget is deleted, so a test can tell whether the last home
    // view still exists.
    QPointer<QWidget> lastHome;
};

}  // namespace varnek::testing
