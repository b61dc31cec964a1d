#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace varnek {

// The challenge of one feed stream: what the service bound the coming stream
// to. The session reads nonce and feedKey back from the server's handshake.
struct CatalogChallenge {
    QString nonce;    // strict base64url of 32 random bytes; also the session's HKDF salt
    QString feedKey;  // the installation public key the server bound
    qint64 accountId = 0;
    QString deviceId;
    QString platform;
    qint64 build = 0;
    std::optional<QString> scope;  // none for the catalogue
    qint64 expiresAt = 0;          // ms since 1970-01-01 UTC

    // Reads the service's answer; a missing member or one of another type
    // fails with TypeError ("scope" may be null, never absent).
    static CatalogChallenge fromAnswer(const nlohmann::json& answer);

    // The UTF-8 bytes the installation key signs to open the stream: a compact
    // JSON array binding this challenge, the stream's address, the stream's
    // key-agreement key and, when given, the peer announcement.
    QByteArray proof(const QString& streamUrl, const QString& keyAgreement,
                     const std::optional<QString>& peer) const;
};

}  // namespace varnek
