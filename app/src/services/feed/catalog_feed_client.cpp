/*
 * Runs the feed's signed streams over HTTP/2. A public stream prepares a CatalogWire and reads
 * from connectStream, which picks a connection and runs exchange: get a challenge, sign its proof,
 * open the body and decode it. Scopes that peers can share go through peerResource, which turns
 * back to the server when no peer copy is had. These are coroutines that may resume after the
 * client is gone or the session has changed, so they test AliveGuard before touching members and
 * stillValid before going on. dispose() wakes or cancels what is still waiting.
 */
#include "services/feed/catalog_feed_client.h"

#include <QCryptographicHash>
#include <QDebug>

#include <algorithm>

#include "async/alive_guard.h"
#include "async/deferred.h"
#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "crypto/ed25519_verifier.h"
#include "crypto/x25519_key_pair.h"
#include "net/http2_client.h"
#include "services/cloud/cloud_api.h"
#include "services/cloud/cloud_error.h"
#include "services/feed/catalog_challenge.h"
#include "services/feed/catalog_encoding.h"
#include "services/feed/catalog_sources.h"
#include "services/feed/catalog_wire.h"
#include "services/feed/feed_limits.h"
#include "services/feed/first_resource.h"
#include "services/peers/peer_cache.h"
#include "services/peers/shared_peer_cache.h"

namespace varnek {
namespace {

// The limits from here to kBodyIdleMs guard one connection in turn: fetching the challenge,
// opening the stream, then silence on its body.
constexpr qint64 kChallengeLimitMs = 7'000;
constexpr qint64 kQuickOpenLimitMs = 7'000;
constexpr qint64 kOpenLimitMs = 20'000;
constexpr qint64 kLiveBodyIdleMs = 15'000;
constexpr qint64 kBodyIdleMs = 25'000;
// Counts the time without a decoded item, not without bytes, so a body that keeps sending but
// yields no media still runs out.
constexpr qint64 kMediaIdleMs = 50'000;
constexpr qint64 kFirstBackOffMs = 2'000;
constexpr qint64 kMaxBackOffMs = 30'000;
constexpr char kLiveStationsScope[] = "stations.live";
constexpr char kMediaScope[] = "media.nhk";
constexpr char kStreamPath[] = "/v2/feeds/stream";
constexpr char kShindoScopePrefix[] = "shindo.";
constexpr qint64 kShindoPeerLimitMs = 900;

// The status code a failed catalogue connection reports; the cause is logged,
// since the status alone does not say what broke.
QString codeOf(const std::exception_ptr& failure) {
    // Rethrown to sort it by type. A CloudError keeps its own code, which updates() compares with
    // the codes that end the stream; other failures share one general code.
    try {
        std::rethrow_exception(failure);
    } catch (const CloudError& error) {
        qInfo().noquote() << "Catalogue feed connection failed:" << error.error;
        return error.error;
    } catch (const std::exception& error) {
        qInfo().noquote() << "Catalogue feed connection failed:" << error.what();
    } catch (...) {
        qInfo().noquote() << "Catalogue feed connection failed";
    }
    return QStringLiteral("feed_connection_failed");
}

// The next item of a stream, none at its end; its failure is thrown.
template <typename Item>
class Pull {
public:
    // Takes the generator over; nothing is pulled until the first next().
    explicit Pull(QCoro::AsyncGenerator<Item> stream) : m_stream(std::move(stream)) {}

    // The first call awaits begin(), later calls advance the stored iterator. Callers stop at the
    // first none or exception and do not call again.
    QCoro::Task<std::optional<Item>> next() {
        if (!m_position) {
            m_position.emplace(co_await m_stream.begin());
        } else {
            co_await ++*m_position;
        }
        if (*m_position == m_stream.end()) {
            co_return std::nullopt;
        }
        // Moved out of the generator's slot, which the next step replaces anyway, so large media
        // blocks are not copied.
        std::optional<Item> item(std::move(**m_position));
        co_return item;
    }

private:
    QCoro::AsyncGenerator<Item> m_stream;
    // Empty until the first next(), which is how that call knows it has to start the stream.
    std::optional<typename QCoro::AsyncGenerator<Item>::iterator> m_position;
};

}  // namespace

CatalogFeedClient::CatalogFeedClient(CloudApi& api, Clock& clock, ServiceEndpoints endpoints,
                                     InstallationKeySource installationKey,
                                     SessionTokenSource sessionToken, SharedPeerCache* peers,
                                     QObject* parent)
    : QObject(parent),
      m_api(api),
      m_clock(clock),
      m_endpoints(std::move(endpoints)),
      m_installationKey(std::move(installationKey)),
      m_sessionToken(std::move(sessionToken)),
      m_peers(peers) {}

// Covers an owner that did not dispose the client; after an earlier dispose() this call returns at
// once.
CatalogFeedClient::~CatalogFeedClient() {
    dispose();
}

// A key that is empty, badly encoded or of the wrong length gives none. updates() reports that as
// a status, while scopeCredentials() throws.
std::optional<QByteArray> CatalogFeedClient::signingKey() const {
    try {
        return catalogBytes(m_endpoints.feedServerKey.toLatin1(), Ed25519Verifier::kKeySize);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// An empty token source compares unequal to the token, so signing out fails this test just as
// changing the account does. It reads members, so a caller that may have outlived the client tests
// its AliveGuard first.
bool CatalogFeedClient::stillValid(const QString& token) const {
    return !m_disposed && m_sessionToken() == token;
}

// The key is the scope, a dot and the digest: 32 bytes of SHA-256 make 43 base64url characters.
// The refresh suffix gives the same input a different key.
QString CatalogFeedClient::inputScopeKey(const QString& scope, const QByteArray& inputJson,
                                         bool refresh) {
    QString key = scope + QLatin1Char('.') +
                  catalogBase64(QCryptographicHash::hash(inputJson, QCryptographicHash::Sha256));
    if (refresh) {
        key += QLatin1String(".refresh");
    }
    return key;
}

// The token is read once, and the stream is then measured against this copy. A disposed client
// reports an expired session, so a stream started too late fails instead of connecting.
CatalogFeedClient::ScopeCredentials CatalogFeedClient::scopeCredentials() const {
    std::optional<QByteArray> key = signingKey();
    if (!key) {
        throw CloudError(QStringLiteral("feed_signer_unconfigured"));
    }
    std::optional<QString> token = m_sessionToken();
    if (!token || m_disposed) {
        throw CloudError(QStringLiteral("session_expired"));
    }
    return {std::move(*key), std::move(*token)};
}

// Binds one of the wire's decode methods to the wire by reference, so the wire must outlive the
// decoder and its streams. Callers declare the wire before the connection, which is therefore
// destroyed first.
template <typename Item>
CatalogFeedClient::Decoder<Item> CatalogFeedClient::decoderOn(CatalogWire& wire,
                                                              WireDecode<Item> decode) {
    return [&wire, decode](ByteBlocks body, CatalogChallenge challenge,
                           const X25519KeyPair& keyPair, QString keyAgreement) {
        return (wire.*decode)(std::move(body), std::move(challenge), keyPair,
                              std::move(keyAgreement));
    };
}

// Without a signing key, one status per built-in source is sent and the stream ends. Otherwise it
// connects, forwards updates, reports a failure as statuses, waits and connects again.
QCoro::AsyncGenerator<CatalogUpdate> CatalogFeedClient::updates() {
    const std::optional<QByteArray> key = signingKey();
    if (!key) {
        for (const SourceLabel& source : builtInSourceLabels()) {
            CatalogUpdate update;
            update.source = source.id;
            update.status = QStringLiteral("feed_signer_unconfigured");
            co_yield update;
        }
        co_return;
    }
    const AliveGuard alive(this);
    // One wire for the stream's life: the directory and the last lists survive reconnects.
    CatalogWire wire(*key, m_clock);
    const Decoder<CatalogUpdate> decode = decoderOn(wire, &CatalogWire::decode);
    qint64 delayMs = kFirstBackOffMs;
    while (alive && !m_disposed) {
        const std::optional<QString> token = m_sessionToken();
        if (!token) {
            co_return;
        }
        std::exception_ptr failure;
        {
            // The inner block destroys the connection before the wait below, so a finished one is
            // not held through the back-off.
            Pull<CatalogUpdate> connection(connectStream(*token, decode, StreamRequest{}));
            while (true) {
                std::optional<CatalogUpdate> update;
                // Kept for later because a coroutine may not await or yield inside a handler. The
                // update stays empty after a failure, so the same break serves a failure and a
                // normal end.
                try {
                    update = co_await connection.next();
                } catch (...) {
                    failure = std::current_exception();
                }
                if (!update) {
                    break;
                }
                if (!alive || !stillValid(*token)) {
                    co_return;
                }
                co_yield *update;
                // A connection that delivered something starts the back-off over at 2 seconds; one
                // that delivered nothing leaves the delay growing.
                delayMs = kFirstBackOffMs;
            }
        }
        if (!alive || !stillValid(*token)) {
            co_return;
        }
        if (failure) {
            const QString code = codeOf(failure);
            const QList<CatalogUpdate> statuses = wire.connectionStatus(code);
            for (CatalogUpdate status : statuses) {
                co_yield status;
            }
            // Connecting again would not cure a missing installation key or an ended session, so
            // the stream stops after the statuses have been told.
            if (code == QLatin1String("feed_key_required") ||
                code == QLatin1String("session_expired")) {
                co_return;
            }
            if (!alive || !stillValid(*token)) {
                co_return;
            }
        }
        // Also reached when a connection ended without an error. Repeated rounds without an update
        // wait 2, 4, 8, 16 and then 30 seconds.
        co_await backOff(delayMs);
        delayMs = std::min(delayMs * 2, kMaxBackOffMs);
    }
}

QCoro::AsyncGenerator<FeedResource> CatalogFeedClient::resources(QString scope) {
    return scopeResources(std::move(scope), std::nullopt);
}

QCoro::AsyncGenerator<FeedResource> CatalogFeedClient::resourcesWithInput(
    QString scope, nlohmann::ordered_json input, bool refresh) {
    // The same text is hashed into the key and sent, so the service can match them.
    const QByteArray text = QByteArray::fromStdString(input.dump());
    return scopeResources(inputScopeKey(scope, text, refresh), QString::fromUtf8(text));
}

QCoro::AsyncGenerator<FeedResource> CatalogFeedClient::scopeResources(
    QString scopeKey, std::optional<QString> input) {
    // A generator's body starts with the first pull, so missing credentials fail that pull and not
    // the call that made the stream.
    const auto [key, token] = scopeCredentials();
    const AliveGuard alive(this);
    CatalogWire wire(key, m_clock);
    const Decoder<FeedResource> decode = decoderOn(wire, &CatalogWire::decodeResources);
    // When no cache can be had, control falls through to the plain connection below.
    if (m_peers && peer_cache::peerCacheScope(scopeKey)) {
        QCoro::Task<std::shared_ptr<PeerCache>> sharing = m_peers->shared(key);
        const std::shared_ptr<PeerCache> cache = co_await std::move(sharing);
        if (!alive) {
            co_return;
        }
        if (cache && stillValid(token)) {
            // The callbacks own this separate client instead of pointing at the present one, so
            // they stay callable after it is gone. dispose() still reaches it through
            // m_peerControlClients.
            const std::shared_ptr<CatalogFeedClient> control = peerControlClient();
            cache->activate(
                [control](QString peerId) {
                    // The control client travels with the stream it runs, so it cannot be
                    // destroyed while the stream is held.
                    return PeerControlStream{control, control->peerControl(std::move(peerId))};
                },
                [control](nlohmann::ordered_json message) {
                    return control->peerSignal(std::move(message));
                });
            FeedResource resource =
                co_await peerResource(cache, wire, token, std::move(scopeKey), std::move(input));
            // The peer path gives at most one resource and then ends, unlike the plain path, which
            // forwards items until the connection ends.
            if (alive && stillValid(token)) {
                co_yield resource;
            }
            co_return;
        }
    }
    // The two empty fields mean no peer announcement and no limit on the time between items.
    auto connection = connectStream(token, decode, StreamRequest{scopeKey, input, {}, {}});
    for (auto resource = co_await connection.begin(); resource != connection.end();
         co_await ++resource) {
        if (!alive || !stillValid(token)) {
            co_return;
        }
        co_yield *resource;
    }
}

// Asks the server with an announcement; plain data is returned as it is, a descriptor is resolved
// through the cache. If that fails, the server is asked a second time. Its answer may be a
// descriptor again, and a failure to resolve that one goes to the caller.
QCoro::Task<FeedResource> CatalogFeedClient::peerResource(std::shared_ptr<PeerCache> cache,
                                                          CatalogWire& wire, QString token,
                                                          QString scopeKey,
                                                          std::optional<QString> input) {
    const AliveGuard alive(this);
    // Ends what a client that went meanwhile asked for.
    const auto expired = [] { return CloudError(QStringLiteral("session_expired")); };
    const Decoder<FeedResource> decode = decoderOn(wire, &CatalogWire::decodeResources);
    // Named, not temporaries of the await: GCC 12 destroys those twice in a coroutine.
    QCoro::Task<FeedResource> firstAnswer = firstResource(connectStream(
        token, decode, StreamRequest{scopeKey, input, cache->announcement(false), {}}));
    const FeedResource first = co_await std::move(firstAnswer);
    if (!peer_cache::isDescriptor(first.data)) {
        co_return first;
    }
    if (!alive) {
        throw expired();
    }
    // Becomes null when the client is destroyed, so a signal sent after that answers none instead
    // of calling into a dead object.
    const QPointer<CatalogFeedClient> self(this);
    const PeerSignal exchange =
        [self](nlohmann::ordered_json message) -> QCoro::Task<std::optional<nlohmann::json>> {
        if (!self) {
            co_return std::nullopt;
        }
        co_return co_await self->peerSignal(std::move(message));
    };
    // Declared outside the try so that the second attempt can reuse a key pair the first one
    // fetched.
    std::shared_ptr<const Ed25519KeyPair> keyPair;
    std::exception_ptr failure;
    try {
        keyPair = co_await m_installationKey();
        if (!alive) {
            throw expired();
        }
        if (!keyPair) {
            throw CloudError(QStringLiteral("feed_key_required"));
        }
        QCoro::Task<nlohmann::json> resolving =
            cache->resolve(*first.data, scopeKey, keyPair, exchange);
        if (scopeKey.startsWith(QLatin1String(kShindoScopePrefix))) {
            // Intensities are wanted now: peers get a moment, then the server is asked.
            resolving = feed_limits::within(
                m_clock, kShindoPeerLimitMs,
                QStringLiteral("No peer copy within %1 ms").arg(kShindoPeerLimitMs),
                std::move(resolving));
        }
        nlohmann::json value = co_await std::move(resolving);
        // The expiry comes from the server's descriptor, not from the value the cache resolved.
        FeedResource resolved{std::move(value), first.expiresAt};
        co_return resolved;
    } catch (...) {
        failure = std::current_exception();
    }
    // Errors thrown in the try because the client had gone land here too; they must not lead to a
    // second request.
    if (!alive || !stillValid(token)) {
        throw expired();
    }
    // Rethrown just to log the cause. A std::exception ends here and the second request follows;
    // anything else leaves the method.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        qInfo().noquote() << "Peer copy of" << scopeKey << "not used:" << error.what();
    }
    // Holders may still help others: only a descriptor that named none asks plainly.
    const nlohmann::json& descriptor = *first.data;
    const auto isObject = [&descriptor](const char* key) {
        const auto member = descriptor.find(key);
        return member != descriptor.end() && member->is_object();
    };
    const auto local = descriptor.find("local");
    // An endpoint or offer object counts, as does "local": true. The type is tested before
    // get<bool>(), which would throw for a value such as "yes".
    const bool seed = isObject("endpoint") || isObject("offer") ||
                      (local != descriptor.end() && local->is_boolean() && local->get<bool>());
    std::optional<QString> announcement;
    if (seed) {
        announcement = cache->announcement(true);
    }
    QCoro::Task<FeedResource> secondAnswer = firstResource(
        connectStream(token, decode, StreamRequest{scopeKey, input, announcement, {}}));
    const FeedResource second = co_await std::move(secondAnswer);
    if (!peer_cache::isDescriptor(second.data)) {
        co_return second;
    }
    if (!alive) {
        throw expired();
    }
    // Still null when the first attempt failed before it got the key pair.
    if (!keyPair) {
        keyPair = co_await m_installationKey();
        if (!keyPair) {
            throw CloudError(QStringLiteral("feed_key_required"));
        }
    }
    // No signal function is passed this time, and no time limit is set even for the scopes that
    // had one above.
    QCoro::Task<nlohmann::json> resolving = cache->resolve(*second.data, scopeKey, keyPair);
    nlohmann::json value = co_await std::move(resolving);
    FeedResource resolved{std::move(value), second.expiresAt};
    co_return resolved;
}

// Sends the message as the input of an ordinary scoped request and takes its first answer.
// Connection errors are thrown; none means that the client went or the answer was unusable.
QCoro::Task<std::optional<nlohmann::json>> CatalogFeedClient::peerSignal(
    nlohmann::ordered_json message) {
    const AliveGuard alive(this);
    QCoro::Task<FeedResource> answering =
        firstResource(resourcesWithInput(QStringLiteral("peer.signal"), std::move(message)));
    const FeedResource answer = co_await std::move(answering);
    if (!alive) {
        co_return std::nullopt;
    }
    // An answer that expires exactly now already counts as expired.
    if (answer.data && answer.data->is_object() && answer.expiresAt > m_clock.nowMs()) {
        co_return answer.data;
    }
    co_return std::nullopt;
}

// A new client has HTTP connections of its own, apart from this one's. The list holds weak
// pointers, so the client lives as long as the callbacks and streams that share it.
std::shared_ptr<CatalogFeedClient> CatalogFeedClient::peerControlClient() {
    auto client = std::make_shared<CatalogFeedClient>(m_api, m_clock, m_endpoints,
                                                      m_installationKey, m_sessionToken);
    // Dropping the dead entries whenever one is added keeps the list from growing with clients
    // long gone.
    std::erase_if(m_peerControlClients, [](const auto& held) { return held.expired(); });
    m_peerControlClients.push_back(client);
    // A client made after disposal is handed out already disposed, so its streams fail at their
    // first pull.
    if (m_disposed) {
        client->dispose();
    }
    return client;
}

// Listens on the scope made from the peer's id. It does not reconnect: the stream ends with its
// connection.
QCoro::AsyncGenerator<nlohmann::json> CatalogFeedClient::peerControl(QString peerId) {
    const auto [key, token] = scopeCredentials();
    const AliveGuard alive(this);
    CatalogWire wire(key, m_clock);
    const Decoder<nlohmann::json> decode = decoderOn(wire, &CatalogWire::decodePeerControl);
    auto connection = connectStream(
        token, decode, StreamRequest{QStringLiteral("peer.listen.") + peerId, {}, {}, {}});
    for (auto record = co_await connection.begin(); record != connection.end(); co_await ++record) {
        if (!alive || !stillValid(token)) {
            co_return;
        }
        co_yield *record;
    }
}

QCoro::AsyncGenerator<QByteArray> CatalogFeedClient::liveMedia() {
    const auto [key, token] = scopeCredentials();
    const AliveGuard alive(this);
    CatalogWire wire(key, m_clock);
    const Decoder<QByteArray> decode = decoderOn(wire, &CatalogWire::decodeMedia);
    // Only a connection that ends normally after delivering is replaced; one that fails throws out
    // of this loop. The wire stands outside the loop and so serves all the connections in turn.
    while (alive && stillValid(token)) {
        bool delivered = false;
        auto connection = connectStream(
            token, decode, StreamRequest{QString::fromLatin1(kMediaScope), {}, {}, kMediaIdleMs});
        for (auto block = co_await connection.begin(); block != connection.end();
             co_await ++block) {
            if (!alive || !stillValid(token)) {
                co_return;
            }
            delivered = true;
            co_yield *block;
        }
        if (!alive || !stillValid(token)) {
            co_return;
        }
        // A gap would show in the picture: reconnect at once, unless nothing came.
        if (!delivered) {
            throw CloudError(QStringLiteral("feed_source_unavailable"));
        }
    }
}

// The flag is set before anything is signalled or cancelled, so a coroutine resumed by those steps
// already finds stillValid() false.
void CatalogFeedClient::dispose() {
    if (std::exchange(m_disposed, true)) {
        return;
    }
    // Wakes a stream that is waiting in backOff().
    Q_EMIT disposed();
    // Each list is emptied into a temporary before it is walked, so code that runs meanwhile and
    // changes the member cannot disturb the loop.
    for (const std::weak_ptr<CatalogFeedClient>& held : std::exchange(m_peerControlClients, {})) {
        if (const auto control = held.lock()) {
            control->dispose();
        }
    }
    // Streams waiting for their next block end now, not at the service's next heartbeat.
    for (const std::weak_ptr<ByteStream>& open : std::exchange(m_openBodies, {})) {
        if (const auto body = open.lock()) {
            body->cancel();
        }
    }
    if (m_sharedClient) {
        retire(std::move(m_sharedClient));
    }
    for (std::unique_ptr<Http2Client>& client : std::exchange(m_privateClients, {})) {
        retire(std::move(client));
    }
}

// Ends at the time-out or at disposal, whichever comes first; the caller has to test which. Both
// connections have the timer as their context, so they go when it is destroyed, and their handlers
// hold the Deferred by value.
QCoro::Task<void> CatalogFeedClient::backOff(qint64 ms) {
    const auto wake = Deferred<void>::create();
    const std::unique_ptr<ClockTimer> timer = m_clock.createTimer();
    timer->setSingleShot(true);
    connect(timer.get(), &ClockTimer::timeout, timer.get(), [wake] { wake->resolve(); });
    connect(this, &CatalogFeedClient::disposed, timer.get(), [wake] { wake->resolve(); });
    timer->start(ms);
    co_await wake->wait();
}

// Chooses the connection, forwards the items of exchange() and decides whether a failure is still
// worth telling. On a disposed client the stream is simply empty.
template <typename Item>
QCoro::AsyncGenerator<Item> CatalogFeedClient::connectStream(QString token, Decoder<Item> decoder,
                                                             StreamRequest request) {
    if (m_disposed) {
        co_return;
    }
    const AliveGuard alive(this);
    // Each live-stations stream gets a connection of its own, closed with it.
    struct PrivateClient {
        QPointer<CatalogFeedClient> feed;
        Http2Client* client = nullptr;
        // Looks the client up by address, without using it, because dispose() may have emptied the
        // list already; then nothing is left to do.
        ~PrivateClient() {
            if (!feed || client == nullptr) {
                return;
            }
            auto& clients = feed->m_privateClients;
            const auto found =
                std::find_if(clients.begin(), clients.end(),
                             [this](const auto& held) { return held.get() == client; });
            if (found != clients.end()) {
                // Moved out before the erase, which would otherwise destroy the client while it
                // still has to shut down.
                std::unique_ptr<Http2Client> ended = std::move(*found);
                clients.erase(found);
                feed->retire(std::move(ended));
            }
        }
    } privateClient{this};
    HttpClient* client = nullptr;
    if (request.scope == QLatin1String(kLiveStationsScope)) {
        // The plain pointer stays good when the vector grows, since that moves the owning pointers
        // and not the clients.
        privateClient.client = m_privateClients.emplace_back(makeClient()).get();
        client = privateClient.client;
    } else {
        client = &sharedClient();
    }
    auto items = exchange(*client, token, std::move(decoder), std::move(request));
    std::exception_ptr failure;
    // Declared after privateClient and so destroyed before it: the exchange is torn down before
    // its connection is retired.
    Pull<Item> pull(std::move(items));
    while (true) {
        std::optional<Item> item;
        try {
            item = co_await pull.next();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!item) {
            break;
        }
        co_yield *item;
    }
    // A failure after sign-out or disposal is no longer anyone's concern.
    if (failure && alive && stillValid(token)) {
        std::rethrow_exception(failure);
    }
}

// Carries one stream from the challenge to its last item. When the client goes or the session ends
// during the handshake it returns quietly; other trouble is thrown, and connectStream() sorts it.
template <typename Item>
QCoro::AsyncGenerator<Item> CatalogFeedClient::exchange(HttpClient& client, QString token,
                                                        Decoder<Item> decoder,
                                                        StreamRequest request) {
    const AliveGuard alive(this);
    const DeviceIdentity identity = co_await m_api.identity();
    if (!alive) {
        co_return;
    }
    const std::shared_ptr<const Ed25519KeyPair> installationKey = co_await m_installationKey();
    if (!alive) {
        co_return;
    }
    // No key to prove this installation with: only a sign-in that binds one helps.
    if (!installationKey) {
        throw CloudError(QStringLiteral("feed_key_required"));
    }
    const QString feedKey = catalogBase64(installationKey->publicKey());

    // Destroying the scope aborts whatever of the request is still on the wire.
    auto challengeScope = std::make_unique<QObject>();
    nlohmann::json answer;
    std::exception_ptr failure;
    // The exception is held back until the request's scope is gone and the client is known to be
    // alive.
    try {
        answer = co_await feed_limits::within(
            m_clock, kChallengeLimitMs,
            QStringLiteral("No feed challenge within %1 ms").arg(kChallengeLimitMs),
            m_api.feedChallenge(client, token, request.input, request.scope, challengeScope.get()));
    } catch (...) {
        failure = std::current_exception();
    }
    challengeScope.reset();
    if (!alive) {
        co_return;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    const CatalogChallenge challenge = CatalogChallenge::fromAnswer(answer);
    // Done before anything is signed, so a challenge for another scope, key or device gets no
    // signature.
    challenge.check(request.scope, feedKey, identity.deviceId, m_clock.nowMs());
    if (!stillValid(token)) {
        co_return;
    }

    // Wiped whichever way this stream ends.
    const X25519KeyPair ephemeral = X25519KeyPair::generate();
    const QString keyAgreement = catalogBase64(ephemeral.publicKey);
    if (!stillValid(token)) {
        co_return;
    }
    // Only the host is taken from the API's base; the scheme and path are fixed here. The
    // resulting text is what the proof signs.
    QUrl streamUrl;
    streamUrl.setScheme(QStringLiteral("https"));
    streamUrl.setHost(m_api.base().host());
    streamUrl.setPath(QLatin1String(kStreamPath));
    const QByteArray signature =
        installationKey->sign(challenge.proof(streamUrl.toString(), keyAgreement, request.peer));
    if (!stillValid(token)) {
        co_return;
    }

    nlohmann::ordered_json body = {
        {"nonce", challenge.nonce.toStdString()},
        {"signature", catalogBase64(signature).toStdString()},
        {"keyAgreement", keyAgreement.toStdString()},
    };
    // The same text went into the proof, so it must be sent unchanged for the signature to match.
    if (request.peer) {
        body["peer"] = request.peer->toStdString();
    }
    // The catalogue, which has no scope, and these two scopes get 7 seconds to open; other scopes
    // get 20.
    const bool quickOpen = !request.scope || request.scope == QLatin1String("cenc.latest") ||
                           request.scope == QLatin1String(kLiveStationsScope);
    const qint64 openLimitMs = quickOpen ? kQuickOpenLimitMs : kOpenLimitMs;
    auto streamScope = std::make_unique<QObject>();
    StreamedResponse response;
    try {
        response = co_await feed_limits::within(
            m_clock, openLimitMs,
            QStringLiteral("Feed stream not open within %1 ms").arg(openLimitMs),
            m_api.openFeed(client, token, std::move(body), streamScope.get()));
    } catch (...) {
        failure = std::current_exception();
    }
    // Destroying the scope ends a request that failed or is no longer wanted. After success it
    // moves into watchedBody(), so the request lasts while its body is read.
    if (failure || !alive) {
        streamScope.reset();
    }
    if (!alive) {
        co_return;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    // Silence on the body ends a live-stations stream after 15 seconds and other streams after 25.
    const qint64 idleMs =
        request.scope == QLatin1String(kLiveStationsScope) ? kLiveBodyIdleMs : kBodyIdleMs;
    // Shared so that m_openBodies can keep a weak pointer, through which dispose() cancels a read
    // in progress without keeping finished bodies alive.
    const std::shared_ptr<ByteStream> answerBody(std::move(response.body));
    std::erase_if(m_openBodies, [](const auto& open) { return open.expired(); });
    m_openBodies.push_back(answerBody);
    // The decoder receives the key pair by reference. It is declared earlier in this coroutine, so
    // it outlives the items.
    Pull<Item> items(
        decoder(feed_limits::watchedBody(answerBody, std::move(streamScope), m_clock, idleMs,
                                         QStringLiteral("Feed idle for %1 ms").arg(idleMs)),
                challenge, ephemeral, keyAgreement));
    if (!request.itemIdleMs) {
        while (std::optional<Item> item = co_await items.next()) {
            co_yield *item;
        }
        co_return;
    }
    // No item for this long cancels the body, which ends the items; then the cause is told.
    const auto itemsIdle = std::make_shared<bool>(false);
    const std::unique_ptr<ClockTimer> idle = m_clock.createTimer();
    idle->setSingleShot(true);
    connect(idle.get(), &ClockTimer::timeout, idle.get(),
            [answerBody = std::weak_ptr(answerBody), itemsIdle] {
                *itemsIdle = true;
                if (const auto reading = answerBody.lock()) {
                    reading->cancel();
                }
            });
    idle->start(*request.itemIdleMs);
    while (std::optional<Item> item = co_await items.next()) {
        // An item that still arrives after the timer fired is dropped, and the time-out is
        // reported.
        if (*itemsIdle) {
            break;
        }
        // Stopped while the consumer has the item, so a slow consumer is not counted as a silent
        // feed.
        idle->stop();
        co_yield *item;
        idle->start(*request.itemIdleMs);
    }
    // Without this, liveMedia() could take the forced end for a normal one and reconnect.
    if (*itemsIdle) {
        throw HttpTimeoutError(
            QStringLiteral("No feed item within %1 ms").arg(*request.itemIdleMs));
    }
}

// Made on first use. connectStream() turns away a disposed client before it calls this, so no
// connection is made after disposal.
Http2Client& CatalogFeedClient::sharedClient() {
    if (!m_sharedClient) {
        m_sharedClient = makeClient();
    }
    return *m_sharedClient;
}

std::unique_ptr<Http2Client> CatalogFeedClient::makeClient() {
    return std::make_unique<Http2Client>(m_clock, m_endpoints.tlsConfiguration());
}

void CatalogFeedClient::retire(std::unique_ptr<Http2Client> client) {
    client->close();
    // Owned by its own shutdown, so neither side waits for the other.
    startUnawaited(QStringLiteral("feed client shutdown"),
                   [](std::unique_ptr<Http2Client> closing) -> QCoro::Task<void> {
                       // The client is a parameter and not a capture: parameters live in the
                       // coroutine's frame, while captures would go with the lambda at the first
                       // suspension.
                       co_await closing->whenClosed();
                   }(std::move(client)));
}

}  // namespace varnek
