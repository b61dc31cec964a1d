/*
 * Two tables of strings check which addresses yield a private subnet and which scopes may be
 * shared between peers, with no network or clock involved. Each row pairs an input with its
 * expected answer, and a failed expectation prints the input, so one run reports every wrong row
 * instead of stopping at the first.
 */
#include <gtest/gtest.h>

#include "services/peers/peer_cache.h"
#include "services/peers/peer_network.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

TEST(PeerSubnetTest, OnlyPrivateDottedQuadsHaveASubnet) {
    const struct {
        const char* address;
        std::optional<QString> subnet;
    } cases[] = {
        {"10.0.0.1", QStringLiteral("10.0.0")},
        {"172.16.5.4", QStringLiteral("172.16.5")},
        {"172.31.255.255", QStringLiteral("172.31.255")},
        {"192.168.1.20", QStringLiteral("192.168.1")},
        {"172.15.0.1", std::nullopt},
        {"172.32.0.1", std::nullopt},
        {"192.169.0.1", std::nullopt},
        {"8.8.8.8", std::nullopt},
        {"127.0.0.1", std::nullopt},
        {"10.0.0", std::nullopt},
        {"10.0.0.256", std::nullopt},
        {"10.0.0.1.5", std::nullopt},
        {"10.0.+1.2", std::nullopt},
        {"10..0.1", std::nullopt},
    };
    for (const auto& [address, subnet] : cases) {
        EXPECT_EQ(peer_network::privateSubnet(QString::fromLatin1(address)), subnet) << address;
    }
}

// The prefix alone does not decide: shindo.query.digest is shareable, but the same scope ending in
// .refresh is not.
TEST(PeerCacheScopeTest, ShareableScopesAreTheProductPrefixesWithoutRefresh) {
    const struct {
        const char* scope;
        bool shareable;
    } cases[] = {
        {"shake.abc", true},
        {"moment.image.42", true},
        {"cenc.catalog.x", true},
        {"cenc.report.x", true},
        {"shindo.query.digest", true},
        {"typhoon.track", true},
        {"weather.radar", true},
        {"jshis.ground", true},
        {"shindo.query.digest.refresh", false},
        {"cenc.latest", false},
        {"stations.live", false},
        {"peer.signal.abc", false},
        {"peer.listen.abc", false},
        {"shake", false},
    };
    for (const auto& [scope, shareable] : cases) {
        EXPECT_EQ(peer_cache::peerCacheScope(QString::fromLatin1(scope)), shareable) << scope;
    }
}

}  // namespace
}  // namespace varnek
