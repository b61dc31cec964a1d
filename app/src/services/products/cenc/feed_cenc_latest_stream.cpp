/*
 * Keeps one subscription to the latest CENC product open and passes its records on, reopening
 * after a growing delay when it fails. Each opening takes a new connection number and closing
 * advances it, so reports from an earlier subscription are recognised and dropped. A switched-off
 * product or a final refusal ends the stream with an empty record.
 */
#include "services/products/cenc/feed_cenc_latest_stream.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <utility>

#include "async/alive_guard.h"
#include "clock/clock.h"
#include "services/cloud/cloud_error.h"
#include "services/feed/catalog_feed.h"
#include "services/feed/feed_resource.h"
#include "services/products/cenc/cenc_records.h"
#include "services/stations/resource_subscription.h"

namespace varnek {
namespace {

// Refusals that waiting does not mend: the stream ends instead of asking again.
bool endsTheLatestStream(const QString& code) {
    static const std::array<QLatin1String, 4> kFinalCodes{
        QLatin1String("feed_signer_unconfigured"), QLatin1String("session_expired"),
        QLatin1String("feed_key_required"), QLatin1String("feed_denied")};
    return std::find(kFinalCodes.begin(), kFinalCodes.end(), code) != kFinalCodes.end();
}

}  // namespace

FeedCencLatestStream::FeedCencLatestStream(std::shared_ptr<CatalogFeed> feed, Clock& clock)
    : m_feed(std::move(feed)), m_openTimer(clock.createTimer()) {
    m_openTimer->setSingleShot(true);
    connect(m_openTimer.get(), &ClockTimer::timeout, this, [this] { open(); });
    m_openTimer->start(0);
}

FeedCencLatestStream::~FeedCencLatestStream() = default;

void FeedCencLatestStream::stop() {
    // Set first, so that an open() which still comes through does nothing.
    m_ended = true;
    m_openTimer->stop();
    close();
}

void FeedCencLatestStream::open() {
    if (m_ended) {
        return;
    }
    const AliveGuard alive(this);
    const quint64 connection = ++m_connection;
    // A feed that answers at once reports inside this constructor, which may end the stream.
    auto subscription = std::make_unique<ResourceSubscription>(
        m_feed, QStringLiteral("cenc.latest"),
        [this, connection](const FeedResource& resource) { take(connection, resource); },
        [this, connection](std::exception_ptr failure) { lose(connection, failure); });
    // The guard is tested first, since members are unreadable once this object is gone. A changed
    // number means the subscription was closed while being built, and the local one is then
    // dropped.
    if (alive && connection == m_connection) {
        m_subscription = std::move(subscription);
    }
}

void FeedCencLatestStream::take(quint64 connection, const FeedResource& resource) {
    if (connection != m_connection) {
        return;
    }
    if (resource.expiresAt == 0) {
        finish();
        return;
    }
    CencLatest latest;
    try {
        latest = cenc_records::latestFrom(resource);
    } catch (const std::exception&) {
        retryLater();
        return;
    }
    // Reset before the signal, because a listener may destroy this stream while handling it.
    m_retryDelayMs = kFirstRetryMs;
    Q_EMIT received(latest);
}

void FeedCencLatestStream::lose(quint64 connection, const std::exception_ptr& failure) {
    if (connection != m_connection) {
        return;
    }
    // An end without an exception is retried like a passing error.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const CloudError& error) {
            if (endsTheLatestStream(error.error)) {
                finish();
                return;
            }
        } catch (...) {
        }
    }
    retryLater();
}

void FeedCencLatestStream::retryLater() {
    close();
    m_openTimer->start(m_retryDelayMs);
    // The maximum lifts a delay of 0 to the first step. From 2 s, with a limit of 30 s, the
    // following waits are 4, 8, 16 and 30 s.
    m_retryDelayMs = std::min(std::max(2 * m_retryDelayMs, kFirstRetryMs), kLongestRetryMs);
}

void FeedCencLatestStream::finish() {
    stop();
    // Last: the listener may let go of this stream on the record.
    Q_EMIT received(CencLatest{});
}

void FeedCencLatestStream::close() {
    // Advanced before the reset, so a report made while the subscription is being destroyed
    // already counts as stale.
    ++m_connection;
    m_subscription.reset();
}

}  // namespace varnek
