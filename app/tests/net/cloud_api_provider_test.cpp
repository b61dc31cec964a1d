/*
 * Runs one cloud request through the shared provider against a local TLS server, whose address and
 * certificate reach the provider through environment variables set before it is first read.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "state/cloud_api_provider.h"
#include "support/servers/local_http_server.h"
#include "support/task_wait.h"

namespace varnek::testing {
namespace {

// The endpoints are read once per process; no other case of this program reads them.
TEST(CloudApiProvider, SendsToTheServiceBaseTrustingTheExtraAuthority) {
    const TlsIdentity tls = TlsIdentity::throwaway();
    LocalHttpServer server(tls);
    server.setHandler([](const HttpRequest&) {
        return HttpResponse{200, R"({"unixMillis":1})", {}};
    });
    QTemporaryDir dir;
    const QString caPath = dir.filePath(QStringLiteral("ca.pem"));
    QFile ca(caPath);
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
    ca.write(tls.certificate.toPem());
    // Closing flushes the certificate to disk. The provider is handed only the path, so the file
    // has to be complete before the first read.
    ca.close();
    qputenv("VARNEK_DATA_DIR", dir.path().toUtf8());
    qputenv("VARNEK_SERVICE_BASE", server.baseUrl().toString().toUtf8());
    qputenv("VARNEK_EXTRA_CA", caPath.toUtf8());

    {
        // The scope is destroyed at the end of this block, before the variables are unset and
        // before the server and the folder it was pointed at go away.
        ProviderScope scope;
        auto answer = scope.read(cloudApiProvider).request(QStringLiteral("/v1/time"));
        ASSERT_TRUE(waitUntilReady(answer));
        EXPECT_EQ(resultOf(answer)["unixMillis"], 1);
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].target, "/v1/time");
        EXPECT_TRUE(server.requests()[0].headers.at("x-varnek-device").startsWith("VK-"));
    }
    qunsetenv("VARNEK_DATA_DIR");
    qunsetenv("VARNEK_SERVICE_BASE");
    qunsetenv("VARNEK_EXTRA_CA");
}

}  // namespace
}  // namespace varnek::testing
