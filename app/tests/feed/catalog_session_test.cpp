/*
 * Follows a catalogue session from raw body to JSON records: the signed handshake comes first,
 * then sealed data frames numbered from 1, each opened in turn. The tests change one property at a
 * time and check both the plaintexts that got through and the way the stream ended. Some push
 * blocks by hand through a BlockFeed, to move the clock between frames or to stop reading halfway.
 * The last ones look at the layer that parses plaintexts as JSON and at the release of keys and
 * body.
 */
#include <gtest/gtest.h>

#include <string>

#include "crypto/secret_bytes.h"
#include "feed_world.h"

namespace varnek {
namespace {

using testing::BlockFeed;
using testing::blocksOf;
using testing::drain;
using testing::failureOf;
using testing::FeedWorld;
using testing::SessionSealer;
using Claims = nlohmann::ordered_json;

// How _plaintexts read a body: the plaintexts, then how it ended.
std::string readSession(FeedWorld& world, const QByteArray& body) {
    const auto drained = drain(world.plaintexts(blocksOf({body})));
    std::string outcome;
    for (const QByteArray& plaintext : drained.items) {
        outcome += plaintext.toStdString() + " | ";
    }
    return outcome + failureOf(drained.error);
}

TEST(CatalogSession, OpensTheDataFramesOfAValidSession) {
    FeedWorld world;
    EXPECT_EQ(readSession(world, world.session({"one", "{\"n\":2}", "three"})),
              R"(one | {"n":2} | three | none)");
    EXPECT_EQ(readSession(world, world.session({})), "none");
}

TEST(CatalogSession, RefusesHandshakesThatDoNotBindThisConnection) {
    FeedWorld world;
    const qint64 now = world.clock.nowMs();
    // Changes one claim and signs the result again, so the signature and the token type hold and
    // only the check of that claim can refuse the handshake.
    const auto changed = [&](const char* claim, nlohmann::json value) {
        Claims claims = world.claims();
        claims[claim] = std::move(value);
        return FeedWorld::body({SessionSealer::handshakeFrame(world.signer, claims)});
    };
    // Has the right length of 32 bytes, so it passes the encoding check that stops the 31-byte key
    // and is refused only when the secret is derived.
    const QByteArray lowOrderPoint = QByteArray(1, '\x01') + QByteArray(31, '\0');
    // A valid handshake apart from its type byte, which has to be 0.
    QByteArray typeOne = world.handshake();
    typeOne[0] = '\x01';
    struct Case {
        const char* name;
        QByteArray body;
        std::string outcome;
    };
    // The expiry must lie after now and at most 315,000 ms ahead, so the cases sit on both edges:
    // now and 315,001 are refused, 315,000 passes. A wrongly typed expiry counts as a failed
    // binding, whereas a wrongly typed server key gives a type error. The oversized frame is 1
    // type byte plus 4,096 more, so the type byte counts towards the limit.
    const Case cases[] = {
        {"no frame at all", {}, "FormatError: Missing catalog handshake"},
        {"first frame of type 1", FeedWorld::body({typeOne}),
         "FormatError: Invalid catalog handshake"},
        {"4,097 bytes", FeedWorld::body({QByteArray(1, '\0') + QByteArray(4096, 'A')}),
         "FormatError: Invalid catalog handshake"},
        {"not UTF-8", FeedWorld::body({QByteArray(1, '\0') + "\xff"}),
         "Utf8Error: Catalog handshake is not UTF-8"},
        {"another token type",
         FeedWorld::body({QByteArray(1, '\0') +
                          testing::signedToken(world.signer, "varnek-feed+jwt", world.claims())}),
         "FormatError: Catalog signature"},
        {"another schema", changed("schema", "varnek.handshake.v1"),
         "FormatError: Catalog handshake binding"},
        {"another nonce", changed("nonce", catalogBase64(FeedWorld::filled('\x01')).toStdString()),
         "FormatError: Catalog handshake binding"},
        {"another feed key", changed("feedKey", "x"), "FormatError: Catalog handshake binding"},
        {"another connection's client key",
         changed("clientKey", catalogBase64(FeedWorld::filled('\x02')).toStdString()),
         "FormatError: Catalog handshake binding"},
        {"expiry now", changed("expiresAt", now), "FormatError: Catalog handshake binding"},
        {"expiry 315,001 ms ahead", changed("expiresAt", now + 315'001),
         "FormatError: Catalog handshake binding"},
        {"expiry 315,000 ms ahead", changed("expiresAt", now + 315'000), "none"},
        {"fractional expiry", changed("expiresAt", double(now) + 1000.5),
         "FormatError: Catalog handshake binding"},
        {"expiry as a text", changed("expiresAt", std::to_string(now + 1000)),
         "FormatError: Catalog handshake binding"},
        {"server key a number", changed("serverKey", 7), "TypeError: serverKey is not a text"},
        {"server key of 31 bytes",
         changed("serverKey", catalogBase64(QByteArray(31, 'k')).toStdString()),
         "FormatError: Catalog encoding"},
        {"low-order server key", changed("serverKey", catalogBase64(lowOrderPoint).toStdString()),
         "FormatError: Invalid catalog secret"},
        {"all-zero server key",
         changed("serverKey", catalogBase64(QByteArray(32, '\0')).toStdString()),
         "FormatError: Invalid catalog secret"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readSession(world, c.body), c.outcome);
    }
}

TEST(CatalogSession, AcceptsAHandshakeOfExactly4096Bytes) {
    FeedWorld world;
    // Padding claims grow the payload part by 1, 2 or 0 characters per byte; white
    // space in the header moves the frame size by one where padding cannot.
    const auto frameWith = [&](int headerSpaces, int pad) {
        // JSON allows white space between members, so the spaces lengthen the header without
        // changing its meaning.
        const QByteArray header = "{\"alg\":\"EdDSA\"," + QByteArray(headerSpaces, ' ') +
                                  "\"typ\":\"varnek-feed-handshake+jwt\"}";
        Claims claims = world.claims();
        claims["pad"] = std::string(size_t(pad), 'p');
        return QByteArray(1, '\0') +
               testing::compactToken(world.signer, header,
                                     QByteArray::fromStdString(claims.dump()));
    };
    // Base64 turns 3 bytes into 4 characters, so the padding needed is about three quarters of the
    // missing length: 3,600 missing characters need about 2,700 bytes. The empty pad member is
    // already counted in frameWith(0, 0).
    const int firstGuess = int(4096 - frameWith(0, 0).size()) * 3 / 4;
    QByteArray frame;
    // Both loops test the size as well, so the search stops at the first exact fit and frame keeps
    // it.
    for (int headerSpaces = 0; headerSpaces < 4 && frame.size() != 4096; ++headerSpaces) {
        for (int pad = firstGuess - 8; pad < firstGuess + 8 && frame.size() != 4096; ++pad) {
            frame = frameWith(headerSpaces, pad);
        }
    }
    // Without this check a search that found nothing would test a frame of some other size and say
    // nothing about the limit.
    ASSERT_EQ(frame.size(), 4096);
    // The sealer knows nothing of the padded handshake, so the frame opens only if the added claim
    // leaves the session keys as they were.
    const QByteArray data = world.sealer.dataFrame(1, "fits");
    EXPECT_EQ(readSession(world, FeedWorld::body({frame, data})), "fits | none");
}

TEST(CatalogSession, DataFramesMustFollowInSequenceAndUnaltered) {
    FeedWorld world;
    const auto data = [&](quint32 sequence, const char* text = "p") {
        return world.sealer.dataFrame(sequence, text);
    };
    // Flips one bit of a valid frame. Index 0 is the type, 1 to 4 the sequence number with its
    // lowest byte last, and the sealed text starts at 5.
    const auto altered = [&](qsizetype index) {
        QByteArray frame = data(1, "payload");
        frame[index] = char(frame[index] ^ 0x40);
        return frame;
    };
    // Changes the last sequence byte from 2 to 1. The frame then looks like the expected first
    // one, and only the cipher can tell that it was sealed under another number.
    QByteArray sealedAsTwoSentAsOne = data(2);
    sealedAsTwoSentAsOne[4] = '\x01';
    struct Case {
        const char* name;
        QList<QByteArray> frames;
        std::string outcome;
    };
    // An empty text would take 21 bytes: 1 type byte, 4 for the sequence number and 16 for the
    // tag. The shortest accepted frame is therefore 22 bytes, with one byte of text. Plaintexts
    // opened before a bad frame are still delivered, as in "a | b" before the gap at 4.
    const Case cases[] = {
        {"1, 2, 4",
         {data(1, "a"), data(2, "b"), data(4, "c")},
         "a | b | FormatError: Catalog sequence"},
        {"a repeat", {data(1, "a"), data(1, "a")}, "a | FormatError: Catalog sequence"},
        {"starting at 0", {data(0)}, "FormatError: Catalog sequence"},
        {"21 bytes", {data(1).first(21)}, "FormatError: Catalog sequence"},
        {"22 bytes", {data(1, "x")}, "x | none"},
        {"a 2-byte frame", {QByteArray("\x01\x00", 2)}, "FormatError: Catalog sequence"},
        {"a handshake again", {world.handshake()}, "FormatError: Catalog sequence"},
        {"type byte", {altered(0)}, "FormatError: Catalog sequence"},
        {"sequence bytes sealed for another number",
         {sealedAsTwoSentAsOne},
         "CipherAuthenticationError: Cipher authentication failed"},
        {"ciphertext", {altered(7)}, "CipherAuthenticationError: Cipher authentication failed"},
        {"tag",
         {altered(data(1, "payload").size() - 1)},
         "CipherAuthenticationError: Cipher authentication failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readSession(world, FeedWorld::body(QList{world.handshake()} + c.frames)),
                  c.outcome);
    }
}

TEST(CatalogSession, EndsAtTheHandshakeExpiryWithoutOpeningTheFrame) {
    FeedWorld world;
    BlockFeed feed;
    const qint64 expiresAt = world.expiresAt();
    auto texts = world.plaintexts(feed.stream());
    std::vector<QByteArray> seen;
    std::string ending = "running";
    // The lambda needs a name that outlives the task: a coroutine reaches its captures through the
    // lambda object, which a temporary would take away at the first suspension.
    auto reading = [&]() -> QCoro::Task<void> {
        try {
            for (auto text = co_await texts.begin(); text != texts.end(); co_await ++text) {
                seen.push_back(*text);
            }
            ending = "ended";
        } catch (...) {
            ending = failureOf(std::current_exception());
        }
    };
    QCoro::Task<void> task = reading();
    feed.push(FeedWorld::body({world.handshake(), world.sealer.dataFrame(1, "before")}));
    // The push has already run the waiting reader as far as it could get, so the result can be
    // checked without an event loop.
    ASSERT_EQ(seen, std::vector<QByteArray>{"before"});
    // Exactly the expiry time, to show that the session is over at that moment and not one
    // millisecond later.
    world.clock.setWallMs(expiresAt);
    // Out of sequence and unsealed: it would fail if it were looked at.
    feed.push(FeedWorld::body({QByteArray(30, '\x07')}));
    EXPECT_EQ(ending, "ended");
    EXPECT_EQ(seen.size(), 1u);
    // Expiry ends the stream without an error, but the body is still open at that point and has to
    // be cancelled.
    EXPECT_TRUE(feed.cancelled());
}

TEST(CatalogRecords, EveryPlaintextMustBeAUtf8JsonObject) {
    FeedWorld world;
    struct Case {
        QByteArray plaintext;
        std::string outcome;
    };
    // The bytes c0 80 are an overlong form of the null character and ed a0 80 encodes a surrogate;
    // UTF-8 forbids both. The heartbeat comes out as a record here, since only the catalogue
    // decoder above this layer leaves it out.
    const Case cases[] = {
        {R"({"type":"heartbeat","名":"値"})", "none"},
        {"[]", "TypeError: Catalog record is not an object"},
        {"\"text\"", "TypeError: Catalog record is not an object"},
        {"{\"a\":\"\xc0\x80\"}", "Utf8Error: Catalog record is not UTF-8"},
        {"\xed\xa0\x80", "Utf8Error: Catalog record is not UTF-8"},
        {"{\"a\":", "FormatError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plaintext.toStdString());
        const auto drained =
            drain(world.records(blocksOf({world.session({R"({"first":1})", c.plaintext})})));
        ASSERT_FALSE(drained.items.empty());
        EXPECT_EQ(drained.items[0], nlohmann::json({{"first", 1}}));
        // Compares only the beginning, because the text after "FormatError" for broken JSON is
        // left open by the case.
        EXPECT_EQ(failureOf(drained.error).substr(0, c.outcome.size()), c.outcome);
        EXPECT_EQ(drained.items.size(), c.outcome == "none" ? 2u : 1u);
    }
}

// A consumer that stops after the first record lets go of the body at once
// and leaves no key material behind; so does a session that fails.
TEST(CatalogRecords, StoppingOrFailingWipesEverySecretAndCancelsTheBody) {
    FeedWorld world;
    // Counted after the world is built, so secrets the world holds itself belong to the baseline.
    const int before = SecretBytes::liveBuffers();
    {
        BlockFeed feed;
        std::vector<nlohmann::json> seen;
        {
            // Declared in the inner block so that the stream is destroyed there, while the feed
            // lives on and can be asked afterwards.
            auto records = world.records(feed.stream());
            auto reading = [&]() -> QCoro::Task<void> {
                auto record = co_await records.begin();
                seen.push_back(*record);
            };
            QCoro::Task<void> task = reading();
            feed.push(world.session({R"({"n":1})", R"({"n":2})"}));
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_GT(SecretBytes::liveBuffers(), before);  // the session is keyed
        }
        EXPECT_TRUE(feed.cancelled());
        // Both records came in one block, so a reader that stops after the first has no reason to
        // pull again.
        EXPECT_EQ(feed.pulled(), 1);
        EXPECT_EQ(SecretBytes::liveBuffers(), before);
    }
    QByteArray tampered = world.sealer.dataFrame(1, "x");
    // Byte 6 lies behind the type and the sequence number, so the frame passes the sequence check
    // and fails in the cipher, when the keys are already in use.
    tampered[6] = char(tampered[6] ^ 1);
    BlockFeed failing;
    // The lambda ends the life of the stream before the checks below; a stream still alive could
    // hold buffers and spoil the count.
    const auto drained = [&] {
        auto texts = world.plaintexts(failing.stream());
        failing.push(FeedWorld::body({world.handshake(), tampered}));
        failing.end();
        return drain(std::move(texts));
    }();
    EXPECT_EQ(failureOf(drained.error), "CipherAuthenticationError: Cipher authentication failed");
    EXPECT_TRUE(failing.cancelled());
    EXPECT_EQ(SecretBytes::liveBuffers(), before);
}

}  // namespace
}  // namespace varnek
