#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "crypto/secret_bytes.h"

namespace varnek {

// An Ed25519 (RFC 8032) signing key: the installation key that proves to the
// feed which installation opens a stream. The seed is the whole secret; it is
// wiped when the pair is destroyed.
class Ed25519KeyPair {
public:
    static constexpr qsizetype kSeedSize = 32;
    static constexpr qsizetype kPublicKeySize = 32;
    static constexpr qsizetype kSignatureSize = 64;

    // Throws std::invalid_argument unless the seed has 32 bytes.
    explicit Ed25519KeyPair(SecretBytes seed);
    static Ed25519KeyPair generate();

    // What secure storage keeps to make the same pair again.
    const SecretBytes& seed() const { return m_seed; }
    const QByteArray& publicKey() const { return m_publicKey; }
    // The 64-byte signature of the message.
    QByteArray sign(QByteArrayView message) const;

private:
    SecretBytes m_seed;
    QByteArray m_publicKey;
};

}  // namespace varnek
