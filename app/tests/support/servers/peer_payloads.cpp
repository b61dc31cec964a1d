/*
 * Builds sealed payloads and the JSON descriptors that name them. sealPeerPayload() turns a value
 * into text for sealPeerBytes(), which draws a key and nonce, hashes the text, gzips and encrypts
 * it, then hashes the result. The descriptor functions only read the finished struct, so one
 * payload can be described for several scopes.
 */
#include "support/servers/peer_payloads.h"

#include <QCryptographicHash>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

#include "services/feed/catalog_encoding.h"
#include "support/feed/gzip_bytes.h"

namespace varnek::testing {

namespace {

QByteArray randomBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), size) != 1) {
        throw std::runtime_error("no random bytes");
    }
    return bytes;
}

QString sha256Text(const QByteArray& bytes) {
    return catalogBase64(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

// Returns the ciphertext with its 16-byte tag behind it: 100 bytes of plaintext give 116, the tag
// at offset 100. The key must be 32 bytes and the nonce 12, as the cipher reads those lengths
// through bare pointers.
QByteArray sealGcm(const QByteArray& key, const QByteArray& iv, const QByteArray& plaintext,
                   const QByteArray& additionalData) {
    const std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> context(EVP_CIPHER_CTX_new(),
                                                                             EVP_CIPHER_CTX_free);
    const auto bytes = [](const QByteArray& data) {
        return reinterpret_cast<const unsigned char*>(data.constData());
    };
    QByteArray sealed(plaintext.size() + 16, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    int written = 0;
    int last = 0;
    // The order matters: additional data goes in before the plaintext, with no output buffer, and
    // the tag can be read only after the final call. The chain stops at the first step that fails.
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(iv)) != 1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &written, bytes(additionalData),
                          int(additionalData.size())) != 1 ||
        EVP_EncryptUpdate(context.get(), out, &written, bytes(plaintext), int(plaintext.size())) !=
            1 ||
        EVP_EncryptFinal_ex(context.get(), out + written, &last) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, out + plaintext.size()) != 1) {
        throw std::runtime_error("AES-256-GCM sealing failed");
    }
    return sealed;
}

}  // namespace

SealedPeerPayload sealPeerBytes(const QByteArray& plaintext, const QString& claimedHash) {
    SealedPeerPayload sealed;
    sealed.key = randomBytes(32);
    sealed.iv = randomBytes(12);
    sealed.plaintext = plaintext;
    sealed.hash = claimedHash.isEmpty() ? sha256Text(plaintext) : claimedHash;
    // The hash text goes in as additional data, so the payload opens only for a reader who
    // supplies the same text, even when that hash is a false claim.
    sealed.payload = sealGcm(sealed.key, sealed.iv, gzipBytes(plaintext), sealed.hash.toUtf8());
    // Taken over ciphertext and tag together, so a payload can be checked before it is decrypted.
    sealed.integrity = sha256Text(sealed.payload);
    return sealed;
}

SealedPeerPayload sealPeerPayload(const nlohmann::json& value) {
    return sealPeerBytes(QByteArray::fromStdString(value.dump()));
}

QByteArray incompressibleJson(qsizetype size, quint32 seed) {
    static const char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    // Filling with quotes leaves the first and last in place, as the loop writes only between
    // them: size 5 gives three letters in quotes. None of the letters needs escaping in JSON.
    QByteArray text(size, '"');
    // The added 1 makes seed 0 start at 1; from a state of 0 xorshift would yield only zeros.
    quint32 state = seed * 2'654'435'761U + 1;
    for (qsizetype at = 1; at + 1 < size; ++at) {
        // xorshift32: cheap, and random enough that deflate finds nothing to share.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The mask gives 0 to 63, which matches the 64 letters and never reaches the terminating
        // zero.
        text[at] = kLetters[state & 63];
    }
    return text;
}

// "bytes" counts the sealed payload with its tag, "expanded" the plaintext before gzip.
nlohmann::json heldDescriptor(const SealedPeerPayload& sealed, const QString& scopeKey) {
    return {
        {"type", "varnek.peer-cache.v1"},
        {"scope", scopeKey.toStdString()},
        {"hash", sealed.hash.toStdString()},
        {"integrity", sealed.integrity.toStdString()},
        {"bytes", sealed.payload.size()},
        {"expanded", sealed.plaintext.size()},
        {"key", catalogBase64(sealed.key).toStdString()},
        {"iv", catalogBase64(sealed.iv).toStdString()},
    };
}

nlohmann::json inlineDescriptor(const SealedPeerPayload& sealed, const QString& scopeKey) {
    nlohmann::json descriptor = heldDescriptor(sealed, scopeKey);
    descriptor["ciphertext"] = catalogBase64(sealed.payload).toStdString();
    return descriptor;
}

}  // namespace varnek::testing
