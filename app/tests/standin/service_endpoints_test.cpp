/*
 * These tests turn a made-up process environment into a ServiceEndpoints value through
 * fromEnvironment and check both the resulting addresses and what was logged on the way. With
 * nothing set, the built-in services apply, and usable overrides replace them one by one. Unusable
 * overrides fall back to the built-in address, or to an empty feed key, with a log entry naming
 * the variable. The ExtraCaTest fixture writes certificate bundles to a temporary folder and
 * follows them into the list of extra authorities and the TLS configuration.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "endpoints/service_endpoints.h"
#include "support/log_capture.h"
#include "support/servers/tls_identity.h"

namespace varnek {
namespace {

using testing::TlsIdentity;

// Starts from an empty environment, so variables set on the machine running the tests cannot leak
// in. A name given twice keeps its last value, because insert replaces.
QProcessEnvironment environmentOf(std::initializer_list<std::pair<QString, QString>> values) {
    QProcessEnvironment environment;
    for (const auto& [name, value] : values) {
        environment.insert(name, value);
    }
    return environment;
}

// Joins warnings and infos, so the checks do not depend on the level a message was logged at.
QString logged(const testing::LogCapture& log) {
    return (log.warnings() + log.infos()).join(QLatin1Char('\n'));
}

// A key that fromEnvironment accepts. The last unusable case further down differs from it only in
// the final character.
const QString kStandinKey = QStringLiteral("11qYAYKxCrfVS_7TyWQHOg7hcvPapiMlrwIaaPcHURo");

TEST(ServiceEndpoints, BuiltInValuesAreTheRealServices) {
    const ServiceEndpoints endpoints = ServiceEndpoints::fromEnvironment(QProcessEnvironment());
    EXPECT_EQ(endpoints.serviceBase, QUrl(QStringLiteral("https://api.varnek.app")));
    EXPECT_TRUE(endpoints.feedServerKey.isEmpty());
    EXPECT_EQ(endpoints.codeHostingHost, QStringLiteral("github.com"));
    EXPECT_EQ(endpoints.releaseOwner + '/' + endpoints.releaseRepository,
              QStringLiteral("tervalin/open-varnek2"));
    EXPECT_EQ(endpoints.downloadPage.fragment(), QStringLiteral("download"));
    EXPECT_EQ(endpoints.dmdataAuthBase, QUrl(QStringLiteral("https://manager.dmdata.jp")));
    EXPECT_EQ(endpoints.dmdataApiBase, QUrl(QStringLiteral("https://api.dmdata.jp")));
    EXPECT_TRUE(endpoints.extraCaCertificates.isEmpty());
    EXPECT_TRUE(endpoints.usesDefaultService());
    EXPECT_EQ(endpoints.keychainService(), QStringLiteral("Varnek"));
}

TEST(ServiceEndpoints, OverridesPointEveryAddressAtTheStandInAndAreLogged) {
    testing::LogCapture log;
    const ServiceEndpoints endpoints = ServiceEndpoints::fromEnvironment(environmentOf({
        {QStringLiteral("VARNEK_SERVICE_BASE"), QStringLiteral("https://127.0.0.1:8443/")},
        {QStringLiteral("VARNEK_FEED_KEY"), kStandinKey},
        {QStringLiteral("VARNEK_DMDATA_AUTH_BASE"), QStringLiteral("https://127.0.0.1:8443")},
        {QStringLiteral("VARNEK_DMDATA_API_BASE"), QStringLiteral("https://localhost:9000")},
    }));
    // The override ended in a slash, and the stored base has none.
    EXPECT_EQ(endpoints.serviceBase, QUrl(QStringLiteral("https://127.0.0.1:8443")));
    EXPECT_EQ(endpoints.feedServerKey, kStandinKey);
    EXPECT_EQ(endpoints.dmdataAuthBase, QUrl(QStringLiteral("https://127.0.0.1:8443")));
    EXPECT_EQ(endpoints.dmdataApiBase, QUrl(QStringLiteral("https://localhost:9000")));
    EXPECT_FALSE(endpoints.usesDefaultService());
    // The name carries the host and port of the overridden base, so it differs from the plain name
    // used with the default service.
    EXPECT_EQ(endpoints.keychainService(), QStringLiteral("Varnek (127.0.0.1:8443)"));
    for (const char* variable : {"VARNEK_SERVICE_BASE", "VARNEK_FEED_KEY",
                                 "VARNEK_DMDATA_AUTH_BASE", "VARNEK_DMDATA_API_BASE"}) {
        // Exactly one mention per variable: an override that is applied silently fails here, and
        // so does one that is reported twice.
        EXPECT_EQ(logged(log).count(QString::fromLatin1(variable)), 1) << variable;
    }
}

TEST(ServiceEndpoints, UnusableOverridesAreLoggedAndLeaveNoWrongAddress) {
    struct Case {
        const char* variable;
        const char* value;
    };
    // The address cases each break a different rule: plain http, a path beyond the root, user
    // information, no scheme, and a query. A lone trailing slash is not among them, since the test
    // above accepts it.
    const Case cases[] = {
        {"VARNEK_SERVICE_BASE", "http://127.0.0.1:8443"},
        {"VARNEK_SERVICE_BASE", "https://127.0.0.1:8443/v1"},
        {"VARNEK_SERVICE_BASE", "https://user@127.0.0.1"},
        {"VARNEK_SERVICE_BASE", "127.0.0.1:8443"},
        {"VARNEK_DMDATA_API_BASE", "https://api.example?x=1"},
        {"VARNEK_FEED_KEY", "short"},
        // 43 characters whose last one carries bits a 32-byte value cannot have.
        {"VARNEK_FEED_KEY", "11qYAYKxCrfVS_7TyWQHOg7hcvPapiMlrwIaaPcHURp"},
    };
    const ServiceEndpoints builtIn = ServiceEndpoints::builtIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        testing::LogCapture log;
        // The feed key is inserted last and would replace an earlier entry of the same name. The
        // two key cases therefore repeat their bad value here, while the address cases get the
        // good key.
        const ServiceEndpoints endpoints = ServiceEndpoints::fromEnvironment(
            environmentOf({{QString::fromLatin1(c.variable), QString::fromLatin1(c.value)},
                           {QStringLiteral("VARNEK_FEED_KEY"),
                            QString::fromLatin1(c.variable) == QStringLiteral("VARNEK_FEED_KEY")
                                ? QString::fromLatin1(c.value)
                                : kStandinKey}}));
        // Both addresses are compared in every case, since a rejected value must leave its own
        // address built in and must not touch the other one.
        EXPECT_EQ(endpoints.serviceBase, builtIn.serviceBase);
        EXPECT_EQ(endpoints.dmdataApiBase, builtIn.dmdataApiBase);
        if (QString::fromLatin1(c.variable) == QStringLiteral("VARNEK_FEED_KEY")) {
            // A signer the user did not mean is worse than none.
            EXPECT_TRUE(endpoints.feedServerKey.isEmpty());
        }
        EXPECT_TRUE(logged(log).contains(QString::fromLatin1(c.variable)));
    }
}

class ExtraCaTest : public ::testing::Test {
protected:
    // The file is closed when the local QFile goes out of scope, so the content is flushed before
    // the caller hands the path on.
    QString writeBundle(const QByteArray& pem) {
        const QString path = folder.filePath(QStringLiteral("ca-%1.pem").arg(++bundles));
        // The counter gives each bundle of a test its own name, ca-1.pem then ca-2.pem, so a later
        // one does not overwrite an earlier one that is still to be read.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pem);
        return path;
    }

    static QProcessEnvironment withExtraCa(const QString& path) {
        return environmentOf({{QStringLiteral("VARNEK_EXTRA_CA"), path}});
    }

    QTemporaryDir folder;
    int bundles = 0;
};

TEST_F(ExtraCaTest, EveryAuthorityOfTheBundleIsAddedToTheSystemOnes) {
    const TlsIdentity first = TlsIdentity::throwaway();
    const TlsIdentity second = TlsIdentity::throwaway();
    const QString path = writeBundle(first.certificate.toPem() + second.certificate.toPem());
    const ServiceEndpoints endpoints = ServiceEndpoints::fromEnvironment(withExtraCa(path));
    // List equality also fixes the order: certificates come out as they stand in the bundle.
    EXPECT_EQ(endpoints.extraCaCertificates,
              (QList<QSslCertificate>{first.certificate, second.certificate}));
    const QSslConfiguration tls = endpoints.tlsConfiguration();
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    // With an empty system list the loop below would check the extra authorities only and would
    // not notice if they had replaced the system ones.
    EXPECT_FALSE(system.isEmpty());
    for (const QSslCertificate& authority : system + endpoints.extraCaCertificates) {
        EXPECT_TRUE(tls.caCertificates().contains(authority))
            << authority.subjectDisplayName().toStdString();
    }
    EXPECT_EQ(tls.peerVerifyMode(), QSslSocket::AutoVerifyPeer);
}

TEST_F(ExtraCaTest, ABundleThatCannotBeReadInFullAddsNothing) {
    const QByteArray good = TlsIdentity::throwaway().certificate.toPem();
    QByteArray damaged = good;
    // Cuts out the middle third: of 900 bytes, 300 to 599 go. The BEGIN and END lines survive, so
    // it still looks like a certificate block but its body is broken.
    damaged.remove(damaged.size() / 3, damaged.size() / 3);
    const std::pair<const char*, QString> cases[] = {
        {"missing file", folder.filePath(QStringLiteral("absent.pem"))},
        {"not PEM", writeBundle("hello")},
        {"one damaged block of two", writeBundle(good + damaged)},
    };
    for (const auto& [label, path] : cases) {
        SCOPED_TRACE(label);
        testing::LogCapture log;
        const ServiceEndpoints endpoints = ServiceEndpoints::fromEnvironment(withExtraCa(path));
        // In the last case this covers the intact certificate too: one damaged block discards the
        // whole bundle rather than adding half of it.
        EXPECT_TRUE(endpoints.extraCaCertificates.isEmpty());
        EXPECT_TRUE(logged(log).contains(QStringLiteral("VARNEK_EXTRA_CA ignored")));
    }
}

}  // namespace
}  // namespace varnek
