#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "clock/clock.h"
#include "endpoints/service_endpoints.h"
#include "services/ntp/ntp_clock.h"
#include "support/servers/standin_server.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

using testing::StandinServer;

// The time probe against the real stand-in, with the endpoints an environment gives.
class StandinTrustTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { standin = std::make_unique<StandinServer>(); }
    static void TearDownTestSuite() { standin.reset(); }

    // Without a value the variable stays unset, which is a different case from naming a bundle
    // that cannot be used.
    QProcessEnvironment environment(const std::optional<QString>& extraCa) const {
        QProcessEnvironment values;
        values.insert(QStringLiteral("VARNEK_SERVICE_BASE"), standin->baseUrl().toString());
        if (extraCa) {
            values.insert(QStringLiteral("VARNEK_EXTRA_CA"), *extraCa);
        }
        return values;
    }

    static bool syncsWith(const QProcessEnvironment& values) {
        const ServiceEndpoints endpoints = ServiceEndpoints::fromEnvironment(values);
        NtpClock ntp(Clock::system(), endpoints.serviceBase, endpoints.tlsConfiguration());
        // A refused sync must still finish, so completion is expected here in both outcomes and
        // success is read from synced() afterwards.
        EXPECT_TRUE(testing::waitUntilReady(ntp.syncNow()));
        return ntp.synced();
    }

    static inline std::unique_ptr<StandinServer> standin;
};

TEST_F(StandinTrustTest, SyncsWithTheStandInWhenItsAuthorityIsAdded) {
    const qsizetype before = standin->log().count(QStringLiteral("GET /v1/time 200"));
    EXPECT_TRUE(syncsWith(environment(standin->caPemPath())));
    EXPECT_EQ(standin->log().count(QStringLiteral("GET /v1/time 200")), before + 1);
}

TEST_F(StandinTrustTest, WithoutTheAuthorityOrWithABadBundleTheCertificateIsRefused) {
    QTemporaryDir folder;
    const QString badBundle = folder.filePath(QStringLiteral("bad.pem"));
    QFile file(badBundle);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The PEM markers are right but the body is no certificate. The file is closed before the loop
    // so that its content is on disk when the endpoints read it.
    file.write("-----BEGIN CERTIFICATE-----\nnot a certificate\n-----END CERTIFICATE-----\n");
    file.close();
    // The status is left out of the search text, so a request answered with an error would be
    // counted as well.
    const qsizetype before = standin->log().count(QStringLiteral("GET /v1/time"));
    for (const std::optional<QString>& extraCa :
         {std::optional<QString>(), std::optional(badBundle)}) {
        SCOPED_TRACE(extraCa.value_or(QStringLiteral("no VARNEK_EXTRA_CA")).toStdString());
        EXPECT_FALSE(syncsWith(environment(extraCa)));
    }
    EXPECT_EQ(standin->log().count(QStringLiteral("GET /v1/time")), before)
        << "no request may pass an untrusted handshake";
}

TEST_F(StandinTrustTest, AnArmedRefusalReachesTheClockOnce) {
    // Clears what earlier tests left behind, as the request list below must hold exactly the two
    // syncs of this test.
    standin->reset();
    standin->arm({{"on", "api"}, {"status", 503}, {"code", "server_busy"}});
    const QProcessEnvironment trusted = environment(standin->caPemPath());
    // The armed 503 is used up by the first sync, so the second one, with the same environment,
    // gets a 200.
    EXPECT_FALSE(syncsWith(trusted));
    EXPECT_TRUE(syncsWith(trusted));
    const nlohmann::json requests = standin->state().at("requests");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].at("status"), 503);
    EXPECT_EQ(requests[1].at("status"), 200);
    EXPECT_TRUE(standin->findings().empty()) << standin->findings().dump();
}

}  // namespace
}  // namespace varnek
