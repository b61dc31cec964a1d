#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

#include "crypto/secret_bytes.h"

// The server side of the feed, for tests and benchmarks only: signs tokens
// and seals sessions the way the makers' server does. It is itself checked
// against the committed vectors of the independent stand-in.
namespace varnek::testing {

class Ed25519Signer {
public:
    explicit Ed25519Signer(QByteArrayView seed);  // 32 bytes
    QByteArray publicKey() const;
    QByteArray sign(QByteArrayView message) const;

private:
    QByteArray m_seed;
};

// "header.payload.signature", each part base64url of the given texts, signed
// over the two encoded parts.
QByteArray compactToken(const Ed25519Signer& signer, QByteArrayView headerJson,
                        QByteArrayView payloadJson);
// A token with the header {"alg":"EdDSA","typ":type}.
QByteArray signedToken(const Ed25519Signer& signer, const char* type,
                       const nlohmann::ordered_json& claims);

// A frame with its 4-byte big-endian length in front.
QByteArray lengthPrefixed(QByteArrayView frame);

// The server's half of one session: its ephemeral key, the client's key and
// the challenge nonce give the same keys the client derives.
class SessionSealer {
public:
    SessionSealer(QByteArrayView serverPrivateKey, QByteArrayView clientPublicKey, QString nonce);

    QString serverKeyText() const { return m_serverKeyText; }
    QString clientKeyText() const;
    // The claims of a handshake that binds this session.
    nlohmann::ordered_json handshakeClaims(const QString& feedKey, qint64 expiresAt) const;
    // Type 0x00 followed by the token.
    static QByteArray handshakeFrame(const Ed25519Signer& signer,
                                     const nlohmann::ordered_json& claims);
    // Type 0x01, the sequence, the ciphertext and the tag.
    QByteArray dataFrame(quint32 sequence, QByteArrayView plaintext) const;

private:
    QByteArray m_clientPublicKey;
    QString m_nonce;
    QString m_serverKeyText;
    QByteArray m_bindingText;
    QByteArray m_key;     // AES-256 key
    QByteArray m_nonce8;  // nonce prefix
};

}  // namespace varnek::testing
