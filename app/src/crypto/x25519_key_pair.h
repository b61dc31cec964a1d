#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

#include "crypto/secret_bytes.h"

namespace varnek {

// An X25519 (RFC 7748) key pair: the ephemeral key of one feed stream. The
// private half is wiped when the pair is destroyed.
struct X25519KeyPair {
    static constexpr qsizetype kKeySize = 32;

    SecretBytes privateKey;
    QByteArray publicKey;  // 32 bytes

    static X25519KeyPair generate();
    // Throws std::invalid_argument unless the key has 32 bytes.
    static X25519KeyPair fromPrivateKey(SecretBytes privateKey);

    // The 32-byte shared secret with a peer's public key; nothing when the
    // agreement gives no usable secret (a low-order peer key makes it all
    // zero, which OpenSSL refuses to derive).
    std::optional<SecretBytes> sharedSecret(QByteArrayView peerPublicKey) const;
};

}  // namespace varnek
