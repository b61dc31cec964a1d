/*
 * Sealed payloads are resolved against a cache without a LAN server, to check what is returned,
 * held, refused and evicted. The tests seal a payload, wrap it in a descriptor and wait for the
 * resolve task through the fixture. An inline descriptor carries the ciphertext and so can fill
 * the cache; a held one does not, so it serves as a probe that succeeds while the entry is there
 * and otherwise fails with "Cache peer". Virtual time moves only when a test advances the clock.
 */
#include <gtest/gtest.h>

#include "crypto/secret_bytes.h"
#include "io/json/json_depth.h"
#include "peers/peer_test_support.h"
#include "services/feed/catalog_encoding.h"
#include "support/qt_printers.h"
#include "support/servers/peer_payloads.h"
#include "support/task_failure.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using testing::SealedPeerPayload;
using Json = nlohmann::json;

const QString kResolveScope = QStringLiteral("shake.search.abc");

class PeerResolveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No address: a cache without a LAN server, so nothing can come from a neighbour.
        cache = testing::openPeerCache(clock, server.publicKey(), {});
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use the cache
        // without checking it again.
        ASSERT_NE(cache, nullptr);
    }

    // Hands on the task from resolve without being a coroutine itself. Both callers below wait for
    // it before they return, while their descriptor is still alive.
    QCoro::Task<Json> resolving(const Json& descriptor, const QString& scope = kResolveScope) {
        return cache->resolve(descriptor, scope, keyPair);
    }
    Json resolved(const Json& descriptor) {
        auto task = resolving(descriptor);
        // An ASSERT cannot be used here, since gtest's fatal assertions need a function that
        // returns void.
        EXPECT_TRUE(testing::waitUntilReady(task));
        return testing::resultOf(task);
    }
    QString failure(const Json& descriptor, const QString& scope = kResolveScope) {
        auto task = resolving(descriptor, scope);
        EXPECT_TRUE(testing::waitUntilReady(task));
        return testing::failureOf(task);
    }

    // Declared before the cache, and so destroyed after it, because the cache is opened with a
    // reference to this clock.
    testing::VirtualClock clock;
    testing::Ed25519Signer server{QByteArray(32, '\x07')};
    std::shared_ptr<const Ed25519KeyPair> keyPair =
        std::make_shared<const Ed25519KeyPair>(Ed25519KeyPair::generate());
    std::shared_ptr<PeerCache> cache;
};

TEST_F(PeerResolveTest, InlinePayloadIsCheckedDecryptedExpandedAndHeldOnce) {
    const Json product = {{"features", Json::array({1, 2, 3})}, {"name", "テスト"}};
    const SealedPeerPayload sealed = testing::sealPeerPayload(product);

    EXPECT_EQ(resolved(testing::inlineDescriptor(sealed, kResolveScope)), product);
    EXPECT_EQ(cache->entryCount(), 1);
    // The count is of sealed bytes, not of the expanded JSON.
    EXPECT_EQ(cache->cachedBytes(), sealed.payload.size());

    // Without ciphertext and without a server only the held copy can answer.
    EXPECT_EQ(resolved(testing::heldDescriptor(sealed, kResolveScope)), product);
    // Resolving the same payload inline again must neither add a second entry nor count its bytes
    // twice.
    EXPECT_EQ(resolved(testing::inlineDescriptor(sealed, kResolveScope)), product);
    EXPECT_EQ(cache->entryCount(), 1);
    EXPECT_EQ(cache->cachedBytes(), sealed.payload.size());

    // A held copy lives 300 s from its last resolution.
    clock.advance(PeerCache::kEntryLifeMs);
    // The clock has moved by exactly the entry life since the last resolution, so an entry is
    // already gone at the limit, not one millisecond later.
    EXPECT_EQ(failure(testing::heldDescriptor(sealed, kResolveScope)),
              QStringLiteral("Cache peer"));
    EXPECT_EQ(cache->entryCount(), 0);
    EXPECT_EQ(cache->cachedBytes(), 0);
}

TEST_F(PeerResolveTest, FaultyDescriptorsAndPayloadsAreRefused) {
    const SealedPeerPayload sealed = testing::sealPeerPayload(Json{{"a", 1}});
    const SealedPeerPayload other = testing::sealPeerPayload(Json{{"b", 2}});
    // The brackets balance, so this is well-formed JSON whose only fault is being one level deeper
    // than the limit.
    const SealedPeerPayload tooDeep = testing::sealPeerBytes(
        QByteArray(json_depth::kMaxDepth + 1, '[') + QByteArray(json_depth::kMaxDepth + 1, ']'));
    const Json good = testing::inlineDescriptor(sealed, kResolveScope);
    // Copies the good descriptor and changes a single field, so that field alone accounts for the
    // row's error.
    const auto with = [&good](const char* key, Json value) {
        Json changed = good;
        changed[key] = std::move(value);
        return changed;
    };
    QByteArray tampered = sealed.payload;
    // Flipping one bit leaves the length as it was, so this row cannot be refused for its size.
    tampered[tampered.size() - 1] = char(tampered[tampered.size() - 1] ^ 1);
    // The expected text shows which step refuses a row. Malformed fields give "Cache descriptor",
    // among them sizes one past 6 MiB (6291456 + 1) and 8 MiB (8388608 + 1). A ciphertext whose
    // length differs from bytes gives "Catalog encoding". An expanded value one too low gives
    // "Cache length", one too high "Cache expansion".
    const struct {
        const char* what;
        Json descriptor;
        QString scope;
        // Null where the text is not pinned; such a row only has to fail with some message.
        const char* error;
    } cases[] = {
        {"another scope", good, QStringLiteral("shake.search.other"), "Cache descriptor"},
        {"bytes 16", with("bytes", 16), kResolveScope, "Cache descriptor"},
        {"bytes 6291457", with("bytes", 6'291'457), kResolveScope, "Cache descriptor"},
        {"expanded 0", with("expanded", 0), kResolveScope, "Cache descriptor"},
        {"expanded 8388609", with("expanded", 8'388'609), kResolveScope, "Cache descriptor"},
        {"bytes as text", with("bytes", "17"), kResolveScope, "Cache descriptor"},
        {"short hash", with("hash", "abc"), kResolveScope, "Cache descriptor"},
        {"integrity missing", with("integrity", nullptr), kResolveScope, "Cache descriptor"},
        {"ciphertext one byte more", with("bytes", sealed.payload.size() - 1), kResolveScope,
         "Catalog encoding"},
        {"ciphertext one byte less", with("bytes", sealed.payload.size() + 1), kResolveScope,
         "Catalog encoding"},
        {"short key", with("key", catalogBase64(QByteArray(31, 'k')).toStdString()), kResolveScope,
         "Catalog encoding"},
        {"other integrity", with("integrity", other.integrity.toStdString()), kResolveScope,
         "Cache integrity"},
        {"expands to more", with("expanded", sealed.plaintext.size() - 1), kResolveScope,
         "Cache length"},
        {"expands to less", with("expanded", sealed.plaintext.size() + 1), kResolveScope,
         "Cache expansion"},
        {"a hash that is not the additional data", with("hash", other.hash.toStdString()),
         kResolveScope, nullptr},
        {"altered tag", with("ciphertext", catalogBase64(tampered).toStdString()), kResolveScope,
         nullptr},
        {"nested too deeply", testing::inlineDescriptor(tooDeep, kResolveScope), kResolveScope,
         "Cache payload"},
    };
    // Compared with the count after all refusals, so buffers already alive here do not matter, but
    // a refusal that leaves one behind does.
    const int wipedBefore = SecretBytes::liveBuffers();
    for (const auto& [what, descriptor, scope, error] : cases) {
        const QString failed = failure(descriptor, scope);
        if (error) {
            EXPECT_EQ(failed, QString::fromLatin1(error)) << what;
        } else {
            EXPECT_FALSE(failed.isEmpty()) << what;
        }
    }
    // A tag that holds over a plaintext other than the one the hash names.
    const SealedPeerPayload forged = testing::sealPeerBytes(QByteArray("[1]"), other.hash);
    EXPECT_EQ(failure(testing::inlineDescriptor(forged, kResolveScope)),
              QStringLiteral("Cache payload"));
    EXPECT_EQ(SecretBytes::liveBuffers(), wipedBefore);
    // A refused payload must not be held, or a later held descriptor could be answered from it.
    EXPECT_EQ(cache->entryCount(), 0);
}

TEST_F(PeerResolveTest, OnlyAnUnalteredHeldCopyIsUsed) {
    const SealedPeerPayload sealed = testing::sealPeerPayload(Json::array({"x"}));
    resolved(testing::inlineDescriptor(sealed, kResolveScope));
    // The held copy no longer matches the integrity the server names: the next source is
    // tried, and with no neighbour to ask that fails.
    Json stale = testing::heldDescriptor(sealed, kResolveScope);
    stale["integrity"] = PeerCache::digest("something else").toStdString();
    // With an endpoint and a ticket the failure is "Cache endpoint", which tells this case apart
    // from the "Cache peer" of a plain miss.
    stale["endpoint"] = {{"host", "127.0.0.9"}, {"port", 4000}};
    stale["ticket"] = "t";
    EXPECT_EQ(failure(stale), QStringLiteral("Cache endpoint"));
}

TEST_F(PeerResolveTest, EntriesAreBoundedByCountAndBytesOldestFirst) {
    std::vector<SealedPeerPayload> small;
    // The bound is inclusive, so kMaxEntries + 1 distinct payloads go in and exactly one, the
    // first, has to leave.
    for (int i = 0; i <= PeerCache::kMaxEntries; ++i) {
        small.push_back(testing::sealPeerPayload(Json{{"n", i}}));
        resolved(testing::inlineDescriptor(small.back(), kResolveScope));
    }
    EXPECT_EQ(cache->entryCount(), PeerCache::kMaxEntries);
    qint64 held = 0;
    // Starts at 1 because payload 0 was evicted and its bytes must no longer count.
    for (int i = 1; i <= PeerCache::kMaxEntries; ++i) {
        held += small[size_t(i)].payload.size();
    }
    EXPECT_EQ(cache->cachedBytes(), held);
    EXPECT_EQ(failure(testing::heldDescriptor(small.front(), kResolveScope)),
              QStringLiteral("Cache peer"));
    resolved(testing::heldDescriptor(small[1], kResolveScope));

    // Each payload is about 4.5 MiB: six of them do not fit.
    std::vector<SealedPeerPayload> large;
    for (quint32 i = 0; i < 6; ++i) {
        large.push_back(testing::sealPeerBytes(testing::incompressibleJson(6'000'000, i)));
        resolved(testing::inlineDescriptor(large.back(), kResolveScope));
        EXPECT_LE(cache->cachedBytes(), PeerCache::kMaxCachedBytes);
    }
    // The oldest went first, until the newest fitted.
    EXPECT_EQ(failure(testing::heldDescriptor(large.front(), kResolveScope)),
              QStringLiteral("Cache peer"));
    resolved(testing::heldDescriptor(large.back(), kResolveScope));
    qint64 expected = 0;
    for (const SealedPeerPayload& payload : large) {
        expected += payload.payload.size();
    }
    // Confirms the premise: together the six exceed the byte limit, so evictions were due.
    EXPECT_GT(expected, PeerCache::kMaxCachedBytes);
    // The small entries are older than the first large one, so they have gone as well and fewer
    // than six remain in all.
    EXPECT_LT(cache->entryCount(), 6);
}

}  // namespace
}  // namespace varnek
