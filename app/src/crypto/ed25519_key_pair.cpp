/*
 * Derives an Ed25519 public key from a secret seed and signs messages with it. Only the seed and
 * the public key are stored; the OpenSSL key object is rebuilt from the seed when needed.
 * generate() draws a random seed and passes it through the same constructor as a stored one.
 */
#include "crypto/ed25519_key_pair.h"

#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "crypto/crypto_errors.h"

namespace varnek {
namespace {

using Key = std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)>;

// OpenSSL's copy of the private key is cleansed when the key is freed.
Key signingKeyOf(const SecretBytes& seed) {
    Key key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), size_t(seed.size())),
        EVP_PKEY_free);
    if (!key) {
        throw CryptoError("Ed25519 private key not accepted by OpenSSL");
    }
    return key;
}

}  // namespace

Ed25519KeyPair::Ed25519KeyPair(SecretBytes seed) : m_seed(std::move(seed)) {
    // The seed has already been moved into the member, so the check reads m_seed; the parameter no
    // longer holds it.
    if (m_seed.size() != kSeedSize) {
        throw std::invalid_argument("An Ed25519 seed has 32 bytes");
    }
    const Key key = signingKeyOf(m_seed);
    m_publicKey = QByteArray(kPublicKeySize, Qt::Uninitialized);
    // In: the room in the buffer. Out: the bytes written, which must be exactly 32.
    size_t size = size_t(m_publicKey.size());
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(m_publicKey.data()),
                                    &size) != 1 ||
        size != size_t(kPublicKeySize)) {
        throw CryptoError("Ed25519 public key not available");
    }
}

Ed25519KeyPair Ed25519KeyPair::generate() {
    SecretBytes seed(kSeedSize);
    // RAND_priv_bytes draws from OpenSSL's generator for private values, separate from the one for
    // public random bytes.
    if (RAND_priv_bytes(seed.data(), int(seed.size())) != 1) {
        throw CryptoError("No random bytes for an Ed25519 seed");
    }
    return Ed25519KeyPair(std::move(seed));
}

QByteArray Ed25519KeyPair::sign(QByteArrayView message) const {
    // The OpenSSL key lives only for this call and is freed on every way out, exceptions included.
    const Key key = signingKeyOf(m_seed);
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(),
                                                                     EVP_MD_CTX_free);
    QByteArray signature(kSignatureSize, Qt::Uninitialized);
    size_t size = size_t(signature.size());
    // No digest is named because Ed25519 does its own hashing. It also needs the whole message at
    // once, so there is no update step.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.data()),
                       size_t(message.size())) != 1 ||
        size != size_t(kSignatureSize)) {
        throw CryptoError("Ed25519 signing failed");
    }
    return signature;
}

}  // namespace varnek
