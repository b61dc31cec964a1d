#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include "endpoints/tile_hosts.h"

namespace varnek {

// Every outside address the program talks to, with the TLS trust to reach it.
//
// The built-in values are the real services. A developer points the program at
// a local stand-in through environment variables, read once per process:
//   VARNEK_SERVICE_BASE      makers' API and feed origin, an https URL without path
//   VARNEK_FEED_KEY          feed signing key, 43 characters of base64url
//   VARNEK_EXTRA_CA          path of a PEM bundle trusted in addition to the system's
//   VARNEK_DMDATA_AUTH_BASE  DMDATA authorisation origin, an https URL without path
//   VARNEK_DMDATA_API_BASE   DMDATA API origin, an https URL without path
// Each override that is set is logged once. An unusable value is logged and
// ignored (the built-in value stays), except a malformed feed key, which leaves
// the key empty so the feed refuses to start instead of trusting some other
// signer. The map's tile hosts have overrides of their own (TileHosts).
// Certificate verification is never switched off: an extra CA only adds
// to the trust, and a bundle that cannot be read in full adds nothing.
struct ServiceEndpoints {
    static constexpr auto kDefaultServiceBase = "https://api.varnek.app";
    static constexpr auto kCodeHostingHost = "github.com";
    static constexpr auto kReleaseOwner = "tervalin";
    static constexpr auto kReleaseRepository = "open-varnek2";
    static constexpr auto kDownloadPage = "https://varnek.app/#download";
    static constexpr auto kDmdataAuthBase = "https://manager.dmdata.jp";
    static constexpr auto kDmdataApiBase = "https://api.dmdata.jp";
    static constexpr auto kDefaultKeychainService = "Varnek";

    // Origin of the makers' JSON API and feed (scheme, host, port; no path).
    QUrl serviceBase;
    // The feed server's Ed25519 verifying key as 43 characters of base64url;
    // empty when this build has none (the feed then fails "feed_signer_unconfigured").
    QString feedServerKey;
    // Host of the code-hosting service that publishes the releases, and the
    // owner/repository whose release downloads are accepted.
    QString codeHostingHost;
    QString releaseOwner;
    QString releaseRepository;
    // The makers' download page (fragment "download").
    QUrl downloadPage;
    // Origins of DMDATA's authorisation and API hosts.
    QUrl dmdataAuthBase;
    QUrl dmdataApiBase;
    // Authorities trusted in addition to the system's (from VARNEK_EXTRA_CA).
    QList<QSslCertificate> extraCaCertificates;
    // Where the map's street and weather tiles come from.
    TileHosts tileHosts;

    // The built-in endpoints; the feed key is the build's (CMake cache
    // variable VARNEK_FEED_SERVER_KEY, empty by default).
    static ServiceEndpoints builtIn();
    // The built-in endpoints with the overrides found in the environment.
    static ServiceEndpoints fromEnvironment(const QProcessEnvironment& environment);
    // The process's endpoints, read from its environment on first use.
    static const ServiceEndpoints& current();

    // True when serviceBase is the built-in one.
    bool usesDefaultService() const;
    // Service name under which secrets are kept in the system keychain: the
    // default name for the real service, and one naming the origin otherwise,
    // so secrets of a stand-in never mix with those of the real service.
    QString keychainService() const;
    // Settings every TLS client of the program starts from: the process
    // default with the extra authorities added to its trust.
    QSslConfiguration tlsConfiguration() const;
    // Makes tlsConfiguration() the process default, so clients that take no
    // settings of their own trust the extra authorities too.
    void installAsDefaultTrust() const;
};

}  // namespace varnek
