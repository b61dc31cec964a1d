#pragma once

#include <QByteArrayView>

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

namespace varnek {

// Checks Ed25519 (RFC 8032) signatures against one public key.
class Ed25519Verifier {
public:
    static constexpr qsizetype kKeySize = 32;
    static constexpr qsizetype kSignatureSize = 64;

    // Takes the 32 bytes of the public key; throws std::invalid_argument for
    // another size.
    explicit Ed25519Verifier(QByteArrayView publicKey);
    ~Ed25519Verifier();
    Ed25519Verifier(Ed25519Verifier&&) noexcept;
    Ed25519Verifier& operator=(Ed25519Verifier&&) noexcept;

    // False for a signature of another size or one that does not verify.
    bool verify(QByteArrayView message, QByteArrayView signature) const;

private:
    struct KeyFree {
        void operator()(EVP_PKEY* key) const;
    };
    std::unique_ptr<EVP_PKEY, KeyFree> m_key;
};

}  // namespace varnek
