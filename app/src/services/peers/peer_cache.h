#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>

#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

#include "services/feed/catalog_wire.h"
#include "services/peers/peer_network.h"
#include "services/peers/peer_transfers.h"

namespace varnek {

class CatalogFeed;
class Clock;
class Ed25519KeyPair;
class BoundedHttpServer;
class HttpServerRequest;

namespace peer_cache {

// Whether a scope's products may come from other installations.
bool peerCacheScope(const QString& scopeKey);
// 43 characters of base64url: a payload hash or digest.
bool isHash(const QString& text);
// Whether a resource's data is a peer-cache descriptor rather than the product.
bool isDescriptor(const std::optional<nlohmann::json>& data);

}  // namespace peer_cache

// The control stream of one peer id, with whatever keeps it readable: the
// stream must be dropped before its owner.
struct PeerControlStream {
    std::shared_ptr<CatalogFeed> owner;  // disposed when the cache closes
    QCoro::AsyncGenerator<nlohmann::json> records;
};
using PeerControlOpener = std::function<PeerControlStream(QString peerId)>;

// The encrypted feed payloads this installation holds and shares with others
// on its private /24 subnet (a small HTTP/1.1 server) or over WebRTC. Every
// transfer needs a ticket signed by the feed server and the requester's proof
// over it; every payload fetched is believed only when its integrity digest,
// its GCM tag and its plaintext hash agree. Lives on the UI thread; held by
// shared_ptr, since the process-wide one outlives the feeds that use it.
class PeerCache final : public std::enable_shared_from_this<PeerCache> {
public:
    static constexpr qint64 kEntryLifeMs = 300'000;
    static constexpr qint64 kMaxCachedBytes = 25'165'824;
    static constexpr int kMaxEntries = 128;
    static constexpr int kMaxUsedNonces = 1'024;
    static constexpr int kMaxConcurrentServes = 3;
    static constexpr qint64 kActivationGapMs = 15'000;

    // The one way to make one: binds the LAN server on the first of the
    // network's private addresses (none: no server); none when it fails.
    static QCoro::Task<std::shared_ptr<PeerCache>> open(QByteArray serverKey, Clock& clock,
                                                        PeerNetwork network,
                                                        std::shared_ptr<PeerTransfers> transfers);
    ~PeerCache();
    PeerCache(const PeerCache&) = delete;
    PeerCache& operator=(const PeerCache&) = delete;

    // The `peer` field of a stream request: "seed" or "fetch", ":", the LAN
    // server's address and port (or "wan:0"), ":", the peer id.
    QString announcement(bool seed) const;

    // The JSON a peer-cache descriptor stands for. Fails with a FormatError
    // ("Cache descriptor", "Cache integrity", "Cache payload", "Cache expansion",
    // "Cache length", "Catalog encoding", "Cache peer", "Cache endpoint",
    // "Cache miss"), the decryption's or a transfer's own error. Without
    // exchange an offer is never used.
    QCoro::Task<nlohmann::json> resolve(nlohmann::json descriptor, QString scopeKey,
                                        std::shared_ptr<const Ed25519KeyPair> keyPair,
                                        std::optional<PeerSignal> exchange = std::nullopt);

    // The encrypted payload of hash when the server-signed ticket names this
    // peer, the hash and a fresh nonce (requiredNonce when given), and proof is
    // the ticket's recipient's signature over the proof message; else none.
    // A ticket that does not verify fails. Each nonce is honoured once.
    QCoro::Task<std::optional<QByteArray>> authorized(
        QString hash, QString ticket, QString proof,
        std::optional<QString> requiredNonce = std::nullopt);

    // Opens the control stream for this peer id unless one is open or the last
    // opening is less than 15 s ago; its "peer_offer" records go to the
    // WebRTC holder, which signals through `signal`.
    void activate(PeerControlOpener openControl, PeerSignal signal);

    // Ends the control stream and drops the LAN server with its connections.
    void close();

    QString peerId() const { return m_peerId; }
    // The LAN server's address, none without a server.
    std::optional<QHostAddress> serverAddress() const;
    quint16 serverPort() const;
    qint64 cachedBytes() const { return m_cachedBytes; }
    int entryCount() const { return int(m_entries.size()); }
    bool controlOpen() const { return m_control != nullptr; }
    int activeServes() const { return m_activeServes; }

    // The bytes the requester signs to prove it is the ticket's recipient.
    static QByteArray proofMessage(const QString& ticket);
    // base64url of SHA-256, 43 characters.
    static QString digest(QByteArrayView bytes);

private:
    struct Entry {
        QByteArray bytes;
        qint64 until = 0;
    };
    struct ControlSubscription;

    PeerCache(QByteArray serverKey, Clock& clock, PeerNetwork network,
              std::shared_ptr<PeerTransfers> transfers, QString peerId);

    // Listens on address; a cache that cannot goes on without a server.
    void bind(const QHostAddress& address);
    static void stopControl(ControlSubscription& control);
    qint64 now() const;
    void prune();
    void insert(const QString& hash, QByteArray bytes);
    void removeEntry(const QString& hash);
    QCoro::Task<QByteArray> payloadOf(const nlohmann::json& descriptor, const QString& hash,
                                      qint64 bytes, std::shared_ptr<const Ed25519KeyPair> keyPair,
                                      std::optional<PeerSignal> exchange);
    // The LAN client.
    QCoro::Task<QByteArray> fetch(nlohmann::json descriptor, QString hash, qint64 bytes,
                                  std::shared_ptr<const Ed25519KeyPair> keyPair);
    // The LAN server's answer to one request.
    QCoro::Task<void> handle(std::shared_ptr<HttpServerRequest> request);
    static QCoro::Task<void> listen(std::weak_ptr<PeerCache> cache,
                                    std::shared_ptr<ControlSubscription> subscription,
                                    PeerControlOpener openControl, PeerSignal signal);

    CatalogWire m_wire;
    Clock& m_clock;
    PeerNetwork m_network;
    std::shared_ptr<PeerTransfers> m_transfers;
    std::unique_ptr<BoundedHttpServer> m_server;
    QString m_peerId;
    // Insertion order is eviction order.
    std::list<QString> m_order;
    std::map<QString, std::pair<Entry, std::list<QString>::iterator>> m_entries;
    std::map<QString, qint64> m_usedNonces;
    qint64 m_cachedBytes = 0;
    int m_activeServes = 0;
    std::shared_ptr<ControlSubscription> m_control;
    qint64 m_nextActivation = 0;
};

}  // namespace varnek
