/*
 * Turns a cache descriptor into a checked JSON value, taking the encrypted payload from the
 * descriptor itself, from memory, from a peer transfer or from the LAN. open() creates the cache
 * and, where it can, its LAN server. resolve() validates the descriptor, gets the payload through
 * payloadOf(), then checks, decrypts, expands and parses it, and stores it only after all of that
 * succeeded. m_entries, m_order and m_cachedBytes describe the same entries and must change
 * together. The cache has to be owned by a shared_ptr, which bind() and resolve() rely on.
 */
#include "services/peers/peer_cache.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <qcoro/qcorofuture.h>

#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "crypto/crypto_errors.h"
#include "crypto/ed25519_key_pair.h"
#include "crypto/secret_bytes.h"
#include "io/format_error.h"
#include "io/json/json_depth.h"
#include "io/json/utf8_json.h"
#include "net/bounded_http_server.h"
#include "services/feed/catalog_claims.h"
#include "services/feed/catalog_encoding.h"
#include "services/feed/catalog_feed.h"
#include "services/peers/peer_payload.h"

namespace varnek {

namespace {

using Json = nlohmann::json;

constexpr qint64 kMinPayloadBytes = 17;
constexpr qint64 kMaxPayloadBytes = 6'291'456;
constexpr qint64 kMaxExpandedBytes = 8'388'608;
constexpr size_t kMaxInlineChars = 8'388'608;
constexpr qsizetype kPeerIdBytes = 16;
constexpr char kDescriptorType[] = "varnek.peer-cache.v1";
constexpr char kProofLabel[] = "varnek-lan-peer-v1";

const char* const kShareablePrefixes[] = {"shake.",  "moment.",  "cenc.catalog.", "cenc.report.",
                                          "shindo.", "typhoon.", "weather.",      "jshis."};

[[noreturn]] void failDescriptor() {
    throw FormatError("Cache descriptor");
}

// A missing member, one that is not a string and a value that is not an object all give an empty
// string, since find() on a non-object returns end(). resolve() can therefore read fields before
// it checks is_object().
QString textOf(const Json& object, const char* key) {
    const auto member = object.find(key);
    if (member == object.end() || !member->is_string()) {
        return {};
    }
    return QString::fromStdString(member->get<std::string>());
}

// Key material straight into wiped storage; the decoded copy is cleansed too.
SecretBytes secretOf(const Json& descriptor, const char* key, qsizetype size) {
    const auto member = descriptor.find(key);
    if (member == descriptor.end() || !member->is_string()) {
        failDescriptor();
    }
    QByteArray decoded = catalogBytes(QByteArray::fromStdString(member->get<std::string>()), size);
    SecretBytes secret{QByteArrayView(decoded)};
    // A plain memset could be optimised away here, because the buffer is not read again before it
    // is freed.
    OPENSSL_cleanse(decoded.data(), size_t(decoded.size()));
    return secret;
}

}  // namespace

// The suffix is tested first, so "shake.x.refresh" is refused although its prefix matches. The
// dots in the prefixes count: "shake.x" is shareable, "shakes" is not.
bool peer_cache::peerCacheScope(const QString& scopeKey) {
    if (scopeKey.endsWith(QLatin1String(".refresh"))) {
        return false;
    }
    return std::any_of(
        std::begin(kShareablePrefixes), std::end(kShareablePrefixes),
        [&scopeKey](const char* prefix) { return scopeKey.startsWith(QLatin1String(prefix)); });
}

bool peer_cache::isHash(const QString& text) {
    // A SHA-256 digest has 32 bytes, or 256 bits; at 6 bits per base64 character that takes 43
    // characters without padding, the form digest() is compared in.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    return pattern.match(text).hasMatch();
}

bool peer_cache::isDescriptor(const std::optional<nlohmann::json>& data) {
    return data && data->is_object() && catalog_claims::textEquals(*data, "type", kDescriptorType);
}

PeerCache::PeerCache(QByteArray serverKey, Clock& clock, PeerNetwork network,
                     std::shared_ptr<PeerTransfers> transfers, QString peerId)
    : m_wire(serverKey, clock),
      m_clock(clock),
      m_network(std::move(network)),
      m_transfers(std::move(transfers)),
      m_peerId(std::move(peerId)) {}

PeerCache::~PeerCache() {
    close();
}

// Failures are logged and end in a null pointer, which the caller must expect. Having no address
// is not a failure: the cache then runs without a server. The clock is held by reference and must
// outlive the cache.
QCoro::Task<std::shared_ptr<PeerCache>> PeerCache::open(QByteArray serverKey, Clock& clock,
                                                        PeerNetwork network,
                                                        std::shared_ptr<PeerTransfers> transfers) {
    try {
        const QStringList addresses = co_await network.addresses();
        QByteArray id(kPeerIdBytes, Qt::Uninitialized);
        if (RAND_bytes(reinterpret_cast<unsigned char*>(id.data()), int(id.size())) != 1) {
            throw CryptoError("No random bytes for a peer id");
        }
        std::shared_ptr<PeerCache> cache(new PeerCache(std::move(serverKey), clock,
                                                       std::move(network), std::move(transfers),
                                                       catalogBase64(id)));
        if (!addresses.isEmpty()) {
            cache->bind(QHostAddress(addresses.first()));
        }
        co_return cache;
    } catch (const std::exception& error) {
        qInfo().noquote() << "Peer cache not opened:" << error.what();
    }
    co_return std::shared_ptr<PeerCache>();
}

// The cache owns the server and the server owns this handler, so a shared pointer in the capture
// would form a cycle and keep both alive. weak_from_this() is empty until a shared_ptr owns the
// object, which is why open() calls this after construction instead of the constructor doing it.
void PeerCache::bind(const QHostAddress& address) {
    const std::weak_ptr<PeerCache> weak = weak_from_this();
    auto server = std::make_unique<BoundedHttpServer>(
        m_clock, [weak](std::shared_ptr<HttpServerRequest> request) {
            if (const std::shared_ptr<PeerCache> cache = weak.lock()) {
                startUnawaited(QStringLiteral("peer cache: handle"),
                               cache->handle(std::move(request)));
            } else {
                startUnawaited(QStringLiteral("peer cache: close"), request->close());
            }
        });
    // A socket that cannot be bound leaves a cache without LAN serving.
    if (server->listen(address)) {
        m_server = std::move(server);
    } else {
        qInfo().noquote() << "Peer cache serves no LAN: cannot listen on" << address.toString();
    }
}

void PeerCache::close() {
    // The member is emptied before the control is stopped, so a second call, such as the
    // destructor's after an explicit close(), finds nothing left to do.
    if (const std::shared_ptr<ControlSubscription> control = std::exchange(m_control, nullptr)) {
        stopControl(*control);
    }
    if (m_server) {
        m_server->closeNow();
        m_server.reset();
    }
}

std::optional<QHostAddress> PeerCache::serverAddress() const {
    if (!m_server) {
        return std::nullopt;
    }
    return m_server->address();
}

quint16 PeerCache::serverPort() const {
    return m_server ? m_server->port() : 0;
}

// Gives "seed:<address>:<port>:<peer id>" with a server and, for a fetching peer without one,
// "fetch:wan:0:<peer id>".
QString PeerCache::announcement(bool seed) const {
    const QString location = m_server ? m_server->address().toString() + QLatin1Char(':') +
                                            QString::number(m_server->port())
                                      : QStringLiteral("wan:0");
    return (seed ? QStringLiteral("seed:") : QStringLiteral("fetch:")) + location +
           QLatin1Char(':') + m_peerId;
}

// The signer and the checker must build identical bytes. The JSON array quotes both parts, so
// their boundary is unambiguous, and the label ties the signature to this use: ticket "abc" gives
// ["varnek-lan-peer-v1","abc"].
QByteArray PeerCache::proofMessage(const QString& ticket) {
    return QByteArray::fromStdString(Json::array({kProofLabel, ticket.toStdString()}).dump());
}

QString PeerCache::digest(QByteArrayView bytes) {
    return catalogBase64(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

qint64 PeerCache::now() const {
    return m_clock.nowMs();
}

// Drops entries and nonces whose time has come, including those that expire exactly now. The
// lookup is used without a check because a hash in m_order must have its entry in m_entries.
void PeerCache::prune() {
    const qint64 at = now();
    for (auto it = m_order.begin(); it != m_order.end();) {
        const auto entry = m_entries.find(*it);
        if (entry->second.first.until <= at) {
            m_cachedBytes -= entry->second.first.bytes.size();
            m_entries.erase(entry);
            it = m_order.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(m_usedNonces, [at](const auto& nonce) { return nonce.second <= at; });
}

void PeerCache::removeEntry(const QString& hash) {
    const auto entry = m_entries.find(hash);
    if (entry == m_entries.end()) {
        return;
    }
    m_cachedBytes -= entry->second.first.bytes.size();
    // insert() passes m_order.front() as hash, so this erase can destroy the string that hash
    // refers to. The map entry was looked up beforehand and is erased by iterator; hash must not
    // be read from here on.
    m_order.erase(entry->second.second);
    m_entries.erase(entry);
}

// Removing an older entry first keeps its size from being counted twice and moves the hash to the
// back with a fresh lifetime. Eviction then takes from the front until both limits hold; a payload
// larger than the byte limit would end up evicting itself too.
void PeerCache::insert(const QString& hash, QByteArray bytes) {
    removeEntry(hash);
    m_cachedBytes += bytes.size();
    const auto position = m_order.insert(m_order.end(), hash);
    m_entries.emplace(hash, std::pair(Entry{std::move(bytes), now() + kEntryLifeMs}, position));
    while (m_cachedBytes > kMaxCachedBytes || int(m_entries.size()) > kMaxEntries) {
        removeEntry(m_order.front());
    }
}

QCoro::Task<nlohmann::json> PeerCache::resolve(nlohmann::json descriptor, QString scopeKey,
                                               std::shared_ptr<const Ed25519KeyPair> keyPair,
                                               std::optional<PeerSignal> exchange) {
    // Keeps the cache alive while the coroutine is suspended, even if the caller lets go of it.
    const std::shared_ptr<PeerCache> self = shared_from_this();
    prune();
    const QString hash = textOf(descriptor, "hash");
    const std::optional<qint64> bytes = catalog_claims::integer(descriptor, "bytes");
    const std::optional<qint64> expanded = catalog_claims::integer(descriptor, "expanded");
    if (!descriptor.is_object() || textOf(descriptor, "scope") != scopeKey ||
        !peer_cache::isHash(hash) || !peer_cache::isHash(textOf(descriptor, "integrity")) ||
        !bytes || *bytes < kMinPayloadBytes || *bytes > kMaxPayloadBytes || !expanded ||
        *expanded < 1 || *expanded > kMaxExpandedBytes) {
        failDescriptor();
    }
    // Decoded before any transfer, so a bad key costs nothing and every exit wipes it.
    const SecretBytes key = secretOf(descriptor, "key", 32);
    const SecretBytes nonce = secretOf(descriptor, "iv", 12);

    QCoro::Task<QByteArray> obtaining = payloadOf(descriptor, hash, *bytes, keyPair, exchange);
    QByteArray payload = co_await std::move(obtaining);
    // Two digests guard two stages: "integrity" covers the encrypted payload and is checked before
    // decryption, "hash" covers the expanded product and is checked after it.
    if (payload.size() != *bytes || digest(payload) != textOf(descriptor, "integrity")) {
        throw FormatError("Cache integrity");
    }
    const QFuture<peer_payload::Expansion> expanding =
        peer_payload::expand(peer_payload::decrypt(key, nonce, payload, hash.toUtf8()), *expanded);
    peer_payload::Expansion expansion = co_await qCoro(expanding).waitForFinished();
    if (expansion.failure) {
        std::rethrow_exception(expansion.failure);
    }
    if (digest(expansion.bytes) != hash) {
        throw FormatError("Cache payload");
    }
    utf8_json::requireUtf8(expansion.bytes, "Cache payload");
    // The product is copied and walked by its readers, one call deeper per level.
    if (!json_depth::within(
            std::string_view(expansion.bytes.constData(), std::size_t(expansion.bytes.size())))) {
        throw FormatError("Cache payload");
    }
    Json value =
        Json::parse(expansion.bytes.constBegin(), expansion.bytes.constEnd(), nullptr, false);
    if (value.is_discarded()) {
        throw FormatError("Cache payload");
    }
    // The encrypted payload is kept, not the parsed value, so a later hit is decrypted and checked
    // again. This also runs after a hit in memory, which renews that entry's lifetime and its
    // place in the eviction order.
    insert(hash, std::move(payload));
    co_return value;
}

// Tries the sources in a fixed order and returns the first that applies; size and digest are left
// for resolve() to check. An inline text over the limit is not an error but is passed over for the
// next source.
QCoro::Task<QByteArray> PeerCache::payloadOf(const nlohmann::json& descriptor, const QString& hash,
                                             qint64 bytes,
                                             std::shared_ptr<const Ed25519KeyPair> keyPair,
                                             std::optional<PeerSignal> exchange) {
    const auto inlined = descriptor.find("ciphertext");
    if (inlined != descriptor.end() && inlined->is_string() &&
        inlined->get_ref<const std::string&>().size() <= kMaxInlineChars) {
        co_return catalogBytes(QByteArray::fromStdString(inlined->get<std::string>()), bytes);
    }
    // The hash names the product, not its encryption, so a held payload may differ from the one
    // this descriptor describes. Its size and digest must match, or the key given here would not
    // fit it.
    const auto held = m_entries.find(hash);
    if (held != m_entries.end() && held->second.first.bytes.size() == bytes &&
        digest(held->second.first.bytes) == textOf(descriptor, "integrity")) {
        // A copy: QCoro's co_return moves from what it is given.
        QByteArray copy = held->second.first.bytes;
        co_return copy;
    }
    const auto offer = descriptor.find("offer");
    const auto ticket = descriptor.find("ticket");
    // The transfer needs an offer, a signal and a ticket together; lacking one, the LAN is tried.
    // keyPair must not be null here. A failed transfer throws to the caller and does not fall back
    // to the LAN.
    if (offer != descriptor.end() && offer->is_object() && exchange && ticket != descriptor.end() &&
        ticket->is_string()) {
        const QString ticketText = QString::fromStdString(ticket->get<std::string>());
        nlohmann::ordered_json request = {
            {"hash", hash.toStdString()},
            {"ticket", ticketText.toStdString()},
            {"proof", catalogBase64(keyPair->sign(proofMessage(ticketText))).toStdString()},
        };
        // Named: GCC 12 mishandles temporaries inside an await.
        QCoro::Task<QByteArray> transfer =
            m_transfers->fetch(*offer, bytes, std::move(request), *exchange);
        co_return co_await std::move(transfer);
    }
    QCoro::Task<QByteArray> lanFetch = fetch(descriptor, hash, bytes, std::move(keyPair));
    co_return co_await std::move(lanFetch);
}

}  // namespace varnek
