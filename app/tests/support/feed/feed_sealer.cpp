/*
 * Signs tokens with Ed25519 and seals session frames with AES-256-GCM. A SessionSealer derives its
 * key, nonce prefix and binding text once, in its constructor; handshakeClaims() then states the
 * values a client needs to derive the same, and dataFrame() seals each plaintext under them.
 * Tokens and handshake frames are built from a separate signer, so a test can sign one session's
 * claims with another key.
 */
#include "support/feed/feed_sealer.h"

#include <memory>
#include <stdexcept>

#include <openssl/evp.h>

#include "crypto/openssl_bytes.h"
#include "crypto/session_cipher.h"
#include "crypto/x25519_key_pair.h"
#include "services/feed/catalog_encoding.h"

namespace varnek::testing {
namespace {

QByteArray base64Url(QByteArrayView bytes) {
    return catalogBase64(bytes).toLatin1();
}

}  // namespace

// The length is checked once here because publicKey() and sign() tell OpenSSL to read exactly 32
// bytes from the seed.
Ed25519Signer::Ed25519Signer(QByteArrayView seed) : m_seed(seed.toByteArray()) {
    if (m_seed.size() != 32) {
        throw std::invalid_argument("An Ed25519 seed has 32 bytes");
    }
}

QByteArray Ed25519Signer::publicKey() const {
    const std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, opensslBytes(m_seed), 32),
        EVP_PKEY_free);
    QByteArray publicKey(32, Qt::Uninitialized);
    // Goes in as the buffer's capacity and comes back as the length written.
    size_t size = 32;
    EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(publicKey.data()),
                                &size);
    return publicKey;
}

// Ed25519 hashes internally and takes the message whole, hence the null digest and the single
// EVP_DigestSign call instead of a series of updates.
QByteArray Ed25519Signer::sign(QByteArrayView message) const {
    const std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, opensslBytes(m_seed), 32),
        EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(),
                                                                     EVP_MD_CTX_free);
    QByteArray signature(64, Qt::Uninitialized);
    size_t size = 64;
    if (!key || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       opensslBytes(message), size_t(message.size())) != 1) {
        throw std::runtime_error("Ed25519 signing failed");
    }
    return signature;
}

// The signature covers the encoded text with its dot, not the JSON. Both texts are encoded exactly
// as given, so a test can also sign a header or payload that is not valid JSON.
QByteArray compactToken(const Ed25519Signer& signer, QByteArrayView headerJson,
                        QByteArrayView payloadJson) {
    const QByteArray signedPart = base64Url(headerJson) + '.' + base64Url(payloadJson);
    return signedPart + '.' + base64Url(signer.sign(signedPart));
}

QByteArray signedToken(const Ed25519Signer& signer, const char* type,
                       const nlohmann::ordered_json& claims) {
    const nlohmann::ordered_json header = {{"alg", "EdDSA"}, {"typ", type}};
    return compactToken(signer, QByteArray::fromStdString(header.dump()),
                        QByteArray::fromStdString(claims.dump()));
}

// The high byte goes first: a frame of 300 bytes gets the prefix 00 00 01 2C. The prefix counts
// the frame alone, not its own four bytes.
QByteArray lengthPrefixed(QByteArrayView frame) {
    const quint32 size = quint32(frame.size());
    QByteArray bytes;
    bytes.reserve(frame.size() + 4);
    bytes.append(char(size >> 24))
        .append(char(size >> 16))
        .append(char(size >> 8))
        .append(char(size));
    return bytes.append(frame);
}

// The order matters: the server key text goes into the binding text, and the binding text goes
// into the key derivation. Throws std::invalid_argument when the two keys give no shared secret.
SessionSealer::SessionSealer(QByteArrayView serverPrivateKey, QByteArrayView clientPublicKey,
                             QString nonce)
    : m_clientPublicKey(clientPublicKey.toByteArray()), m_nonce(std::move(nonce)) {
    const X25519KeyPair server = X25519KeyPair::fromPrivateKey(SecretBytes(serverPrivateKey));
    m_serverKeyText = catalogBase64(server.publicKey);
    // A compact JSON array of four strings. It enters the key derivation here and the
    // authenticated data of each data frame later, so a change to one character or to the order
    // makes both differ from the client's.
    m_bindingText = QByteArray::fromStdString(
        nlohmann::ordered_json{"varnek-feed-aes256gcm-v2", m_nonce.toStdString(),
                               clientKeyText().toStdString(), m_serverKeyText.toStdString()}
            .dump());
    const std::optional<SecretBytes> secret = server.sharedSecret(m_clientPublicKey);
    if (!secret) {
        throw std::invalid_argument("No shared secret with this client key");
    }
    // One derivation gives 40 bytes: the first 32 are the AES key, the last 8 the fixed start of
    // each frame's IV.
    const SecretBytes material =
        hkdfSha256(*secret, catalogBytes(m_nonce.toLatin1(), 32), m_bindingText, 40);
    m_key = material.view().first(32).toByteArray();
    m_nonce8 = material.view().sliced(32).toByteArray();
}

QString SessionSealer::clientKeyText() const {
    return catalogBase64(m_clientPublicKey);
}

// The nonce and both key texts are the same strings that went into the binding text. A test that
// wants a handshake that does not match its session can alter the returned claims before signing
// them.
nlohmann::ordered_json SessionSealer::handshakeClaims(const QString& feedKey,
                                                      qint64 expiresAt) const {
    return {{"schema", "varnek.handshake.v2"},  {"nonce", m_nonce.toStdString()},
            {"feedKey", feedKey.toStdString()}, {"clientKey", clientKeyText().toStdString()},
            {"expiresAt", expiresAt},           {"serverKey", m_serverKeyText.toStdString()}};
}

QByteArray SessionSealer::handshakeFrame(const Ed25519Signer& signer,
                                         const nlohmann::ordered_json& claims) {
    // Built by count and value, because a string literal holding only a zero byte would be taken
    // as empty.
    return QByteArray(1, '\0') + signedToken(signer, "varnek-feed-handshake+jwt", claims);
}

// Sequence 258 gives the header 01 00 00 01 02 and an IV of the 8 prefix bytes followed by 00 00
// 01 02. The caller picks the sequence, and repeating it for another plaintext repeats the IV
// under the same key, which GCM forbids.
QByteArray SessionSealer::dataFrame(quint32 sequence, QByteArrayView plaintext) const {
    QByteArray frame;
    frame.append(char(1))
        .append(char(sequence >> 24))
        .append(char(sequence >> 16))
        .append(char(sequence >> 8))
        .append(char(sequence));
    // 8 + 4 = 12 bytes, GCM's default IV length, so no call to set the length is needed.
    const QByteArray iv = m_nonce8 + frame.sliced(1);
    QByteArray ciphertext(plaintext.size(), Qt::Uninitialized);
    QByteArray tag(16, Qt::Uninitialized);
    const std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> context(EVP_CIPHER_CTX_new(),
                                                                             EVP_CIPHER_CTX_free);
    int written = 0;
    unsigned char none[16];
    // GCM wants all authenticated data before the plaintext; a null output marks a call as such
    // data. The binding text goes first, then the 5 header bytes, and the reader must use the same
    // order. The tag can be read only after the final call, which adds no ciphertext in this mode.
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, opensslBytes(m_key),
                           opensslBytes(iv)) != 1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &written, opensslBytes(m_bindingText),
                          int(m_bindingText.size())) != 1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &written, opensslBytes(frame), 5) != 1 ||
        EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(ciphertext.data()),
                          &written, opensslBytes(plaintext), int(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), none, &written) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, tag.data()) != 1) {
        throw std::runtime_error("AES-256-GCM sealing failed");
    }
    return frame + ciphertext + tag;
}

}  // namespace varnek::testing
