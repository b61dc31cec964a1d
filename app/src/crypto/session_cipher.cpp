/*
 * Derives an AES-256-GCM key and nonce prefix from a shared secret, then decrypts and
 * authenticates frames with them. The constructor runs hkdfSha256 once, stores the prefix in
 * m_nonce and loads the key into m_context. Each open() completes the nonce with the frame's
 * sequence and restarts that same context, so calls on one object must not overlap.
 */
#include "crypto/session_cipher.h"
#include <climits>
#include <cstring>
#include <stdexcept>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include "crypto/crypto_errors.h"
#include "crypto/openssl_bytes.h"

namespace varnek {
namespace {

constexpr qsizetype kAesKeySize = 32;
constexpr qsizetype kNoncePrefixSize = 8;

}  // namespace

SecretBytes hkdfSha256(const SecretBytes& inputKey, QByteArrayView salt, QByteArrayView info,
                       qsizetype length) {
    const std::unique_ptr<EVP_KDF, void (*)(EVP_KDF*)> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr),
                                                           EVP_KDF_free);
    const std::unique_ptr<EVP_KDF_CTX, void (*)(EVP_KDF_CTX*)> context(
        kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr, EVP_KDF_CTX_free);
    // A failed fetch leaves the context null too, so this one test covers both steps.
    if (!context) {
        throw CryptoError("HKDF not available");
    }
    // OSSL_PARAM takes a non-const char pointer, hence a local array; the length 0 below makes
    // OpenSSL measure the text itself.
    char digest[] = "SHA256";
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY,
                                          const_cast<unsigned char*>(inputKey.data()),
                                          size_t(inputKey.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, opensslBytes(salt),
                                          size_t(salt.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, opensslBytes(info),
                                          size_t(info.size())),
        OSSL_PARAM_construct_end(),
    };
    SecretBytes output(length);
    if (EVP_KDF_derive(context.get(), output.data(), size_t(length), parameters) != 1) {
        throw CryptoError("HKDF derivation failed");
    }
    return output;
}

void SessionCipher::ContextFree::operator()(EVP_CIPHER_CTX* context) const {
    EVP_CIPHER_CTX_free(context);  // clears the key schedule
}

SessionCipher::SessionCipher(SecretBytes sharedSecret, QByteArrayView salt, QByteArray bindingText)
    : m_bindingText(std::move(bindingText)), m_context(EVP_CIPHER_CTX_new()) {
    // Moved into a local so that it is wiped on every way out of this constructor, whenever the
    // parameter itself is destroyed.
    const SecretBytes secret = std::move(sharedSecret);
    const SecretBytes keyMaterial =
        hkdfSha256(secret, salt, m_bindingText, kAesKeySize + kNoncePrefixSize);
    // Of the 40 bytes, 0 to 31 are the key and 32 to 39 become nonce bytes 0 to 7.
    std::memcpy(m_nonce.data(), keyMaterial.data() + kAesKeySize, kNoncePrefixSize);
    // No nonce is given yet: open() sets one per frame and keeps this key.
    if (!m_context || EVP_DecryptInit_ex(m_context.get(), EVP_aes_256_gcm(), nullptr,
                                         keyMaterial.data(), nullptr) != 1) {
        throw CryptoError("AES-256-GCM not available");
    }
}

SessionCipher::~SessionCipher() = default;

QByteArray SessionCipher::open(QByteArrayView frame) {
    // A 22-byte frame leaves 22 - 5 - 16 = 1 byte, the smallest accepted; EVP lengths are int,
    // hence the upper limits.
    const qsizetype cipherSize = frame.size() - kHeaderSize - kTagSize;
    if (cipherSize < 1 || cipherSize > INT_MAX || m_bindingText.size() > INT_MAX) {
        throw std::invalid_argument("Not a data frame");
    }
    std::memcpy(m_nonce.data() + kNoncePrefixSize, frame.data() + 1, 4);
    EVP_CIPHER_CTX* context = m_context.get();
    QByteArray plaintext(cipherSize, Qt::Uninitialized);
    int written = 0;
    unsigned char* tag = opensslBytes(frame.sliced(frame.size() - kTagSize));
    // Null cipher and key keep the loaded key schedule. A null output marks input as associated
    // data, which must precede the ciphertext, binding text first; the tag must be set before the
    // final call.
    if (EVP_DecryptInit_ex(context, nullptr, nullptr, nullptr, m_nonce.data()) != 1 ||
        EVP_DecryptUpdate(context, nullptr, &written, opensslBytes(m_bindingText),
                          int(m_bindingText.size())) != 1 ||
        EVP_DecryptUpdate(context, nullptr, &written, opensslBytes(frame), int(kHeaderSize)) != 1 ||
        EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(plaintext.data()), &written,
                          opensslBytes(frame.sliced(kHeaderSize)), int(cipherSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, int(kTagSize), tag) != 1) {
        throw CryptoError("AES-256-GCM decryption could not run");
    }
    unsigned char none[16];  // GCM writes nothing at the end; OpenSSL wants a place anyway
    int finalBytes = 0;
    // The tag is checked only here, after plaintext has been written, so unauthenticated bytes are
    // cleansed before the throw.
    if (EVP_DecryptFinal_ex(context, none, &finalBytes) != 1) {
        OPENSSL_cleanse(plaintext.data(), size_t(plaintext.size()));
        throw CipherAuthenticationError();
    }
    return plaintext;
}

}  // namespace varnek
