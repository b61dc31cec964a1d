#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFuture>

#include <exception>

#include "crypto/secret_bytes.h"

namespace varnek::peer_payload {

// The plaintext of an AES-256-GCM payload (ciphertext, then the 16-byte tag)
// sealed with this additional data; CipherAuthenticationError when anything
// was altered.
QByteArray decrypt(const SecretBytes& key, const SecretBytes& nonce, QByteArrayView payload,
                   QByteArrayView additionalData);

// What the worker hands back: the bytes, or what stopped it.
struct Expansion {
    QByteArray bytes;
    std::exception_ptr failure;
};

// Inflates a gzip stream on a worker thread into exactly size bytes: more
// fails with FormatError "Cache length", less with "Cache expansion".
QFuture<Expansion> expand(QByteArray compressed, qsizetype size);

}  // namespace varnek::peer_payload
