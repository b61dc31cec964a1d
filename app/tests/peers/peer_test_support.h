#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "crypto/ed25519_key_pair.h"
#include "services/peers/declined_peer_transfers.h"
#include "services/peers/peer_cache.h"
#include "support/feed/feed_sealer.h"
#include "support/task_wait.h"

namespace varnek::testing {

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
