/*
 * Holds one public key in OpenSSL's form and checks signatures against it. The constructor imports
 * the key once, and verify() builds a fresh context for each call. A signature that does not match
 * is answered with false, while trouble in setting up OpenSSL is thrown as CryptoError.
 */
#include "crypto/ed25519_verifier.h"

#include <stdexcept>

#include <openssl/evp.h>

#include "crypto/crypto_errors.h"

namespace varnek {

void Ed25519Verifier::KeyFree::operator()(EVP_PKEY* key) const {
    EVP_PKEY_free(key);
}

Ed25519Verifier::Ed25519Verifier(QByteArrayView publicKey) {
    if (publicKey.size() != kKeySize) {
        throw std::invalid_argument("An Ed25519 public key has 32 bytes");
    }
    // The unique_ptr owns the key from here on and frees it through KeyFree.
    m_key.reset(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.data()),
        size_t(publicKey.size())));
    if (!m_key) {
        throw CryptoError("Ed25519 key not accepted by OpenSSL");
    }
}

Ed25519Verifier::~Ed25519Verifier() = default;
// Moving leaves the source without a key, so it must not verify again until it is assigned a new
// one.
Ed25519Verifier::Ed25519Verifier(Ed25519Verifier&&) noexcept = default;
Ed25519Verifier& Ed25519Verifier::operator=(Ed25519Verifier&&) noexcept = default;

bool Ed25519Verifier::verify(QByteArrayView message, QByteArrayView signature) const {
    if (signature.size() != kSignatureSize) {
        return false;
    }
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(),
                                                                     EVP_MD_CTX_free);
    if (!context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, m_key.get()) != 1) {
        throw CryptoError("Ed25519 verification could not start");
    }
    // OpenSSL answers 1 only for a match; 0 and negative results both become false here.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char*>(message.data()),
                            size_t(message.size())) == 1;
}

}  // namespace varnek
