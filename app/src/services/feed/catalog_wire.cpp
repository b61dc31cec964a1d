/*
 * Turns the byte stream of one feed connection into checked JSON records. The first frame must be
 * a signed handshake; it is matched against the challenge and the client key, and yields the
 * session's cipher and expiry. Later frames must carry the next sequence number before they are
 * decrypted and parsed. The generators are nested, so asking for a record pulls a plaintext, which
 * pulls a frame, and a fault in an inner stage ends the outer ones. Token checking needs no
 * session and also serves peer tickets.
 */
#include "services/feed/catalog_wire.h"

#include <memory>
#include <string>

#include "clock/clock.h"
#include "crypto/session_cipher.h"
#include "crypto/x25519_key_pair.h"
#include "io/format_error.h"
#include "io/json/utf8_json.h"
#include "services/feed/catalog_claims.h"
#include "services/feed/catalog_encoding.h"

namespace varnek {
namespace {

using Json = nlohmann::json;

constexpr qsizetype kMaxHandshakeSize = 4'096;
// The 1 is the shortest ciphertext, so a frame that would decrypt to nothing is refused.
constexpr qsizetype kMinDataFrameSize = SessionCipher::kHeaderSize + 1 + SessionCipher::kTagSize;
// How far past the local clock a handshake's expiry may lie: 315 seconds.
constexpr qint64 kMaxSessionMs = 315'000;
constexpr char kHandshakeType[] = "varnek-feed-handshake+jwt";
constexpr char kBindingLabel[] = "varnek-feed-aes256gcm-v2";

[[noreturn]] void failSignature() {
    throw FormatError("Catalog signature");
}

[[noreturn]] void failBinding() {
    throw FormatError("Catalog handshake binding");
}

// Reads bytes 1 to 4 as a big-endian number: 00 00 01 02 gives 258. The cast through quint8 keeps
// a byte such as 0xFF from being sign-extended where char is signed. The caller must have checked
// the frame's length.
quint32 sequenceOf(const QByteArray& frame) {
    const auto byte = [&frame](int index) { return quint32(quint8(frame[index])); };
    return byte(1) << 24 | byte(2) << 16 | byte(3) << 8 | byte(4);
}

}  // namespace

// Keys and expiry of one session, made from its handshake frame.
struct CatalogSession {
    std::unique_ptr<SessionCipher> cipher;
    qint64 expiresAt = 0;
};

CatalogWire::CatalogWire(QByteArrayView verifyingKey, Clock& clock)
    : m_verifier(std::make_shared<const Ed25519Verifier>(verifyingKey)), m_clock(clock) {}

Json CatalogWire::verifyPeerTicket(QByteArrayView ticket) const {
    return verified(ticket, "varnek-peer+jwt");
}

Json CatalogWire::verifiedBy(const Ed25519Verifier& verifier, QByteArrayView token,
                             std::string_view expectedType) {
    const std::string_view text(token.data(), size_t(token.size()));
    const size_t firstDot = text.find('.');
    // A missing first dot is carried over as npos, so one test covers both. In "a.bc.d" the dots
    // are at 1 and 4, and the payload starts at 2 with length 2.
    const size_t secondDot =
        firstDot == std::string_view::npos ? firstDot : text.find('.', firstDot + 1);
    if (secondDot == std::string_view::npos || text.find('.', secondDot + 1) != text.npos) {
        failSignature();
    }
    const QByteArrayView headerPart = token.first(qsizetype(firstDot));
    const QByteArrayView payloadPart =
        token.sliced(qsizetype(firstDot + 1), qsizetype(secondDot - firstDot - 1));
    const QByteArrayView signaturePart = token.sliced(qsizetype(secondDot + 1));

    const Json header = utf8_json::decodeObject(catalogBytes(headerPart), "Catalog token header");
    const auto alg = header.find("alg");
    const auto typ = header.find("typ");
    // The header must hold exactly these two members; an extra one is refused, not ignored. The
    // typ comparison keeps a token signed for one purpose from passing for another.
    if (header.size() != 2 || alg == header.end() || typ == header.end() || *alg != "EdDSA" ||
        !typ->is_string() || typ->get_ref<const std::string&>() != expectedType) {
        failSignature();
    }
    const QByteArray signature = catalogBytes(signaturePart, Ed25519Verifier::kSignatureSize);
    // Over the parts exactly as they arrived: re-encoding could hide a change.
    if (!verifier.verify(token.first(qsizetype(secondDot)), signature)) {
        failSignature();
    }
    return utf8_json::decodeObject(catalogBytes(payloadPart), "Catalog token payload");
}

CatalogSession CatalogWire::openSession(const QByteArray& frame, const CatalogChallenge& challenge,
                                        const X25519KeyPair& keyPair,
                                        const QString& keyAgreement) const {
    // The empty test comes first because frame[0] needs a byte to read. The size limit counts the
    // leading type byte too.
    if (frame.isEmpty() || frame[0] != 0x00 || frame.size() > kMaxHandshakeSize) {
        throw FormatError("Invalid catalog handshake");
    }
    const QByteArrayView token = QByteArrayView(frame).sliced(1);
    utf8_json::requireUtf8(token, "Catalog handshake");
    const Json claims = verified(token, kHandshakeType);
    const qint64 nowMs = m_clock.nowMs();
    const std::string nonce = challenge.nonce.toStdString();
    const std::string clientKey = keyAgreement.toStdString();
    // The nonce and the client key tie the handshake to this connection, so one signed for a
    // different challenge fails here.
    if (!catalog_claims::textEquals(claims, "schema", "varnek.handshake.v2") ||
        !catalog_claims::textEquals(claims, "nonce", nonce) ||
        !catalog_claims::textEquals(claims, "feedKey", challenge.feedKey.toStdString()) ||
        !catalog_claims::textEquals(claims, "clientKey", clientKey)) {
        failBinding();
    }
    const std::optional<qint64> expiresAt = catalog_claims::integer(claims, "expiresAt");
    // With the clock at 1,000,000 the accepted expiries run from 1,000,001 to 1,315,000.
    if (!expiresAt || *expiresAt <= nowMs || *expiresAt > nowMs + kMaxSessionMs) {
        failBinding();
    }
    const auto serverKeyClaim = claims.find("serverKey");
    if (serverKeyClaim == claims.end() || !serverKeyClaim->is_string()) {
        throw TypeError("serverKey is not a text");
    }
    const std::string& serverKeyText = serverKeyClaim->get_ref<const std::string&>();
    const QByteArray serverKey =
        catalogBytes(QByteArrayView(serverKeyText.data(), qsizetype(serverKeyText.size())),
                     X25519KeyPair::kKeySize);

    // The three texts exactly as received, compact and with non-ASCII as is.
    const nlohmann::ordered_json binding = {kBindingLabel, nonce, clientKey, serverKeyText};
    // A JSON array without spaces, label first. Another order or spacing would give other bytes
    // and so another binding.
    QByteArray bindingText = QByteArray::fromStdString(binding.dump());
    std::optional<SecretBytes> secret = keyPair.sharedSecret(serverKey);
    if (!secret) {
        throw FormatError("Invalid catalog secret");
    }
    // The nonce claim was compared with the challenge above, so the salt comes from the client's
    // own challenge.
    const QByteArray salt = catalogBytes(nonce, 32);
    return {std::make_unique<SessionCipher>(std::move(*secret), salt, std::move(bindingText)),
            *expiresAt};
}

QCoro::AsyncGenerator<QByteArray> CatalogWire::plaintexts(ByteBlocks body,
                                                          CatalogChallenge challenge,
                                                          const X25519KeyPair& keyPair,
                                                          QString keyAgreement) {
    auto frames = catalog_frames::frames(std::move(body));
    auto frame = co_await frames.begin();
    if (frame == frames.end()) {
        throw FormatError("Missing catalog handshake");
    }
    const CatalogSession session = openSession(*frame, challenge, keyPair, keyAgreement);
    // Data frames count from 1; the handshake frame has no number.
    quint32 expectedSequence = 1;
    for (co_await ++frame; frame != frames.end(); co_await ++frame) {
        const QByteArray& bytes = *frame;
        // The handshake bounds the session's life; the owner reconnects.
        if (m_clock.nowMs() >= session.expiresAt) {
            co_return;
        }
        // The size is tested first so that the type and sequence bytes can be read. A skipped,
        // repeated or reordered frame fails here, before any decryption.
        if (bytes.size() < kMinDataFrameSize || bytes[0] != 0x01 ||
            sequenceOf(bytes) != expectedSequence) {
            throw FormatError("Catalog sequence");
        }
        QByteArray plaintext = session.cipher->open(bytes);
        co_yield plaintext;
        ++expectedSequence;
    }
}

QCoro::AsyncGenerator<Json> CatalogWire::records(ByteBlocks body, CatalogChallenge challenge,
                                                 const X25519KeyPair& keyPair,
                                                 QString keyAgreement) {
    // The challenge and key agreement are moved along as owned values, but keyPair stays a
    // reference and must outlive the generator.
    auto texts =
        plaintexts(std::move(body), std::move(challenge), keyPair, std::move(keyAgreement));
    for (auto text = co_await texts.begin(); text != texts.end(); co_await ++text) {
        Json record = utf8_json::decodeObject(*text, "Catalog record");
        co_yield record;
    }
}

}  // namespace varnek
