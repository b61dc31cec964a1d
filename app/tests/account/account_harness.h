#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "config/device_id_service.h"
#include "endpoints/service_endpoints.h"
#include "net/network_http_client.h"
#include "services/cloud/cloud_api.h"
#include "services/cloud/cloud_error.h"
#include "support/fakes/fake_secure_store.h"
#include "support/servers/standin_server.h"
#include "support/task_failure.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek::testing {

// The device identity of machine id "foobar".
inline constexpr auto kDeviceId = "VK-5F21-3BED-17B6";

// One stand-in for the whole suite, whose client policy file the tests
// rewrite; a virtual clock that starts at the stand-in's own time, so session
// expiries fall where the stand-in puts them; a data folder per test.
class StandinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_configDir = std::make_unique<QTemporaryDir>();
        writeClientConfig(defaultClientConfig());
        const QString script = s_configDir->filePath(QStringLiteral("script.json"));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(catalogScript().dump()));
        file.close();
        s_standin = std::make_unique<StandinServer>(StandinServer::Options{
            .scriptPath = script, .stateDir = {}, .clientConfigPath = configPath()});
    }
    static void TearDownTestSuite() {
        s_standin.reset();
        s_configDir.reset();
    }

    void SetUp() override {
        writeClientConfig(defaultClientConfig());
        s_standin->reset();
    }
    void TearDown() override {
        EXPECT_TRUE(s_standin->findings().empty()) << s_standin->findings().dump();
    }

    static StandinServer& standin() { return *s_standin; }

    // A catalogue that delivers one (empty) list and one status per connection.
    static nlohmann::json catalogScript() {
        return {{"streams",
                 {{"catalog",
                   {{"sessionMs", 60'000},
                    {"steps",
                     {{{"at", 0}, {"type", "directory"}, {"sources", nlohmann::json::array()}},
                      {{"at", 0},
                       {"type", "list"},
                       {"kind", "snapshot"},
                       {"source", "jmaList"},
                       {"events", nlohmann::json::array()}},
                      {{"at", 0},
                       {"type", "status"},
                       {"source", "emsc"},
                       {"status", "disabled"}}}}}}}}};
    }
    // The endpoints of the suite's stand-in: its feed signer and its authority.
    static ServiceEndpoints endpoints() {
        ServiceEndpoints values = ServiceEndpoints::builtIn();
        values.serviceBase = s_standin->baseUrl();
        values.feedServerKey = s_standin->serverKey();
        values.extraCaCertificates = QSslCertificate::fromPath(s_standin->caPemPath());
        return values;
    }
    // Feed challenges are valid from the stand-in's time on: the wall clock
    // runs a little ahead of it, as a client's clock may.
    void resyncWall() { clock.setWallMs(Clock::system().nowMs() + 10'000); }

    static nlohmann::json defaultClientConfig() {
        return {{"announcement", ""},
                {"registrationEnabled", true},
                {"accountMaintenance", false},
                {"minimumBuild", 0},
                {"disabledFeatures", nlohmann::json::array()},
                {"disabledSources", nlohmann::json::array()}};
    }
    static void writeClientConfig(const nlohmann::json& config) {
        QFile file(configPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(config.dump()));
    }

    // A client of the suite's stand-in, or of another one.
    std::unique_ptr<CloudApi> makeApi() { return makeApi(*s_standin); }
    std::unique_ptr<CloudApi> makeApi(const StandinServer& server) {
        return makeApi(server.baseUrl(), server.clientTrust());
    }
    // A client of a service that cannot be reached: nobody listens on its port.
    std::unique_ptr<CloudApi> makeUnreachableApi() {
        return makeApi(QUrl(QStringLiteral("https://127.0.0.1:1")), s_standin->clientTrust());
    }
    // A client of any server.
    std::unique_ptr<CloudApi> makeApi(const QUrl& base, const QSslConfiguration& trust) {
        auto identities = std::make_shared<DeviceIdService>(
            clock, data.filePath(QStringLiteral("identity")),
            []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("foobar"); },
            [] { return QStringLiteral("host-a"); });
        return std::make_unique<CloudApi>(clock, base, std::make_unique<NetworkHttpClient>(trust),
                                          std::move(identities));
    }

protected:
    // Requests the stand-in answered since the last reset, as "METHOD /path".
    // The armed faults are taken when their request reaches the stand-in, before
    // any delay they ask for: an empty book means the request is in the service.
    static bool armedFaultsTaken() { return s_standin->state().at("armedFaults").empty(); }

    static QStringList requests() {
        QStringList seen;
        const nlohmann::json state = s_standin->state();
        for (const nlohmann::json& request : state.at("requests")) {
            seen << QString::fromStdString(request.at("method").get<std::string>() + ' ' +
                                           request.at("path").get<std::string>());
        }
        return seen;
    }

    VirtualClock clock{Clock::system().nowMs()};
    QTemporaryDir data;

private:
    static QString configPath() {
        return s_configDir->filePath(QStringLiteral("client-config.json"));
    }

    static inline std::unique_ptr<QTemporaryDir> s_configDir;
    static inline std::unique_ptr<StandinServer> s_standin;
};

}  // namespace varnek::testing
