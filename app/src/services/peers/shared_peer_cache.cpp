/*
 * Gives callers within one refresh window the same pending or settled result, and starts a
 * background check once the window has passed. Refreshes form a chain: each waits for the result
 * before it, keeps that cache or closes it and opens another, then settles its own.
 */
#include "services/peers/shared_peer_cache.h"

#include <QDebug>

#include "async/deferred.h"
#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "services/peers/declined_peer_transfers.h"

namespace varnek {

SharedPeerCache::SharedPeerCache(Clock& clock, PeerNetwork network,
                                 std::shared_ptr<PeerTransfers> transfers)
    : m_clock(clock), m_network(std::move(network)), m_transfers(std::move(transfers)) {}

SharedPeerCache::~SharedPeerCache() = default;

SharedPeerCache& SharedPeerCache::process() {
    // Never destroyed: feeds may still ask while the process winds down.
    static auto* const instance = new SharedPeerCache(Clock::system(), PeerNetwork::machine(),
                                                      std::make_shared<DeclinedPeerTransfers>());
    return *instance;
}

void SharedPeerCache::setTransfers(std::shared_ptr<PeerTransfers> transfers) {
    m_transfers = std::move(transfers);
}

QCoro::Task<std::shared_ptr<PeerCache>> SharedPeerCache::shared(QByteArray serverKey) {
    const qint64 now = m_clock.nowMs();
    // A check started at 10,000 ms lets the next one start at 70,000 ms. The key of a call inside
    // the window goes unused.
    if (!m_last || now - m_refreshedAt >= kRefreshGapMs) {
        // Timed from the start: a slow check does not delay the next one.
        m_refreshedAt = now;
        // The new result is in place before the refresh starts, so callers arriving meanwhile wait
        // for it too.
        std::shared_ptr<Result> previous = std::exchange(m_last, Result::create());
        startUnawaited(QStringLiteral("shared peer cache: refresh"),
                       refresh(std::move(serverKey), std::move(previous), m_last));
    }
    // The copy ties this caller to one result, even if a later refresh replaces m_last during the
    // wait.
    const std::shared_ptr<Result> current = m_last;
    co_return co_await current->wait();
}

QCoro::Task<void> SharedPeerCache::refresh(QByteArray serverKey, std::shared_ptr<Result> previous,
                                           std::shared_ptr<Result> into) {
    // Its waiters are answered even when this goes meanwhile (a test's own one), so nothing of
    // it is read after the first wait.
    Clock& clock = m_clock;
    const PeerNetwork network = m_network;
    const std::shared_ptr<PeerTransfers> transfers = m_transfers;
    std::shared_ptr<PeerCache> kept;
    if (previous) {
        kept = co_await previous->wait();
    }
    if (kept) {
        bool replace = false;
        try {
            const QStringList addresses = co_await network.addresses();
            const std::optional<QHostAddress> bound = kept->serverAddress();
            replace = bound ? !addresses.contains(bound->toString()) : !addresses.isEmpty();
        } catch (const std::exception& error) {
            qInfo().noquote() << "Peer cache kept; addresses not listed:" << error.what();
        }
        if (!replace) {
            into->resolve(std::move(kept));
            co_return;
        }
        kept->close();
    }
    QCoro::Task<std::shared_ptr<PeerCache>> opening =
        PeerCache::open(std::move(serverKey), clock, network, transfers);
    into->resolve(co_await std::move(opening));
}

}  // namespace varnek
