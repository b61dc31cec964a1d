/*
 * Creates X25519 key pairs and computes shared secrets through OpenSSL's EVP interface. Both
 * factories end in publicKeyOf, which reads the public half from the same EVP key that holds the
 * private one. sharedSecret rebuilds an EVP key from the stored raw bytes on each call. Failures
 * of OpenSSL throw, while an agreement without a usable secret returns nothing.
 */
#include "crypto/x25519_key_pair.h"
#include <memory>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/proverr.h>

#include "crypto/crypto_errors.h"
#include "crypto/openssl_bytes.h"

namespace varnek {
namespace {

using Key = std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, void (*)(EVP_PKEY_CTX*)>;

Key privateKeyOf(const SecretBytes& privateKey) {
    Key key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, privateKey.data(),
                                         size_t(privateKey.size())),
            EVP_PKEY_free);
    if (!key) {
        throw CryptoError("X25519 private key not accepted by OpenSSL");
    }
    return key;
}

QByteArray publicKeyOf(EVP_PKEY* key) {
    QByteArray publicKey(X25519KeyPair::kKeySize, Qt::Uninitialized);
    // Holds the room in the buffer going in and the bytes written coming out, so a different
    // length is caught below.
    size_t size = size_t(publicKey.size());
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(publicKey.data()),
                                    &size) != 1 ||
        size != size_t(X25519KeyPair::kKeySize)) {
        throw CryptoError("X25519 public key not available");
    }
    return publicKey;
}

// Combines every byte without stopping at the first nonzero one, so the number of steps does not
// depend on the secret's content.
bool allZero(const SecretBytes& bytes) {
    unsigned char any = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        any |= bytes.data()[i];
    }
    return any == 0;
}

}  // namespace

X25519KeyPair X25519KeyPair::generate() {
    const KeyContext context(EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY* generated = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
        EVP_PKEY_keygen(context.get(), &generated) != 1) {
        throw CryptoError("X25519 key generation failed");
    }
    // Owned at once, so the throws below still free the key.
    const Key key(generated, EVP_PKEY_free);
    SecretBytes privateKey(kKeySize);
    size_t size = size_t(privateKey.size());
    if (EVP_PKEY_get_raw_private_key(key.get(), privateKey.data(), &size) != 1 ||
        size != size_t(kKeySize)) {
        throw CryptoError("X25519 private key not available");
    }
    return {std::move(privateKey), publicKeyOf(key.get())};
}

X25519KeyPair X25519KeyPair::fromPrivateKey(SecretBytes privateKey) {
    if (privateKey.size() != kKeySize) {
        throw std::invalid_argument("An X25519 private key has 32 bytes");
    }
    // Reads the private bytes before they are moved into the result below.
    const Key key = privateKeyOf(privateKey);
    QByteArray publicKey = publicKeyOf(key.get());
    return {std::move(privateKey), std::move(publicKey)};
}

std::optional<SecretBytes> X25519KeyPair::sharedSecret(QByteArrayView peerPublicKey) const {
    if (peerPublicKey.size() != kKeySize) {
        throw std::invalid_argument("An X25519 public key has 32 bytes");
    }
    const Key own = privateKeyOf(privateKey);
    const Key peer(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, opensslBytes(peerPublicKey),
                                    size_t(peerPublicKey.size())),
        EVP_PKEY_free);
    const KeyContext context(EVP_PKEY_CTX_new(own.get(), nullptr), EVP_PKEY_CTX_free);
    // A peer key that OpenSSL will not load also ends here as an exception, not as an empty
    // result.
    if (!peer || !context || EVP_PKEY_derive_init(context.get()) != 1 ||
        EVP_PKEY_derive_set_peer(context.get(), peer.get()) != 1) {
        throw CryptoError("X25519 agreement could not start");
    }
    SecretBytes secret(kKeySize);
    size_t size = size_t(secret.size());
    // Empties this thread's error queue, so the error read after a failed derive belongs to that
    // call.
    ERR_clear_error();
    if (EVP_PKEY_derive(context.get(), secret.data(), &size) != 1) {
        // OpenSSL 3 checks the result and refuses an all-zero secret with this
        // reason; anything else is a failure of OpenSSL itself.
        const unsigned long error = ERR_peek_last_error();
        ERR_clear_error();
        // Reason codes are numbered per library, so the library has to match as well.
        if (ERR_GET_LIB(error) == ERR_LIB_PROV &&
            ERR_GET_REASON(error) == PROV_R_FAILED_DURING_DERIVATION) {
            return std::nullopt;
        }
        throw CryptoError("X25519 agreement failed");
    }
    // Checks the result again on the success path, so an all-zero secret is not returned even when
    // the derive call accepts it.
    if (size != size_t(kKeySize) || allZero(secret)) {
        return std::nullopt;
    }
    return secret;
}

}  // namespace varnek
