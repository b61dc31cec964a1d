/*
 * Merges three lists of certificates and remembers the last merge, so the costly system read is
 * skipped when the same question returns.
 */
#include "endpoints/trusted_authorities.h"

#include <QSet>
#include <QSslConfiguration>

namespace varnek {

TrustedAuthorities::TrustedAuthorities(SystemReader readSystem)
    : m_readSystem(std::move(readSystem)) {}

TrustedAuthorities& TrustedAuthorities::process() {
    static TrustedAuthorities authorities(&QSslConfiguration::systemCaCertificates);
    return authorities;
}

QList<QSslCertificate> TrustedAuthorities::with(const QList<QSslCertificate>& named,
                                                const QList<QSslCertificate>& extra) {
    // Held during the system read as well, so a second thread waits for the answer instead of
    // reading again.
    const std::lock_guard lock(m_mutex);
    if (m_merged && m_merged->extra == extra &&
        (m_merged->named == named || m_merged->trusted == named)) {
        return m_merged->trusted;
    }
    QList<QSslCertificate> trusted = named;
    QSet<QSslCertificate> seen(named.cbegin(), named.cend());
    for (const QList<QSslCertificate>& more : {m_readSystem(), extra}) {
        for (const QSslCertificate& certificate : more) {
            if (!seen.contains(certificate)) {
                seen.insert(certificate);
                trusted.append(certificate);
            }
        }
    }
    // Only the latest merge is kept; a call with other lists replaces it.
    m_merged = Merged{named, extra, trusted};
    return trusted;
}

}  // namespace varnek
