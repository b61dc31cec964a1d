#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <memory>

#include "crypto/secret_bytes.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace varnek {

// The keys of one feed session and the opening of its data frames.
// HKDF-SHA-256 turns the shared secret into 40 bytes: an AES-256 key and an
// 8-byte nonce prefix. A frame's GCM nonce is that prefix followed by its 4
// sequence bytes; its associated data is the binding text followed by its
// first 5 bytes (type and sequence). Every key byte is wiped on destruction.
class SessionCipher {
public:
    static constexpr qsizetype kHeaderSize = 5;  // type byte and sequence
    static constexpr qsizetype kTagSize = 16;

    // The shared secret and the derived key material are wiped before this
    // returns, also when it fails.
    SessionCipher(SecretBytes sharedSecret, QByteArrayView salt, QByteArray bindingText);
    ~SessionCipher();
    SessionCipher(const SessionCipher&) = delete;
    SessionCipher& operator=(const SessionCipher&) = delete;

    // The plaintext of a data frame of at least kHeaderSize + 1 + kTagSize
    // bytes; throws CipherAuthenticationError when the frame was altered.
    QByteArray open(QByteArrayView frame);

private:
    struct ContextFree {
        void operator()(EVP_CIPHER_CTX* context) const;
    };

    QByteArray m_bindingText;
    SecretBytes m_nonce{12};  // prefix, then the sequence of the frame being opened
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> m_context;  // holds the AES key schedule
};

// HKDF (RFC 5869) with HMAC-SHA-256.
SecretBytes hkdfSha256(const SecretBytes& inputKey, QByteArrayView salt, QByteArrayView info,
                       qsizetype length);

}  // namespace varnek
