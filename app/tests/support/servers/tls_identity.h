#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

namespace varnek::testing {

// A throw-away certificate for 127.0.0.1 made for one test run.
struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;

    static TlsIdentity throwaway();

    // Client settings that trust this certificate and nothing else.
    QSslConfiguration clientTrust() const;
};

}  // namespace varnek::testing
