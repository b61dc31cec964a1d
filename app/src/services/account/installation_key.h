#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "services/feed/secret_bytes.h"

namespace varnek {

// The Ed25519 key pair of this installation: its public half is bound to the
// account at sign-in, its private half signs every feed handshake. Only the
// 32-byte seed is kept; it is wiped when the pair goes.
class InstallationKey {
public:
    static constexpr qsizetype kSeedSize = 32;
    static constexpr qsizetype kPublicKeySize = 32;

    static InstallationKey generate();
    // Throws std::invalid_argument unless the seed has 32 bytes.
    static InstallationKey fromSeed(QByteArrayView seed);

    const SecretBytes& seed() const { return m_seed; }
    const QByteArray& publicKey() const { return m_publicKey; }
    // The 64-byte Ed25519 signature of the message.
    QByteArray sign(QByteArrayView message) const;

private:
    InstallationKey(SecretBytes seed, QByteArray publicKey);

    SecretBytes m_seed;
    QByteArray m_publicKey;
};

}  // namespace varnek
