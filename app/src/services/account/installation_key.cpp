/*
 * Makes an Ed25519 key pair from a 32-byte seed and signs messages with it through OpenSSL. A new
 * pair starts from random bytes and then takes the same path as a stored seed, which derives the
 * public half. The object holds plain bytes only, so signing rebuilds the OpenSSL key on each call
 * and frees it when the call ends.
 */
#include "services/account/installation_key.h"

#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "services/feed/crypto_errors.h"

namespace varnek {

namespace {

using Key = std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)>;

Key privateKeyOf(const SecretBytes& seed) {
    Key key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), size_t(seed.size())),
        EVP_PKEY_free);
    if (!key) {
        throw CryptoError("Ed25519 seed not accepted by OpenSSL");
    }
    return key;
}

}  // namespace

InstallationKey::InstallationKey(SecretBytes seed, QByteArray publicKey)
    : m_seed(std::move(seed)), m_publicKey(std::move(publicKey)) {}

InstallationKey InstallationKey::generate() {
    SecretBytes seed(kSeedSize);
    // RAND_bytes gives 1 only on success; after any other result the buffer must not be used as a
    // seed.
    if (RAND_bytes(seed.data(), int(seed.size())) != 1) {
        throw CryptoError("no random bytes for the installation key");
    }
    return fromSeed(seed.view());
}

InstallationKey InstallationKey::fromSeed(QByteArrayView seedBytes) {
    // Checked before OpenSSL sees the seed, so a wrong length is reported as the caller's mistake
    // and not as a CryptoError.
    if (seedBytes.size() != kSeedSize) {
        throw std::invalid_argument("an Ed25519 seed has 32 bytes");
    }
    SecretBytes seed(seedBytes);
    const Key key = privateKeyOf(seed);
    QByteArray publicKey(kPublicKeySize, Qt::Uninitialized);
    // Goes in as the buffer's capacity and comes back as the number of bytes written, hence the
    // second check below.
    size_t size = size_t(publicKey.size());
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(publicKey.data()),
                                    &size) != 1 ||
        size != size_t(kPublicKeySize)) {
        throw CryptoError("Ed25519 public key not available");
    }
    return InstallationKey(std::move(seed), std::move(publicKey));
}

QByteArray InstallationKey::sign(QByteArrayView message) const {
    const Key key = privateKeyOf(m_seed);
    const DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    QByteArray signature(64, Qt::Uninitialized);
    size_t size = size_t(signature.size());
    // No digest is named because Ed25519 does its own hashing and takes the whole message in one
    // call. The conditions run from left to right, so a null context never reaches OpenSSL.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.data()),
                       size_t(message.size())) != 1 ||
        size != 64) {
        throw CryptoError("Ed25519 signing failed");
    }
    return signature;
}

}  // namespace varnek
