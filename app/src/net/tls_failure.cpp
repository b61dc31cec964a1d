/*
 * Turns Qt's list of certificate errors into one line of text and wraps it in a TlsError.
 * refusal() builds on describe(), which takes the short wording for an error from kindOf() and
 * adds Qt's own text.
 */
#include "net/tls_failure.h"

#include <QSslError>
#include <QStringList>

namespace varnek::tls_failure {
namespace {

QString kindOf(QSslError::SslError error) {
    switch (error) {
        case QSslError::HostNameMismatch:
            return QStringLiteral("host name mismatch");
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
        case QSslError::CertificateRejected:
            return QStringLiteral("certificate not trusted");
        case QSslError::CertificateExpired:
            return QStringLiteral("certificate expired");
        case QSslError::CertificateNotYetValid:
            return QStringLiteral("certificate not yet valid");
        case QSslError::CertificateRevoked:
            return QStringLiteral("certificate revoked");
        // Codes without a wording of their own land here; the text in brackets still tells them
        // apart.
        default:
            return QStringLiteral("certificate refused");
    }
}

}  // namespace

QString describe(const QList<QSslError>& errors) {
    QStringList reasons;
    for (const QSslError& error : errors) {
        const QString reason =
            kindOf(error.error()) + QStringLiteral(" (") + error.errorString() + u')';
        // Compares wording and Qt text together: two untrusted-certificate errors with different
        // texts both stay, while identical ones collapse into the first.
        if (!reasons.contains(reason)) {
            reasons.append(reason);
        }
    }
    return reasons.join(QStringLiteral("; "));
}

TlsError refusal(const QString& authority, const QList<QSslError>& errors) {
    // Both values go into one arg() call, so a "%2" inside the authority is not replaced.
    return TlsError(QStringLiteral("TLS with %1 refused: %2").arg(authority, describe(errors)),
                    QUrl(QStringLiteral("https://") + authority));
}

}  // namespace varnek::tls_failure
