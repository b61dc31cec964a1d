#pragma once

#include <QByteArray>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "services/peers/peer_cache.h"

namespace varnek {

template <typename T>
class Deferred;

// The process's one peer cache: made by the first shareable request, checked
// again at most every 60 s (timed from the start of a check) and replaced when
// its server's address is gone or a private address appeared since it was made
// without one. It outlives every feed that asks for it.
class SharedPeerCache {
public:
    static constexpr qint64 kRefreshGapMs = 60'000;

    SharedPeerCache(Clock& clock, PeerNetwork network, std::shared_ptr<PeerTransfers> transfers);
    ~SharedPeerCache();
    SharedPeerCache(const SharedPeerCache&) = delete;
    SharedPeerCache& operator=(const SharedPeerCache&) = delete;

    // The one of this process, on the machine's addresses.
    static SharedPeerCache& process();
    // The transfers every cache of the process uses from now on.
    void setTransfers(std::shared_ptr<PeerTransfers> transfers);

    // The current cache, none while none could be opened. serverKey: the
    // feed server's verifying key, which checks tickets.
    QCoro::Task<std::shared_ptr<PeerCache>> shared(QByteArray serverKey);

private:
    using Result = Deferred<std::shared_ptr<PeerCache>>;
    QCoro::Task<void> refresh(QByteArray serverKey, std::shared_ptr<Result> previous,
                              std::shared_ptr<Result> into);

    Clock& m_clock;
    PeerNetwork m_network;
    std::shared_ptr<PeerTransfers> m_transfers;
    std::shared_ptr<Result> m_last;
    qint64 m_refreshedAt = 0;
};

}  // namespace varnek
