/*
 * Two time-gated behaviours are checked on a virtual clock: how the shared holder swaps its cache
 * when the listed address changes, and how a cache's control stream is opened, answered and
 * reopened. Both tests stop one millisecond short of a gap and then step onto its end, which shows
 * that the gap is over at exactly its length.
 */
#include <gtest/gtest.h>

#include <QCoroAsyncGenerator>
#include <QTest>

#include "io/format_error.h"
#include "peers/peer_test_support.h"
#include "services/peers/shared_peer_cache.h"
#include "support/eventually.h"
#include "support/qt_printers.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using Json = nlohmann::json;

const QByteArray kSharedServerKey(32, '\x03');

// The key is the same in every call, so a different cache can only come from the passing of time
// or a changed address list.
std::shared_ptr<PeerCache> currentCache(SharedPeerCache& shared) {
    auto task = shared.shared(kSharedServerKey);
    EXPECT_TRUE(testing::waitUntilReady(task));
    return testing::resultOf(task);
}

TEST(SharedPeerCacheTest, IsReplacedAfterAMinuteOnceItsAddressChanged) {
    testing::VirtualClock clock;
    // The network's lambda shares this list and reads it again at each listing, so assigning
    // through the pointer changes what is seen next.
    const auto addresses = std::make_shared<QStringList>(QStringList{QStringLiteral("127.0.0.1")});
    SharedPeerCache shared(clock, testing::loopbackNetwork(addresses),
                           std::make_shared<DeclinedPeerTransfers>());
    const std::shared_ptr<PeerCache> first = currentCache(shared);
    ASSERT_TRUE(first && first->serverAddress());
    EXPECT_EQ(first->serverAddress()->toString(), QStringLiteral("127.0.0.1"));

    *addresses = {QStringLiteral("127.0.0.3")};
    clock.advance(SharedPeerCache::kRefreshGapMs - 1);
    EXPECT_EQ(currentCache(shared), first);
    clock.advance(1);
    const std::shared_ptr<PeerCache> second = currentCache(shared);
    ASSERT_TRUE(second && second->serverAddress());
    EXPECT_NE(second, first);
    EXPECT_NE(second->peerId(), first->peerId());
    EXPECT_EQ(second->serverAddress()->toString(), QStringLiteral("127.0.0.3"));
    // The test's own pointer keeps the first cache alive, so it is the swap that closes it, not
    // its destruction.
    EXPECT_FALSE(first->serverAddress()) << "the replaced cache is closed";

    // Still there: kept with what it holds.
    clock.advance(SharedPeerCache::kRefreshGapMs);
    EXPECT_EQ(currentCache(shared), second);

    // No private address: a cache that announces no LAN location.
    addresses->clear();
    clock.advance(SharedPeerCache::kRefreshGapMs);
    const std::shared_ptr<PeerCache> wan = currentCache(shared);
    ASSERT_TRUE(wan);
    EXPECT_FALSE(wan->serverAddress());
    EXPECT_EQ(wan->announcement(false), QStringLiteral("fetch:wan:0:") + wan->peerId());
    clock.advance(SharedPeerCache::kRefreshGapMs);
    // A list that is still empty is no change, so this cache is kept too.
    EXPECT_EQ(currentCache(shared), wan);

    // An address that appears replaces it.
    *addresses = {QStringLiteral("127.0.0.1")};
    clock.advance(SharedPeerCache::kRefreshGapMs);
    const std::shared_ptr<PeerCache> lan = currentCache(shared);
    ASSERT_TRUE(lan && lan->serverAddress());
    EXPECT_NE(lan, wan);
}

// Built outside the coroutine: GCC 12 cannot keep a braced list in a coroutine frame.
Json controlRecord(const char* type) {
    Json record{{"type", type}};
    // The string_view makes this a comparison of text; two char pointers would be compared by
    // address.
    if (std::string_view(type) == "peer_offer") {
        record["id"] = "offer-1";
        record["sdp"] = "v=0";
    }
    return record;
}

QCoro::AsyncGenerator<Json> offerThenFailure() {
    co_yield controlRecord("peer_ready");
    co_yield controlRecord("peer_offer");
    throw FormatError("Feed idle for 25000 ms");
}

TEST(PeerControlTest, OffersAreDeclinedAndAnEndedStreamReopensNoSoonerThan15s) {
    testing::VirtualClock clock;
    const std::shared_ptr<PeerCache> cache = testing::openPeerCache(clock, kSharedServerKey, {});
    ASSERT_TRUE(cache);
    int opened = 0;
    std::vector<std::string> signalled;
    const PeerControlOpener opener = [&](QString peerId) {
        EXPECT_EQ(peerId, cache->peerId());
        ++opened;
        return PeerControlStream{nullptr, offerThenFailure()};
    };
    const PeerSignal signal =
        [&](nlohmann::ordered_json message) -> QCoro::Task<std::optional<Json>> {
        signalled.push_back(message.dump());
        co_return std::nullopt;
    };

    cache->activate(opener, signal);
    // The stream's end alone would not prove that the answer was sent, so both are awaited.
    ASSERT_TRUE(testing::eventually([&] { return !cache->controlOpen() && !signalled.empty(); }));
    // Only the offer is answered, not peer_ready. The ordered JSON keeps type before id, which
    // lets the dumped text be compared whole.
    EXPECT_EQ(signalled, std::vector<std::string>{R"({"type":"decline","id":"offer-1"})"});

    // No virtual time has passed since the first activation, so this call is ignored although the
    // stream has ended.
    cache->activate(opener, signal);
    clock.advance(PeerCache::kActivationGapMs - 1);
    cache->activate(opener, signal);
    EXPECT_EQ(opened, 1);
    clock.advance(1);
    cache->activate(opener, signal);
    // Checked without a wait, so activate has to call the opener before it returns.
    EXPECT_EQ(opened, 2);
    // Lets the second stream end while the locals its callbacks refer to still exist; they are
    // destroyed before the cache.
    ASSERT_TRUE(testing::eventually([&] { return !cache->controlOpen(); }));
}

}  // namespace
}  // namespace varnek
