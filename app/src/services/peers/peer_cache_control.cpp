// The control stream through which the feed server tells this holder that a
// WebRTC requester waits.

#include <QCoroAsyncGenerator>

#include "async/unawaited_task.h"
#include "services/feed/catalog_claims.h"
#include "services/feed/catalog_feed.h"
#include "services/peers/peer_cache.h"

namespace varnek {

// Shared by the cache's m_control and the running listen(). The owner is weak, so the subscription
// alone does not keep the feed alive.
struct PeerCache::ControlSubscription {
    bool cancelled = false;
    std::weak_ptr<CatalogFeed> owner;
};

// The flag goes up before dispose(), so a record that still arrives finds the subscription
// cancelled and listen() leaves its loop without acting on it.
void PeerCache::stopControl(ControlSubscription& control) {
    control.cancelled = true;
    // Ends the stream at its next step instead of at the server's next heartbeat.
    if (const std::shared_ptr<CatalogFeed> owner = control.owner.lock()) {
        owner->dispose();
    }
}

void PeerCache::activate(PeerControlOpener openControl, PeerSignal signal) {
    if (m_control || now() < m_nextActivation) {
        return;
    }
    // Set before the stream opens, so one that ends at once still has to wait: opened at 100,000
    // ms, the next opening is refused until 115,000.
    m_nextActivation = now() + kActivationGapMs;
    // Stored before listen() starts, because a QCoro task runs at once and may finish, clearing
    // m_control, before startUnawaited returns.
    m_control = std::make_shared<ControlSubscription>();
    startUnawaited(QStringLiteral("peer cache control: listen"),
                   listen(weak_from_this(), m_control, std::move(openControl), std::move(signal)));
}

// Static and given a weak pointer, so a long wait for the next record does not keep the cache
// alive. The cache is locked for each record and released before the next wait.
QCoro::Task<void> PeerCache::listen(std::weak_ptr<PeerCache> cache,
                                    std::shared_ptr<ControlSubscription> subscription,
                                    PeerControlOpener openControl, PeerSignal signal) {
    try {
        QString peerId;
        if (const std::shared_ptr<PeerCache> held = cache.lock()) {
            peerId = held->m_peerId;
        }
        PeerControlStream stream = openControl(peerId);
        subscription->owner = stream.owner;
        for (auto record = co_await stream.records.begin(); record != stream.records.end();
             co_await ++record) {
            const std::shared_ptr<PeerCache> held = cache.lock();
            if (subscription->cancelled || !held) {
                break;
            }
            if (!catalog_claims::textEquals(*record, "type", "peer_offer")) {
                continue;
            }
            // The offer's id goes to authorized() as the required nonce, so a ticket issued for
            // another offer is refused. A missing or non-text field becomes an empty string, which
            // authorized() turns away by its length checks.
            PeerAuthoriser authorise =
                [cache](QString offerId,
                        nlohmann::json request) -> QCoro::Task<std::optional<QByteArray>> {
                const std::shared_ptr<PeerCache> holder = cache.lock();
                if (!holder || !request.is_object()) {
                    co_return std::nullopt;
                }
                const auto text = [&request](const char* key) {
                    const auto member = request.find(key);
                    return member != request.end() && member->is_string()
                               ? QString::fromStdString(member->get<std::string>())
                               : QString();
                };
                QCoro::Task<std::optional<QByteArray>> asking = holder->authorized(
                    text("hash"), text("ticket"), text("proof"), std::move(offerId));
                co_return co_await std::move(asking);
            };
            // Runs on its own; a transfer never fails upwards.
            startUnawaited(QStringLiteral("peer cache control: accept"),
                           held->m_transfers->accept(*record, signal, std::move(authorise)));
        }
    } catch (const std::exception& error) {
        qInfo().noquote() << "Peer control stream ended:" << error.what();
    }
    // A later activation may open it again.
    if (const std::shared_ptr<PeerCache> held = cache.lock();
        held && held->m_control == subscription) {
        // Cleared only while it is still this subscription: a stream that ends late must not
        // remove a newer one.
        held->m_control.reset();
    }
}

}  // namespace varnek
