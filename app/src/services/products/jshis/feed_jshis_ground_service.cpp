/*
 * Answers ground lookups by position from a cache that is kept in memory and saved to a file, and
 * asks the feed only for keys it has no valid entry for. fetch checks the cache first, then joins
 * a lookup already running for the key or starts one. That lookup runs on its own, holding the
 * shared State, and then stores the result, starts writing the file and wakes the waiting callers.
 * A failed lookup reaches them as a negative result and not as an exception.
 */
#include "services/products/jshis/feed_jshis_ground_service.h"

#include <QFuture>
#include <QHash>
#include <QLoggingCategory>
#include <QPromise>
#include <QStringList>

#include <cmath>
#include <exception>
#include <stdexcept>

#include <qcoro/qcorofuture.h>
#include <nlohmann/json.hpp>

#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "io/format_error.h"
#include "services/feed/catalog_feed.h"
#include "services/feed/first_resource.h"
#include "services/products/jshis/jshis_ground_cache_file.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcJshisGround, "varnek.products.jshis")

QString jshisScopeOf(double latitude, double longitude) {
    // Six fixed decimals give equal positions equal scopes: 35.5 and 139.25 become
    // "jshis.35.500000,139.250000".
    return QStringLiteral("jshis.") + QString::number(latitude, 'f', 6) + QLatin1Char(',') +
           QString::number(longitude, 'f', 6);
}

}  // namespace

struct FeedJshisGroundService::State {
    State(std::unique_ptr<CatalogFeed> ownFeed, Clock& serviceClock, QString file)
        : feed(std::move(ownFeed)), clock(serviceClock), cacheFile(std::move(file)) {}

    std::unique_ptr<CatalogFeed> feed;
    Clock& clock;
    QString cacheFile;
    QHash<QString, GroundInfo> cache;
    QStringList cacheOrder;  // keys in the order first stored, the file's order
    // Holds a key from the start of its lookup until the result is in the cache, so that callers
    // in between can share it.
    QHash<QString, QFuture<GroundInfo>> inFlight;
    bool cacheFileRead = false;

    std::optional<GroundInfo> cached(const QString& key) {
        if (!cacheFileRead) {
            // Set before the file is read, so the file is tried once per service even if reading
            // it throws.
            cacheFileRead = true;
            for (const auto& [fileKey, info] : jshis_ground_cache_file::read(cacheFile)) {
                put(fileKey, info);
            }
        }
        const auto found = cache.constFind(key);
        if (found == cache.constEnd()) {
            return std::nullopt;
        }
        const qint64 lifetime = found->negative ? kNegativeLifetimeMs : kDataLifetimeMs;
        // An expired entry is passed over, not removed; the next lookup of its key overwrites it.
        if (!found->isValid(clock.nowMs(), lifetime)) {
            return std::nullopt;
        }
        return *found;
    }

    void put(const QString& key, const GroundInfo& info) {
        // A key that is stored again keeps its first place, which also keeps it from being listed
        // twice.
        if (!cache.contains(key)) {
            cacheOrder.append(key);
        }
        cache.insert(key, info);
    }

    QByteArray snapshot() const {
        // The ordered object keeps insertion order, so the file lists the entries as cacheOrder
        // does. Expired entries are written too.
        nlohmann::ordered_json entries = nlohmann::ordered_json::object();
        for (const QString& key : cacheOrder) {
            entries[key.toStdString()] = cache.value(key).toJson();
        }
        return QByteArray::fromStdString(entries.dump());
    }

    QCoro::Task<GroundInfo> lookUp(double latitude, double longitude) {
        // Taken before the feed is asked, so a negative result ages from the start of the lookup,
        // however long the answer takes.
        const qint64 now = clock.nowMs();
        if (!inJapan(latitude, longitude)) {
            co_return GroundInfo::negativeAt(now);
        }
        const QString scope = jshisScopeOf(latitude, longitude);
        try {
            const FeedResource resource = co_await firstResource(feed->resources(scope));
            // An expiry of zero is taken as a negative answer, and the data is not looked at.
            if (resource.expiresAt == 0) {
                co_return GroundInfo::negativeAt(now);
            }
            if (!resource.data || !resource.data->is_object()) {
                throw TypeError("ground data is not an object");
            }
            co_return GroundInfo::fromJson(*resource.data);
        } catch (const std::exception& error) {
            qCWarning(lcJshisGround).noquote() << QStringLiteral("lookup of %1 failed: %2")
                                                      .arg(scope, QString::fromUtf8(error.what()));
        }
        // Failures end here after the warning. The result is cached like any other, so the feed is
        // not asked again for this key until the entry expires.
        co_return GroundInfo::negativeAt(now);
    }

    // Started once per mesh; the last holder of the state may be this lookup.
    static QCoro::Task<void> run(std::shared_ptr<State> state, QString key, double latitude,
                                 double longitude, std::shared_ptr<QPromise<GroundInfo>> promise) {
        const GroundInfo result = co_await state->lookUp(latitude, longitude);
        state->put(key, result);
        // Best effort: a lost write costs a lookup in a later run.
        startUnawaited(QStringLiteral("feed jshis ground service: write"),
                       jshis_ground_cache_file::write(state->cacheFile, state->snapshot()));
        // Removed after the result is cached, with no suspension in between, so a fetch finds the
        // key in one place or the other and starts no second lookup.
        state->inFlight.remove(key);
        // The result has to be in place before finish, which releases the waiters and closes the
        // future to further results.
        promise->addResult(result);
        promise->finish();
    }
};

FeedJshisGroundService::FeedJshisGroundService(std::unique_ptr<CatalogFeed> feed, Clock& clock,
                                               QString cacheFile)
    : m_state(std::make_shared<State>(std::move(feed), clock, std::move(cacheFile))) {}

FeedJshisGroundService::~FeedJshisGroundService() = default;

QCoro::Task<GroundInfo> FeedJshisGroundService::fetch(double latitude, double longitude) {
    if (!std::isfinite(latitude) || !std::isfinite(longitude)) {
        throw std::invalid_argument("J-SHIS lookup of a position that is not finite");
    }
    // The service may be destroyed while this coroutine is suspended, so it works on its own share
    // of the state and not on the member.
    const std::shared_ptr<State> state = m_state;
    const QString key = keyFor(latitude, longitude);
    if (std::optional<GroundInfo> cached = state->cached(key)) {
        co_return *cached;
    }
    // Gives an empty future for an unknown key, which is replaced below before it is awaited.
    QFuture<GroundInfo> lookup = state->inFlight.value(key);
    if (!state->inFlight.contains(key)) {
        auto promise = std::make_shared<QPromise<GroundInfo>>();
        promise->start();
        lookup = promise->future();
        // Entered before the lookup starts, because a position outside Japan can be answered
        // without suspending; an entry added afterwards would never be removed.
        state->inFlight.insert(key, lookup);
        // The lookup uses the exact position of the first caller, and others with the same key
        // receive the answer for that position.
        startUnawaited(QStringLiteral("feed jshis ground service: run"),
                       State::run(state, key, latitude, longitude, promise));
    }
    co_return co_await lookup;
}

void FeedJshisGroundService::dispose() {
    // The cache is left as it is, so keys with a valid entry are still answered afterwards.
    m_state->feed->dispose();
}

}  // namespace varnek
