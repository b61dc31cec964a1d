#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace varnek {

// The LAN server's own TLS identity: one self-signed certificate, which is also the root a
// phone may install, and its private key, both PEM. It belongs to the installation and is made
// once; the key never leaves its folder.
struct LocalStationIdentity {
    static constexpr char kCertificateFile[] = "varnek-local.crt";
    static constexpr char kKeyFile[] = "varnek-local.key";
    static constexpr int kValidDays = 825;

    QByteArray certificatePem;
    QByteArray keyPem;

    // Reads the identity kept in folder; when it is missing, unreadable or expired at nowMs,
    // makes a new one for 127.0.0.1 and addresses and keeps it (folder 0700, key 0600, each file
    // replaced in one step). Throws std::runtime_error with the reason when neither works.
    static LocalStationIdentity loadOrCreate(const QString& folder, qint64 nowMs,
                                             const QStringList& addresses);
};

}  // namespace varnek
