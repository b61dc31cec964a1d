/*
 * Sends signed and sealed sessions through the feed decoder and checks what comes out for
 * resources, media blocks and peer control records; the feed challenge and the installation key
 * are then checked on their own. For a resource, claims are signed into a token, the token is cut
 * into piece records, and the records are sealed behind a handshake. Draining the decoded stream
 * gives the delivered items and the error that ended it, if there was one. Most cases sit in
 * tables that pair an input with an exact failure text. Expiry is measured on the world's virtual
 * clock, so a test moves time by advancing it.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <zlib.h>

#include "crypto/ed25519_key_pair.h"
#include "feed_world.h"
#include "services/cloud/cloud_api.h"
#include "services/cloud/cloud_error.h"
#include "services/feed/feed_json.h"
#include "support/eventually.h"
#include "support/fakes/busy_worker_pool.h"

namespace varnek::testing {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// The size that each piece before the last must have. The table below shows 262,143 bytes refused
// as the first of two pieces, and 262,145 refused even as the only one.
constexpr qsizetype kPiece = 262'144;

// Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own. One
// deflate call with Z_FINISH is enough because the buffer holds at least deflateBound bytes, which
// must be asked after deflateInit2 since it depends on the settings chosen there. The buffer is
// then cut to total_out, the bytes really written.
QByteArray gzipped(const QByteArray& bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A scope's stream between the test's server and the wire under test.
struct ScopeWorld : FeedWorld {
    // The scope can be set after the base has built its sealer, because the sealer takes only keys
    // and the nonce, and session() makes the handshake later, on each call.
    explicit ScopeWorld(const char* scope) { challenge.scope = QString::fromLatin1(scope); }

    // Ordered JSON keeps the claims in the order they were written; plain nlohmann::json would
    // sort them by key.
    QByteArray token(OrderedJson claims) const {
        return signedToken(signer, "varnek-resource+jwt", claims);
    }
    // Hides FeedWorld::claims(), which makes the handshake claims; handshake() still calls that
    // one, as neither is virtual. expiresInMs counts from the virtual clock at the time of this
    // call, so 0 gives a token that has already expired and 1 gives one that lasts until the clock
    // advances by 1 ms.
    OrderedJson claims(const Json& data, qint64 expiresInMs = 60'000) const {
        return {{"schema", "varnek.resource.v1"},
                {"scope", challenge.scope->toStdString()},
                {"expiresAt", clock.nowMs() + expiresInMs},
                {"data", data}};
    }
    // Carries the gzip bytes as base64 text in data. The expanded size is an argument of its own,
    // so a test can declare one that does not fit the JSON, such as size + 1.
    OrderedJson compressed(const QByteArray& json, qint64 bytes,
                           qint64 expiresInMs = 60'000) const {
        OrderedJson made = claims(catalogBase64(gzipped(json)).toStdString(), expiresInMs);
        made["encoding"] = "gzip-json";
        made["bytes"] = bytes;
        return made;
    }
    // Takes index and count as given, so tests can build records that pieces() would not, such as
    // count 0 or a piece of the wrong length.
    static Json piece(qint64 index, qint64 count, const QByteArray& part) {
        return {
            {"type", "resource"}, {"index", index}, {"count", count}, {"part", part.toStdString()}};
    }
    // The token cut into full pieces and a last one.
    static std::vector<Json> pieces(const QByteArray& token) {
        // Rounds up: 262,144 bytes give 1 piece and 262,145 give 2. An empty token gives no
        // records at all.
        const qint64 count = (token.size() + kPiece - 1) / kPiece;
        std::vector<Json> records;
        for (qint64 i = 0; i < count; ++i) {
            // mid() stops at the end of the token, which is what makes the last piece shorter.
            records.push_back(piece(i, count, token.mid(i * kPiece, kPiece)));
        }
        return records;
    }
    // Seals each record as one data frame behind a fresh handshake. It hides FeedWorld::body(),
    // which session() still uses to put a length before each frame.
    QByteArray body(const std::vector<Json>& records) const {
        QList<QByteArray> texts;
        for (const Json& record : records) {
            texts.append(QByteArray::fromStdString(record.dump()));
        }
        return session(texts);
    }
    // Each call makes and decodes a session of its own, so the cases of a table can share one
    // world while the clock stands still.
    Drained<FeedResource> resources(const std::vector<Json>& records) {
        return drain(
            wire.decodeResources(blocksOf({body(records)}), challenge, client, keyAgreement()));
    }
};

// Joins record lists in the tables. The left operand must already be a vector, hence
// std::vector{kHeartbeat}; it is taken by value so that a chain of + extends the earlier result.
std::vector<Json> operator+(std::vector<Json> first, const std::vector<Json>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

const Json kHeartbeat = {{"type", "heartbeat"}};
const Json kDisabled = {{"type", "resource_status"}, {"status", "disabled"}};

TEST(FeedResources, PiecesCountsAndRecordsBetweenThem) {
    ScopeWorld w("cenc.latest");
    // A product whose token needs two full pieces and a short third one.
    const Json big = {{"text", std::string(2 * kPiece - 400, 'x')}};
    // The text alone is 2 * 262,144 - 400 = 523,888 characters and would fit in two pieces; the
    // claims around it and the token's encoding push it into a third. The assertion stops the test
    // if a change to the token's form ends that.
    const QByteArray bigToken = w.token(w.claims(big));
    ASSERT_EQ((bigToken.size() + kPiece - 1) / kPiece, 3);
    const QByteArray small = w.token(w.claims({{"n", 1}}));
    const QByteArray full(kPiece, 'a');

    // A heartbeat between pieces, a skipped index and an oversized piece are frame errors; a short
    // piece before the last, a count of 0 or 129 and a count that changes are sequence errors. A
    // disabled status may interrupt a resource: the pieces collected so far are dropped, so the
    // heartbeat after it is accepted, and the one item delivered is the status itself.
    const struct {
        const char* name;
        std::vector<Json> records;
        size_t delivered;
        const char* failure;
    } cases[] = {
        {"three pieces", ScopeWorld::pieces(bigToken), 1, "none"},
        {"heartbeats between resources",
         std::vector{kHeartbeat} + ScopeWorld::pieces(small) + std::vector{kHeartbeat} +
             ScopeWorld::pieces(small),
         2, "none"},
        {"short first piece",
         {ScopeWorld::piece(0, 2, full.first(kPiece - 1))},
         0,
         "FormatError: Invalid feed resource sequence"},
        {"oversized piece",
         {ScopeWorld::piece(0, 1, full + "a")},
         0,
         "FormatError: Invalid feed resource frame"},
        {"index skipped",
         {ScopeWorld::piece(0, 3, full), ScopeWorld::piece(2, 3, full)},
         0,
         "FormatError: Invalid feed resource frame"},
        {"count 0",
         {ScopeWorld::piece(0, 0, "a")},
         0,
         "FormatError: Invalid feed resource sequence"},
        {"count 129",
         {ScopeWorld::piece(0, 129, full)},
         0,
         "FormatError: Invalid feed resource sequence"},
        {"count changes",
         {ScopeWorld::piece(0, 3, full), ScopeWorld::piece(1, 2, full)},
         0,
         "FormatError: Invalid feed resource sequence"},
        {"heartbeat inside a resource",
         {ScopeWorld::piece(0, 2, full), kHeartbeat},
         0,
         "FormatError: Invalid feed resource frame"},
        {"other status",
         {{{"type", "resource_status"}, {"status", "paused"}}},
         0,
         "FormatError: Invalid feed resource frame"},
        {"ends inside a resource",
         {ScopeWorld::piece(0, 2, full)},
         0,
         "FormatError: Truncated feed resource"},
        {"disabled inside a resource",
         {ScopeWorld::piece(0, 2, full), kDisabled, kHeartbeat},
         1,
         "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Drained<FeedResource> result = w.resources(c.records);
        EXPECT_EQ(failureOf(result.error), c.failure);
        EXPECT_EQ(result.items.size(), c.delivered);
    }
    // The table only counts items, so the three-piece product is decoded once more to compare the
    // joined data with what went in.
    const Drained<FeedResource> whole = w.resources(ScopeWorld::pieces(bigToken));
    ASSERT_EQ(whole.items.size(), 1u);
    EXPECT_EQ(whole.items[0].data, big);
    // A disabled status arrives as an item of its own, not as an error.
    const Drained<FeedResource> off = w.resources({kDisabled, kHeartbeat});
    ASSERT_EQ(off.items.size(), 1u);
    EXPECT_TRUE(off.items[0].isSwitchedOff());
}

TEST(FeedResources, ClaimsAndExpiry) {
    ScopeWorld cenc("cenc.latest");
    // The two scopes treat an expired resource differently: cenc.latest fails with an error, while
    // stations.live drops the frame and goes on to the next.
    ScopeWorld live("stations.live");
    // The token is signed with the right key and has not expired, so only the scope claim can get
    // it refused.
    OrderedJson otherScope = cenc.claims({{"n", 1}});
    otherScope["scope"] = "cenc.other";
    OrderedJson noData = cenc.claims(nullptr);
    // An absent data member is refused, while a null one is delivered as an item without data, so
    // the member is erased here and not merely set to null.
    noData.erase("data");
    // An expiresAt of now + 125,000 is still accepted and now + 125,001 is refused as invalid. At
    // the near end an expiresAt equal to now already counts as expired.
    const struct {
        const char* name;
        ScopeWorld& world;
        std::vector<Json> records;
        size_t delivered;
        const char* failure;
    } cases[] = {
        {"125,000 ms ahead", cenc, ScopeWorld::pieces(cenc.token(cenc.claims(1, 125'000))), 1,
         "none"},
        {"125,001 ms ahead", cenc, ScopeWorld::pieces(cenc.token(cenc.claims(1, 125'001))), 0,
         "FormatError: Invalid signed feed resource"},
        {"another scope", cenc, ScopeWorld::pieces(cenc.token(otherScope)), 0,
         "FormatError: Invalid signed feed resource"},
        {"no data", cenc, ScopeWorld::pieces(cenc.token(noData)), 0,
         "FormatError: Invalid signed feed resource"},
        {"expired", cenc, ScopeWorld::pieces(cenc.token(cenc.claims(1, 0))), 0,
         "FormatError: Expired signed feed resource"},
        {"expired live frame dropped", live,
         ScopeWorld::pieces(live.token(live.claims(1, 0))) +
             ScopeWorld::pieces(live.token(live.claims(2))),
         1, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Drained<FeedResource> result = c.world.resources(c.records);
        EXPECT_EQ(failureOf(result.error), c.failure);
        EXPECT_EQ(result.items.size(), c.delivered);
    }
    // Null data must stay distinct from a disabled status: both give one item without an error,
    // but only the status reads as switched off.
    const Drained<FeedResource> nullData =
        cenc.resources(ScopeWorld::pieces(cenc.token(cenc.claims(nullptr))));
    ASSERT_EQ(nullData.items.size(), 1u) << failureOf(nullData.error);
    EXPECT_FALSE(nullData.items[0].data);
    EXPECT_FALSE(nullData.items[0].isSwitchedOff());
    // The table shows that one of the two frames arrives; the value 2 shows that it is the one
    // still valid.
    const Drained<FeedResource> liveFrames =
        live.resources(ScopeWorld::pieces(live.token(live.claims(1, 0))) +
                       ScopeWorld::pieces(live.token(live.claims(2))));
    ASSERT_EQ(liveFrames.items.size(), 1u);
    EXPECT_EQ(liveFrames.items[0].data, 2);
}

TEST(FeedResources, CompressedProducts) {
    ScopeWorld w("typhoon.track");
    const QByteArray json = R"({"track":[1,2,3],"name":"台風"})";
    // The declared size counts expanded UTF-8 bytes, not characters. The two characters of the
    // name take three bytes each, so these 29 characters make 33 bytes.
    const qint64 size = json.size();
    OrderedJson objectData = w.compressed(json, size);
    // Encoding and bytes stay in place, so the claims still announce gzip-json while data holds no
    // text to decode.
    objectData["data"] = {{"not", "text"}};
    OrderedJson plainGzip = w.compressed(json, size);
    plainGzip["encoding"] = "gzip";
    // A declared size above kMaxExpandedBytes is refused as a bad claim, with another message than
    // a size that merely does not match. The last case declares its true 3 bytes, a quote, 0xff
    // and a quote, so it passes the length check and fails on the text.
    const struct {
        const char* name;
        OrderedJson claims;
        const char* failure;
    } cases[] = {
        {"exact size", w.compressed(json, size), "none"},
        {"one byte more declared", w.compressed(json, size + 1), "FormatError: Resource length"},
        {"one byte fewer declared", w.compressed(json, size - 1), "FormatError: Resource length"},
        {"over the size cap", w.compressed(json, feed_json::kMaxExpandedBytes + 1),
         "FormatError: Invalid resource compression"},
        {"data as an object", objectData, "FormatError: Invalid resource compression"},
        {"encoding gzip", plainGzip, "FormatError: Invalid resource compression"},
        {"not UTF-8", w.compressed("\"\xff\"", 3), "Utf8Error: Feed resource is not UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Drained<FeedResource> result = w.resources(ScopeWorld::pieces(w.token(c.claims)));
        EXPECT_EQ(failureOf(result.error), c.failure);
        if (!result.error) {
            ASSERT_EQ(result.items.size(), 1u);
            EXPECT_EQ(result.items[0].data, Json::parse(json.toStdString()));
        }
    }
}

TEST(FeedResources, ACompressedProductExpiringWhileItExpandsFails) {
    ScopeWorld w("typhoon.track");
    // One bracket, 100,000 times a digit with a comma, and the closing two characters make 1 +
    // 200,000 + 2 = 200,003 bytes of valid JSON.
    const QByteArray json = "[" + QByteArray(100'000, '1').replace("1", "1,") + "1]";
    // The token lives for 1 ms, so it is still valid when decoding starts and has expired once the
    // clock advances by 1.
    const QByteArray body = w.body(ScopeWorld::pieces(w.token(w.compressed(json, json.size(), 1))));
    auto stream = w.wire.decodeResources(blocksOf({body}), w.challenge, w.client, w.keyAgreement());
    Drained<FeedResource> result;
    // The workers must be occupied before the stream starts, or the expansion could finish before
    // the clock is moved.
    testing::BusyWorkerPool busy;
    // The stream and the result are declared before the task, so they outlive it if an assertion
    // leaves the test early.
    auto task = drainInto(stream, result);
    // The product waits for a worker now; its life ends before it comes back.
    w.clock.advance(1);
    busy.release();
    ASSERT_TRUE(testing::eventually([&] { return task.isReady(); }));
    // A token that has expired on arrival gives a different message, so this text shows that
    // expiry is checked again after the expansion.
    EXPECT_EQ(failureOf(result.error), "FormatError: Expired compressed resource");
}

TEST(FeedMedia, BlocksAndControlFrames) {
    ScopeWorld w("media.nhk");
    // One tag byte, then packets of 188 bytes as in an MPEG transport stream, so 256 packets make
    // 48,129 bytes. Only the first packet gets a sync byte and the others are filled with 0xff;
    // the accepted case of 256 packets thus shows that theirs are not checked.
    const auto block = [](int packets, char sync = '\x47') {
        QByteArray bytes(1 + packets * 188, '\xff');
        bytes[0] = 'T';
        bytes[1] = sync;
        return bytes;
    };
    // The limit lies between 256 and 257 packets. One byte beyond a whole packet, 1 + 188 + 1 =
    // 190, is refused as well, and so is a heartbeat wrapped in an array.
    const struct {
        const char* name;
        QList<QByteArray> plaintexts;
        size_t delivered;
        const char* failure;
    } cases[] = {
        {"one packet", {block(1)}, 1, "none"},
        {"256 packets and a heartbeat",
         {block(256), R"({"type":"heartbeat"})", block(1)},
         2,
         "none"},
        {"257 packets", {block(257)}, 0, "FormatError: Media frame"},
        {"190 bytes", {block(1) + "x"}, 0, "FormatError: Media frame"},
        {"no sync byte", {block(2, '\x46')}, 0, "FormatError: Media frame"},
        {"another object", {R"({"type":"status"})"}, 0, "FormatError: Media control frame"},
        {"an array", {R"([{"type":"heartbeat"}])"}, 0, "FormatError: Media control frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Drained<QByteArray> result = drain(w.wire.decodeMedia(
            blocksOf({w.session(c.plaintexts)}), w.challenge, w.client, w.keyAgreement()));
        EXPECT_EQ(failureOf(result.error), c.failure);
        ASSERT_EQ(result.items.size(), c.delivered);
        if (c.delivered > 0) {
            // The tag byte is removed on delivery. Comparing with the first plaintext works
            // because each case that delivers starts with a media block; a new case must do the
            // same.
            EXPECT_EQ(result.items[0], c.plaintexts[0].sliced(1));
        }
    }
    ScopeWorld other("cenc.latest");
    // The scope is checked before the body is read, so the feed must end with nothing pulled from
    // it.
    BlockFeed untouched;
    const Drained<QByteArray> wrongScope = drain(other.wire.decodeMedia(
        untouched.stream(), other.challenge, other.client, other.keyAgreement()));
    EXPECT_EQ(failureOf(wrongScope.error), "FormatError: Media scope");
    EXPECT_EQ(untouched.pulled(), 0);
}

TEST(FeedPeerControl, PassesReadyAndOfferRecordsOnly) {
    ScopeWorld w("peer.listen.p1");
    const auto read = [&w](const QList<QByteArray>& records) {
        return drain(w.wire.decodePeerControl(blocksOf({w.session(records)}), w.challenge, w.client,
                                              w.keyAgreement()));
    };
    const Drained<Json> passed = read({R"({"type":"heartbeat"})", R"({"type":"peer_ready","a":1})",
                                       R"({"type":"peer_offer","sdp":"x"})"});
    EXPECT_EQ(failureOf(passed.error), "none");
    // The heartbeat is consumed without being passed on, so three records give two items, in order
    // and with their other members kept.
    ASSERT_EQ(passed.items.size(), 2u);
    EXPECT_EQ(passed.items[0], (Json{{"type", "peer_ready"}, {"a", 1}}));
    const Drained<Json> refused = read({R"({"type":"peer_gone"})"});
    EXPECT_EQ(failureOf(refused.error), "FormatError: Unexpected peer control record");
}

TEST(FeedChallenge, ChecksAndProof) {
    // This valid answer lies on the edge of the allowed lifetime: 1,000,060,000 is now + 60,000,
    // and 60,001 ahead is refused below. Its null scope matches an empty optional.
    const Json answer = {
        {"nonce", "n"}, {"accountId", 7},   {"deviceId", "VK-1"}, {"platform", "windows"},
        {"build", 86},  {"feedKey", "key"}, {"scope", nullptr},   {"expiresAt", 1'000'060'000}};
    const qint64 now = 1'000'000'000;
    // Lays the changed members over the valid answer, so a case differs only in what it names, and
    // turns the outcome into text. An exception of another type escapes and fails the test.
    const auto checked = [&](const Json& changed, const std::optional<QString>& scope) {
        Json edited = answer;
        edited.update(changed);
        try {
            CatalogChallenge::fromAnswer(edited).check(scope, QStringLiteral("key"),
                                                       QStringLiteral("VK-1"), now);
            return std::string("accepted");
        } catch (const CloudError& error) {
            return error.error.toStdString();
        } catch (const TypeError& error) {
            return std::string("TypeError: ") + error.what();
        }
    };
    const std::optional<QString> catalog;
    const std::optional<QString> cenc = QStringLiteral("cenc.latest");
    EXPECT_EQ(checked(Json::object(), catalog), "accepted");
    EXPECT_EQ(checked({{"expiresAt", now + 60'001}}, catalog), "feed_challenge_mismatch");
    EXPECT_EQ(checked({{"expiresAt", now}}, catalog), "feed_challenge_mismatch");
    EXPECT_EQ(checked({{"build", 85}}, catalog), "feed_challenge_mismatch");
    EXPECT_EQ(checked({{"platform", "linux"}}, catalog), "feed_challenge_mismatch");
    EXPECT_EQ(checked({{"deviceId", "VK-2"}}, catalog), "feed_challenge_mismatch");
    EXPECT_EQ(checked({{"scope", "cenc.latest"}}, catalog), "feed_challenge_mismatch");
    EXPECT_EQ(checked(Json::object(), cenc), "feed_challenge_mismatch");
    EXPECT_EQ(checked({{"scope", "cenc.latest"}}, cenc), "accepted");
    EXPECT_EQ(checked({{"feedKey", "other"}}, catalog), "feed_key_required");
    EXPECT_EQ(checked({{"feedKey", "other"}, {"scope", "x"}}, catalog), "feed_challenge_mismatch")
        << "a challenge for another scope is a mismatch, whatever its key";
    EXPECT_EQ(checked({{"build", "86"}}, catalog), "TypeError: build is not an integer");
    // Null and absent are not the same: the null scope was accepted above, but without the member
    // fromAnswer() throws before check() is reached.
    Json noScope = answer;
    noScope.erase("scope");
    EXPECT_THROW(CatalogChallenge::fromAnswer(noScope), TypeError);

    const QString url = QStringLiteral("https://api.varnek.app/v2/feeds/stream");
    CatalogChallenge challenge = CatalogChallenge::fromAnswer(answer);
    // The proof is compared as exact text, a compact JSON array of ten elements in fixed order. A
    // scope adds an eleventh, and the optional last argument a twelfth after it.
    EXPECT_EQ(
        challenge.proof(url, QStringLiteral("ka"), std::nullopt),
        R"(["varnek-feed-stream-v2","POST","https://api.varnek.app/v2/feeds/stream","n",7,"VK-1","windows",86,"key","ka"])");
    challenge.scope = QStringLiteral("peer.signal.台");
    EXPECT_EQ(
        Json::parse(challenge.proof(url, QStringLiteral("ka"), std::nullopt).toStdString()).size(),
        11u);
    // The character outside ASCII must stay raw UTF-8 in the proof; written as a JSON escape it
    // would parse the same but be different bytes.
    const QByteArray withPeer = challenge.proof(url, QStringLiteral("ka"), QStringLiteral("peer"));
    EXPECT_TRUE(withPeer.endsWith(R"("ka","peer.signal.台","peer"])")) << withPeer.toStdString();
}

TEST(FeedInstallationKey, SignsWhatItsPublicKeyVerifies) {
    const Ed25519KeyPair key = Ed25519KeyPair::generate();
    // The second pair is made from a copy of the seed alone, which must be enough to give the same
    // public key.
    const Ed25519KeyPair same{SecretBytes(key.seed().view())};
    EXPECT_EQ(same.publicKey(), key.publicKey());
    const QByteArray signature = key.sign("message");
    ASSERT_EQ(signature.size(), 64);
    const Ed25519Verifier verifier(key.publicKey());
    EXPECT_TRUE(verifier.verify("message", signature));
    EXPECT_FALSE(verifier.verify("massage", signature));
    // An Ed25519 seed has 32 bytes, so 31 must throw and not yield a key.
    EXPECT_THROW(Ed25519KeyPair(SecretBytes(31)), std::invalid_argument);
}

}  // namespace
}  // namespace varnek::testing
