#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

// The feed server's side of peer sharing, for tests and benchmarks only:
// sealed payloads and the descriptors that point at them.
namespace varnek::testing {

struct SealedPeerPayload {
    QByteArray key;        // 32 bytes
    QByteArray iv;         // 12 bytes
    QByteArray plaintext;  // the product's JSON text
    QByteArray payload;    // AES-256-GCM ciphertext of its gzip, then the tag
    QString hash;          // base64url SHA-256 of the plaintext
    QString integrity;     // base64url SHA-256 of the payload
};

// Seals the compact JSON text of value with a fresh key and nonce.
SealedPeerPayload sealPeerPayload(const nlohmann::json& value);
// Seals exactly these plaintext bytes; a claimed hash other than their own
// makes a payload whose tag holds but whose plaintext is not what it claims.
SealedPeerPayload sealPeerBytes(const QByteArray& plaintext, const QString& claimedHash = {});

// A JSON text of exactly size characters that gzip barely shrinks, the same
// for the same seed: a payload near the size limits.
QByteArray incompressibleJson(qsizetype size, quint32 seed);

// A descriptor of the payload for a scope, with the payload inline.
nlohmann::json inlineDescriptor(const SealedPeerPayload& sealed, const QString& scopeKey);
// The same without the payload: it must come from a holder.
nlohmann::json heldDescriptor(const SealedPeerPayload& sealed, const QString& scopeKey);

}  // namespace varnek::testing
