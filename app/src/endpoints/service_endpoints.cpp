/*
 * Assembles the program's service addresses and TLS trust from built-in values and environment
 * overrides. fromEnvironment() starts with builtIn() and lets helpers replace single fields after
 * checking the text and logging the outcome; current() does this once and shares the result. The
 * extra certificates go through tlsConfiguration(), which merges them with the default and system
 * authorities, and installAsDefaultTrust() makes that merge the process default.
 */
#include "endpoints/service_endpoints.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

#include "endpoints/trusted_authorities.h"

#ifndef VARNEK_FEED_SERVER_KEY
#define VARNEK_FEED_SERVER_KEY ""
#endif

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcEndpoints, "varnek.services.endpoints")

const QString kServiceBaseVariable = QStringLiteral("VARNEK_SERVICE_BASE");
const QString kFeedKeyVariable = QStringLiteral("VARNEK_FEED_KEY");
const QString kExtraCaVariable = QStringLiteral("VARNEK_EXTRA_CA");
const QString kDmdataAuthVariable = QStringLiteral("VARNEK_DMDATA_AUTH_BASE");
const QString kDmdataApiVariable = QStringLiteral("VARNEK_DMDATA_API_BASE");

// An https origin: scheme, host and optional port, no user, path, query or fragment.
std::optional<QUrl> readOrigin(const QString& text) {
    // Strict parsing rejects malformed text instead of repairing it.
    const QUrl url(text, QUrl::StrictMode);
    const bool bare = url.path().isEmpty() || url.path() == QStringLiteral("/");
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || !bare || url.hasQuery() || url.hasFragment()) {
        return std::nullopt;
    }
    // Rebuilt from the checked parts, so a lone trailing slash disappears; without a port, port()
    // is -1 and setPort(-1) adds none.
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    origin.setPort(url.port());
    return origin;
}

// 43 base64url characters carry 258 bits, two more than 32 bytes need. Those two must be zero,
// which leaves the last character 16 choices, every fourth of the alphabet: A is 0, E is 4, and so
// on up to 8 at 60.
bool isFeedKeyText(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{42}[AEIMQUYcgkosw048]$"));
    return shape.match(text).hasMatch();
}

void overrideOrigin(const QProcessEnvironment& environment, const QString& variable, QUrl& target) {
    if (!environment.contains(variable)) {
        return;
    }
    const QString text = environment.value(variable);
    if (const std::optional<QUrl> origin = readOrigin(text)) {
        target = *origin;
        qCInfo(lcEndpoints).noquote() << variable << "set: using" << target.toString();
    } else {
        qCWarning(lcEndpoints).noquote()
            << variable << "ignored: not an https origin without path:" << text;
    }
}

void overrideFeedKey(const QProcessEnvironment& environment, QString& target) {
    if (!environment.contains(kFeedKeyVariable)) {
        return;
    }
    const QString text = environment.value(kFeedKeyVariable);
    if (isFeedKeyText(text)) {
        target = text;
        qCInfo(lcEndpoints).noquote() << kFeedKeyVariable << "set: feed signer" << target;
    } else {
        target.clear();
        qCWarning(lcEndpoints).noquote()
            << kFeedKeyVariable
            << "is not 43 characters of base64url: the feed has no signer this run";
    }
}

// Every certificate of the bundle, or none when any block in it is unreadable.
QList<QSslCertificate> readCaBundle(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcEndpoints).noquote()
            << kExtraCaVariable << "ignored: cannot read" << path << ":" << file.errorString();
        return {};
    }
    const QByteArray pem = file.readAll();
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    // Counts the blocks to notice one the parser dropped: 3 markers but 2 certificates reject the
    // whole bundle. A file without markers would match 0 to 0, so that case is tested separately.
    const qsizetype blocks = pem.count("-----BEGIN CERTIFICATE-----");
    const bool allRead = std::none_of(certificates.begin(), certificates.end(),
                                      [](const QSslCertificate& c) { return c.isNull(); });
    if (blocks == 0 || certificates.size() != blocks || !allRead) {
        qCWarning(lcEndpoints).noquote()
            << kExtraCaVariable << "ignored:" << path << "is not a bundle of PEM certificates";
        return {};
    }
    qCInfo(lcEndpoints).noquote() << kExtraCaVariable << "set: trusting the" << certificates.size()
                                  << "authorities of" << path << "besides the system ones";
    return certificates;
}

}  // namespace

ServiceEndpoints ServiceEndpoints::builtIn() {
    return ServiceEndpoints{
        .serviceBase = QUrl(QString::fromLatin1(kDefaultServiceBase)),
        .feedServerKey = QStringLiteral(VARNEK_FEED_SERVER_KEY),
        .codeHostingHost = QString::fromLatin1(kCodeHostingHost),
        .releaseOwner = QString::fromLatin1(kReleaseOwner),
        .releaseRepository = QString::fromLatin1(kReleaseRepository),
        .downloadPage = QUrl(QString::fromLatin1(kDownloadPage)),
        .dmdataAuthBase = QUrl(QString::fromLatin1(kDmdataAuthBase)),
        .dmdataApiBase = QUrl(QString::fromLatin1(kDmdataApiBase)),
        .extraCaCertificates = {},
        .tileHosts = TileHosts::builtIn(),
    };
}

ServiceEndpoints ServiceEndpoints::fromEnvironment(const QProcessEnvironment& environment) {
    ServiceEndpoints endpoints = builtIn();
    overrideOrigin(environment, kServiceBaseVariable, endpoints.serviceBase);
    overrideFeedKey(environment, endpoints.feedServerKey);
    if (environment.contains(kExtraCaVariable)) {
        // A rejected bundle comes back empty, which leaves the same trust as an unset variable.
        endpoints.extraCaCertificates = readCaBundle(environment.value(kExtraCaVariable));
    }
    overrideOrigin(environment, kDmdataAuthVariable, endpoints.dmdataAuthBase);
    overrideOrigin(environment, kDmdataApiVariable, endpoints.dmdataApiBase);
    endpoints.tileHosts = TileHosts::fromEnvironment(environment);
    return endpoints;
}

const ServiceEndpoints& ServiceEndpoints::current() {
    // Initialised once on the first call, even with several threads asking; later changes to the
    // environment have no effect.
    static const ServiceEndpoints endpoints =
        fromEnvironment(QProcessEnvironment::systemEnvironment());
    return endpoints;
}

// Compares values, so an override naming the default origin, even with a trailing slash that
// readOrigin drops, still counts as the default service.
bool ServiceEndpoints::usesDefaultService() const {
    return serviceBase == QUrl(QString::fromLatin1(kDefaultServiceBase));
}

QString ServiceEndpoints::keychainService() const {
    const QString name = QString::fromLatin1(kDefaultKeychainService);
    if (usesDefaultService()) {
        return name;
    }
    // A base on localhost port 8443 gives "Varnek (localhost:8443)". Changing this format would
    // make secrets already stored under the old name impossible to find.
    return name + QStringLiteral(" (") + serviceBase.authority() + QLatin1Char(')');
}

QSslConfiguration ServiceEndpoints::tlsConfiguration() const {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Without extra authorities the default is returned unchanged, so Qt goes on loading the
    // system ones on demand.
    if (extraCaCertificates.isEmpty()) {
        return tls;
    }
    // Naming authorities switches off Qt's loading of the system ones on demand, so they are
    // named here too.
    tls.setCaCertificates(
        TrustedAuthorities::process().with(tls.caCertificates(), extraCaCertificates));
    return tls;
}

void ServiceEndpoints::installAsDefaultTrust() const {
    // Connections opened earlier keep their old settings, so this belongs before the first one.
    // Calling it again is cheap: the default then names the merged list, which TrustedAuthorities
    // recognises as its own answer.
    QSslConfiguration::setDefaultConfiguration(tlsConfiguration());
}

}  // namespace varnek
