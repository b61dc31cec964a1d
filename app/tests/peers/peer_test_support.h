#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <memory>

#include "crypto/ed25519_key_pair.h"
#include "services/peers/declined_peer_transfers.h"
#include "services/peers/peer_cache.h"
#include "support/eventually.h"
#include "support/feed/feed_sealer.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek::testing {

// Real transfers take a few round trips over the loopback interface, and both sides gather
// for 2 s on the machine's own clock; a transfer that takes 10 s beside eight busy builds has
// taken over 45 s with every core also burning. A ceiling, never a timing.
inline constexpr int kTransferWaitMs = 120'000;
// A WebRTC holder pauses on its clock while its last blocks drain and linger; every limit of a
// transfer is longer, so passing only pauses this short cuts none.
inline constexpr qint64 kLongestHolderPauseMs = 1'000;

// Runs the loop until done() holds, letting each timer of the transfers' clock that falls due
// within `farthestMs` do so at once; nothing else moves that clock.
inline ::testing::AssertionResult passingTimersWithin(VirtualClock& clock, qint64 farthestMs,
                                                      const std::function<bool()>& done) {
    return eventually(
        [&] {
            if (done()) {
                return true;
            }
            const std::optional<qint64> next = clock.msToNextTimer();
            if (next && *next <= farthestMs) {
                clock.advance(*next);
            }
            return false;
        },
        kTransferWaitMs);
}

// Passes only the holders' pauses: a loaded machine cannot make a transfer under way run out
// of time.
inline ::testing::AssertionResult passingHolderPauses(VirtualClock& clock,
                                                      const std::function<bool()>& done) {
    return passingTimersWithin(clock, kLongestHolderPauseMs, done);
}

// Passes every limit as soon as it is set: whatever transfer a failed wait left under way runs
// out of time and ends.
inline ::testing::AssertionResult runningOutOfTime(VirtualClock& clock,
                                                   const std::function<bool()>& done) {
    return passingTimersWithin(clock, std::numeric_limits<qint64>::max(), done);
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
