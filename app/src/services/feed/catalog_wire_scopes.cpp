// The streams of named scopes: signed resources, peer control and media.

#include <memory>
#include <string>

#include <qcoro/qcorofuture.h>

#include "async/worker_outcome.h"
#include "clock/clock.h"
#include "io/format_error.h"
#include "services/feed/catalog_claims.h"
#include "services/feed/catalog_wire.h"
#include "services/feed/feed_json.h"

namespace varnek {
namespace {

using Json = nlohmann::json;

// Turns the records of an exchange into what a scope delivers: whole signed resources, peer
// control records or blocks of media packets. Three coroutine generators pull from records() or
// plaintexts() and read on only when their consumer asks for the next item, so the order is kept.
// A resource arrives cut into numbered pieces; they are joined into one token, which is verified,
// held against scope and expiry and, when compressed, expanded before it is yielded. Input that
// breaks these rules ends the stream with FormatError.
constexpr qsizetype kPieceChars = 262'144;
constexpr qint64 kMaxPieces = 128;
// Exactly kMaxPieces full pieces: 128 * 262,144.
constexpr qsizetype kMaxResourceChars = 33'554'432;
constexpr qint64 kMaxResourceAheadMs = 125'000;
constexpr char kResourceType[] = "varnek-resource+jwt";
constexpr char kLiveStationsScope[] = "stations.live";
constexpr char kMediaScope[] = "media.nhk";
constexpr qsizetype kMediaPacket = 188;
// One tag byte and up to 256 packets, 48,129 bytes in all.
constexpr qsizetype kMaxMediaBlock = 1 + 256 * kMediaPacket;

[[noreturn]] void failFrame() {
    throw FormatError("Invalid feed resource frame");
}

[[noreturn]] void failSequence() {
    throw FormatError("Invalid feed resource sequence");
}

[[noreturn]] void failSigned() {
    throw FormatError("Invalid signed feed resource");
}

[[noreturn]] void failCompression() {
    throw FormatError("Invalid resource compression");
}

bool isType(const Json& record, const char* type) {
    return catalog_claims::textEquals(record, "type", type);
}

}  // namespace

// The state between records is token, index and count. keyPair is held by reference and the body
// first runs when the consumer awaits begin(), so the caller must keep the pair alive while it
// iterates.
QCoro::AsyncGenerator<FeedResource> CatalogWire::decodeResources(ByteBlocks body,
                                                                 CatalogChallenge challenge,
                                                                 const X25519KeyPair& keyPair,
                                                                 QString keyAgreement) {
    // Copied out first, because challenge is moved into records() just below.
    const std::string scope = challenge.scope.value_or(QString()).toStdString();
    const bool dropsExpired = scope == kLiveStationsScope;
    auto stream = records(std::move(body), std::move(challenge), keyPair, std::move(keyAgreement));
    QByteArray token;
    qint64 index = 0;  // the next piece; 0 between resources
    qint64 count = 0;
    for (auto record = co_await stream.begin(); record != stream.end(); co_await ++record) {
        const Json& fields = *record;
        // Heartbeats may come only between resources. Inside one, index is above 0 and a heartbeat
        // falls through to the piece check, which fails it.
        if (index == 0 && isType(fields, "heartbeat")) {
            continue;
        }
        if (isType(fields, "resource_status") &&
            catalog_claims::textEquals(fields, "status", "disabled")) {
            // A default FeedResource has no data and expiresAt 0, which is what isSwitchedOff()
            // looks for. Nothing is read after it.
            FeedResource switchedOff;
            co_yield switchedOff;
            co_return;
        }
        const std::optional<qint64> pieceIndex = catalog_claims::integer(fields, "index");
        const std::optional<qint64> pieceCount = catalog_claims::integer(fields, "count");
        const auto part = fields.find("part");
        // An empty pieceIndex compares unequal to index, so a piece without a number fails just
        // like one out of turn.
        if (!isType(fields, "resource") || pieceIndex != index || !pieceCount ||
            part == fields.end() || !part->is_string()) {
            failFrame();
        }
        const std::string& piece = part->get_ref<const std::string&>();
        const auto pieceSize = qsizetype(piece.size());
        // Tested before the append, so token cannot outgrow the limit.
        if (pieceSize < 1 || pieceSize > kPieceChars ||
            token.size() + pieceSize > kMaxResourceChars) {
            failFrame();
        }
        if (index == 0) {
            count = *pieceCount;
        }
        // The first piece fixes count and the later ones must repeat it. All but the last must be
        // full: 600,000 characters come as 262,144, 262,144 and 75,712 with count 3.
        if (*pieceCount != count || count < 1 || count > kMaxPieces ||
            (index + 1 < count && pieceSize != kPieceChars)) {
            failSequence();
        }
        token.append(piece.data(), pieceSize);
        if (index + 1 < count) {
            ++index;
            continue;
        }

        // A token in several pieces (up to 32 MiB) would stall the UI thread
        // while it is hashed and parsed, so a worker checks it; the decoder
        // waits for it before reading on, so the order holds. A single piece
        // checks in well under a millisecond, not worth the thread hop for
        // the live frames that come every second.
        Json claims;
        if (count == 1) {
            claims = verified(token, kResourceType);
        } else {
            // Started outside the co_await expression: this compiler destroys
            // a closure temporary of such an expression twice.
            const auto whole = std::make_shared<const QByteArray>(std::move(token));
            // The closure owns the token through the shared pointer, so the bytes stay alive on
            // the worker even if the generator is dropped during the wait.
            const QFuture<worker::Outcome<Json>> verifying =
                worker::run([verifier = m_verifier, whole] {
                    return verifiedBy(*verifier, *whole, kResourceType);
                });
            worker::Outcome<Json> checked = co_await qCoro(verifying).waitForFinished();
            claims = checked.take();
        }
        // Reset before the checks below, since some of their branches go straight to the next
        // record, which must start a new resource at index 0.
        token = QByteArray();
        index = 0;
        // The expiry is bounded on both sides: more than 125 s ahead of the clock fails here, and
        // one equal to the present moment already counts as expired below.
        const std::optional<qint64> expiresAt = catalog_claims::integer(claims, "expiresAt");
        if (!catalog_claims::textEquals(claims, "schema", "varnek.resource.v1") ||
            !catalog_claims::textEquals(claims, "scope", scope) || !expiresAt ||
            *expiresAt > m_clock.nowMs() + kMaxResourceAheadMs || !claims.contains("data")) {
            failSigned();
        }
        if (m_clock.nowMs() >= *expiresAt) {
            // Newer frames of the live stations follow within seconds.
            if (dropsExpired) {
                continue;
            }
            throw FormatError("Expired signed feed resource");
        }
        Json& data = claims["data"];
        const auto encoding = claims.find("encoding");
        if (encoding == claims.end() || encoding->is_null()) {
            // A null product also has no data, but its expiresAt is later than now, which tells it
            // from a switched-off scope.
            FeedResource resource{data.is_null() ? std::nullopt : std::optional(std::move(data)),
                                  *expiresAt};
            co_yield resource;
            continue;
        }
        // The declared size is bounded before a worker is started, because the expansion buffer is
        // made to that size.
        const std::optional<qint64> bytes = catalog_claims::integer(claims, "bytes");
        if (!catalog_claims::textEquals(claims, "encoding", "gzip-json") || !data.is_string() ||
            !bytes || *bytes <= 0 || *bytes > feed_json::kMaxExpandedBytes) {
            failCompression();
        }
        // Moved out of claims into shared ownership, so the closure can read the text without
        // touching this coroutine's frame.
        const auto text =
            std::make_shared<const std::string>(std::move(data.get_ref<std::string&>()));
        const qint64 size = *bytes;
        const QFuture<worker::Outcome<Json>> expanding =
            worker::run([text, size] { return feed_json::decodeFeedJson(*text, size); });
        worker::Outcome<Json> expansion = co_await qCoro(expanding).waitForFinished();
        Json expanded = expansion.take();
        // Time passes while the worker expands, so the expiry is tested again. Here the live
        // stations get no exception: an expired resource ends their stream too.
        if (m_clock.nowMs() >= *expiresAt) {
            throw FormatError("Expired compressed resource");
        }
        FeedResource resource{
            expanded.is_null() ? std::nullopt : std::optional(std::move(expanded)), *expiresAt};
        co_yield resource;
    }
    // The body ended after a piece that was not the last of its resource.
    if (index != 0) {
        throw FormatError("Truncated feed resource");
    }
}

// Filters by type alone: the other fields of a record are passed on unread, so the consumer has to
// check them.
QCoro::AsyncGenerator<Json> CatalogWire::decodePeerControl(ByteBlocks body,
                                                           CatalogChallenge challenge,
                                                           const X25519KeyPair& keyPair,
                                                           QString keyAgreement) {
    auto stream = records(std::move(body), std::move(challenge), keyPair, std::move(keyAgreement));
    for (auto record = co_await stream.begin(); record != stream.end(); co_await ++record) {
        if (isType(*record, "heartbeat")) {
            continue;
        }
        if (!isType(*record, "peer_ready") && !isType(*record, "peer_offer")) {
            throw FormatError("Unexpected peer control record");
        }
        co_yield *record;
    }
}

QCoro::AsyncGenerator<QByteArray> CatalogWire::decodeMedia(ByteBlocks body,
                                                           CatalogChallenge challenge,
                                                           const X25519KeyPair& keyPair,
                                                           QString keyAgreement) {
    // A challenge without a scope fails as well. The error reaches the consumer when it awaits
    // begin(), not at the call.
    if (challenge.scope != QLatin1String(kMediaScope)) {
        throw FormatError("Media scope");
    }
    auto texts =
        plaintexts(std::move(body), std::move(challenge), keyPair, std::move(keyAgreement));
    for (auto text = co_await texts.begin(); text != texts.end(); co_await ++text) {
        const QByteArray& bytes = *text;
        // The tag cannot be mistaken for a control frame, as no JSON text begins with a capital T.
        if (!bytes.isEmpty() && bytes[0] == 'T') {
            // The rest must be whole packets, the first of them opening with the MPEG transport
            // stream sync byte 0x47. A block of 377 bytes holds two: 1 + 2 * 188.
            if (bytes.size() < 2 || bytes.size() > kMaxMediaBlock ||
                (bytes.size() - 1) % kMediaPacket != 0 || quint8(bytes[1]) != 0x47) {
                throw FormatError("Media frame");
            }
            QByteArray packets = bytes.sliced(1);
            co_yield packets;
            continue;
        }
        // With exceptions off, malformed or empty text gives a discarded value, which is no object
        // and so fails below.
        const Json control =
            Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
        if (!control.is_object() || !isType(control, "heartbeat")) {
            throw FormatError("Media control frame");
        }
    }
}

}  // namespace varnek
