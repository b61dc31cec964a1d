#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "endpoints/service_endpoints.h"
#include "services/feed/catalog_feed.h"
#include "services/feed/catalog_frames.h"
#include "services/feed/feed_credentials.h"

namespace varnek {

struct CatalogChallenge;
class ByteStream;
class CatalogWire;
class Clock;
class PeerCache;
class SharedPeerCache;
class CloudApi;
class Http2Client;
class HttpClient;
struct X25519KeyPair;

// The client of the makers' feed. Every stream starts with its own handshake:
// a challenge bound to the account, device, build and installation key; a
// fresh X25519 key for the stream; a proof signed with the installation key;
// then the sealed answer, read by one of the wire's decoders. All streams
// share one HTTP/2 client, except each "stations.live" stream, which gets a
// client of its own for its lifetime.
class CatalogFeedClient final : public QObject, public CatalogFeed {
    Q_OBJECT
public:
    // api, clock: must outlive this. endpoints: the feed server's key and the
    // TLS trust of the feed's clients.
    // peers: where shareable scopes look for other installations' copies
    // first; none takes every scope from the service.
    CatalogFeedClient(CloudApi& api, Clock& clock, ServiceEndpoints endpoints,
                      InstallationKeySource installationKey, SessionTokenSource sessionToken,
                      SharedPeerCache* peers = nullptr, QObject* parent = nullptr);
    ~CatalogFeedClient() override;

    QCoro::AsyncGenerator<CatalogUpdate> updates() override;
    QCoro::AsyncGenerator<FeedResource> resources(QString scope) override;
    QCoro::AsyncGenerator<FeedResource> resourcesWithInput(QString scope,
                                                           nlohmann::ordered_json input,
                                                           bool refresh = false) override;
    QCoro::AsyncGenerator<QByteArray> liveMedia() override;
    void dispose() override;

    // The scope key of a parameterised query: scope, ".", the base64url SHA-256
    // of the input's compact JSON, and ".refresh" when asked.
    static QString inputScopeKey(const QString& scope, const QByteArray& inputJson, bool refresh);

Q_SIGNALS:
    void disposed();

private:
    template <typename Item>
    using Decoder = std::function<QCoro::AsyncGenerator<Item>(ByteBlocks, CatalogChallenge,
                                                              const X25519KeyPair&, QString)>;
    template <typename Item>
    using WireDecode = QCoro::AsyncGenerator<Item> (CatalogWire::*)(ByteBlocks, CatalogChallenge,
                                                                    const X25519KeyPair&, QString);

    // What a scope's stream starts from: the server's verifying key and the session's token.
    struct ScopeCredentials {
        QByteArray signingKey;
        QString token;
    };

    // What one stream asks for besides its decoder.
    struct StreamRequest {
        std::optional<QString> scope;  // none for the catalogue
        std::optional<QString> input;
        std::optional<QString> peer;
        std::optional<qint64> itemIdleMs;  // fails the stream when no item comes for this long
    };

    // The feed server's verifying key, none when this build's key text is unusable.
    std::optional<QByteArray> signingKey() const;
    bool stillValid(const QString& token) const;
    // Fails as a scope's stream does when the build has no usable key or no one is signed in.
    ScopeCredentials scopeCredentials() const;
    // The decoder that reads each connection's body with one of wire's readers.
    template <typename Item>
    static Decoder<Item> decoderOn(CatalogWire& wire, WireDecode<Item> decode);

    template <typename Item>
    QCoro::AsyncGenerator<Item> connectStream(QString token, Decoder<Item> decoder,
                                              StreamRequest request);
    template <typename Item>
    QCoro::AsyncGenerator<Item> exchange(HttpClient& client, QString token, Decoder<Item> decoder,
                                         StreamRequest request);
    QCoro::AsyncGenerator<FeedResource> scopeResources(QString scopeKey,
                                                       std::optional<QString> input);
    // One resource of a shareable scope: the service's answer, or what the
    // descriptor it sent instead stands for; asks once more without peers'
    // help when that fails.
    QCoro::Task<FeedResource> peerResource(std::shared_ptr<PeerCache> cache, CatalogWire& wire,
                                           QString token, QString scopeKey,
                                           std::optional<QString> input);
    // One signalling message through "peer.signal": the answer's map while it is
    // unexpired, else none.
    QCoro::Task<std::optional<nlohmann::json>> peerSignal(nlohmann::ordered_json message);
    // A client of its own for the cache's control stream and the holder's
    // signalling, so neither holds this one; disposed with it.
    std::shared_ptr<CatalogFeedClient> peerControlClient();
    QCoro::AsyncGenerator<nlohmann::json> peerControl(QString peerId);
    // Waits ms on the clock, or less when the feed is disposed meanwhile.
    QCoro::Task<void> backOff(qint64 ms);

    Http2Client& sharedClient();
    std::unique_ptr<Http2Client> makeClient();
    // Closes a client whose last stream ended; it goes once it has closed.
    static void retire(std::unique_ptr<Http2Client> client);

    CloudApi& m_api;
    Clock& m_clock;
    ServiceEndpoints m_endpoints;
    InstallationKeySource m_installationKey;
    SessionTokenSource m_sessionToken;
    std::unique_ptr<Http2Client> m_sharedClient;
    std::vector<std::unique_ptr<Http2Client>> m_privateClients;
    std::vector<std::weak_ptr<ByteStream>> m_openBodies;
    SharedPeerCache* m_peers = nullptr;
    std::vector<std::weak_ptr<CatalogFeedClient>> m_peerControlClients;
    bool m_disposed = false;
};

}  // namespace varnek
