#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "crypto/ed25519_key_pair.h"
#include "services/peers/declined_peer_transfers.h"
#include "services/peers/peer_cache.h"
#include "support/eventually.h"
#include "support/feed/feed_sealer.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek::testing {

// Real transfers take a few round trips over the loopback interface; a test run of every
// program side by side under the sanitizers has kept one connection's handshake past 15 s.
// A ceiling, never a timing.
inline constexpr int kTransferWaitMs = 45'000;
// A WebRTC holder pauses on its clock while its last blocks drain and linger; every limit of a
// transfer is longer, so passing only pauses this short cuts none.
inline constexpr qint64 kLongestHolderPauseMs = 1'000;

// Runs the loop until done() holds, passing the holders' pauses on the transfers' clock, which
// nothing else moves: a loaded machine cannot make a transfer under way run out of time.
inline ::testing::AssertionResult passingHolderPauses(VirtualClock& clock,
                                                      const std::function<bool()>& done) {
    return eventually(
        [&] {
            if (done()) {
                return true;
            }
            const std::optional<qint64> next = clock.msToNextTimer();
            if (next && *next <= kLongestHolderPauseMs) {
                clock.advance(*next);
            }
            return false;
        },
        kTransferWaitMs);
}

// Loopback as a LAN: 127.0.0.x form one /24, so caches bound to 127.0.0.1 and
// 127.0.0.2 are neighbours and nothing of the machine's real network is used.
inline PeerNetwork loopbackNetwork(std::shared_ptr<QStringList> addresses) {
    return PeerNetwork{[addresses]() -> QCoro::Task<QStringList> {
                           QStringList listed = *addresses;
                           co_return listed;
                       },
                       [](const QString& address) -> std::optional<QString> {
                           if (address.startsWith(QLatin1String("127.0.0.")) &&
                               address.count(QLatin1Char('.')) == 3) {
                               return QStringLiteral("127.0.0");
                           }
                           return peer_network::privateSubnet(address);
                       }};
}

inline std::shared_ptr<PeerCache> openPeerCache(Clock& clock, const QByteArray& serverKey,
                                                QStringList addresses) {
    auto task = PeerCache::open(
        serverKey, clock, loopbackNetwork(std::make_shared<QStringList>(std::move(addresses))),
        std::make_shared<DeclinedPeerTransfers>());
    if (!waitUntilReady(task)) {
        return nullptr;
    }
    return resultOf(task);
}

}  // namespace varnek::testing
