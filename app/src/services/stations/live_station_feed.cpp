/*
 * Holds the newest frame of each live station source, fed by one stream that reconnects by itself
 * while enabled. Resources are queued on arrival, decoded one at a time on a worker pool, and
 * applied when the watcher reports the result. A generation number, raised whenever the feed is
 * switched, makes callbacks and results of an earlier switch ineffective. One timer removes frames
 * when they expire and another delays the next connection.
 */
#include "services/stations/live_station_feed.h"

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "async/worker_pool.h"
#include "clock/clock.h"
#include "services/cloud/cloud_error.h"
#include "services/feed/catalog_feed.h"
#include "services/feed/feed_resource.h"
#include "services/stations/resource_subscription.h"
#include "services/stations/station_frame_decode.h"

namespace varnek {
namespace {

constexpr char kStationFeedScope[] = "stations.live";
constexpr qint64 kFirstStationRetryMs = 400;
constexpr qint64 kLongestStationRetryMs = 5'000;
constexpr qint64 kStationRateLimitedWaitMs = 60'000;
std::unique_ptr<ClockTimer> stationFeedTimer(Clock& clock) {
    std::unique_ptr<ClockTimer> timer = clock.createTimer();
    timer->setSingleShot(true);
    return timer;
}

}  // namespace

LiveStationFeed::LiveStationFeed(std::unique_ptr<CatalogFeed> feed, Clock& clock,
                                 std::function<void()> onChange)
    : m_feed(std::move(feed)),
      m_clock(clock),
      m_onChange(std::move(onChange)),
      m_retryDelayMs(kFirstStationRetryMs),
      m_expiryTimer(stationFeedTimer(clock)),
      m_retryTimer(stationFeedTimer(clock)),
      m_decode(std::make_unique<QFutureWatcher<station_frames::DecodedResource>>()) {
    QObject::connect(m_decode.get(), &QFutureWatcherBase::finished, [this] {
        // A result of an earlier switch is dropped; the ones after it still wait their turn.
        m_decoding = false;
        // The flag is cleared first, since decodeNext does nothing while it is set.
        if (m_decodingGeneration == m_generation) {
            apply(m_decode->result());
        }
        decodeNext();
    });
}

LiveStationFeed::~LiveStationFeed() {
    dispose();
}

void LiveStationFeed::setEnabled(bool enabled) {
    // After dispose the feed cannot be enabled again, but disabling still passes, which lets
    // dispose itself use this method.
    if (enabled == m_enabled || (enabled && m_disposed)) {
        return;
    }
    m_enabled = enabled;
    // A decode already running is not cancelled; its result no longer matches this number and is
    // discarded when it finishes.
    ++m_generation;
    m_expiryTimer->stop();
    m_retryTimer->stop();
    QObject::disconnect(m_expiryTimer.get(), nullptr, nullptr, nullptr);
    QObject::disconnect(m_retryTimer.get(), nullptr, nullptr, nullptr);
    m_subscription.reset();
    m_arrived.clear();
    m_frames.clear();
    m_lastError.reset();
    m_retryDelayMs = kFirstStationRetryMs;
    if (enabled) {
        connect(m_generation);
    }
}

std::optional<StationSourceFrame> LiveStationFeed::frame(const QString& sourceKey) const {
    const auto held = m_frames.constFind(sourceKey);
    return held == m_frames.cend() ? std::nullopt : std::optional(held->frame);
}

std::optional<QString> LiveStationFeed::error(const QString& sourceKey) const {
    return m_frames.contains(sourceKey) ? std::nullopt : m_lastError;
}

void LiveStationFeed::dispose() {
    setEnabled(false);
    if (!m_disposed) {
        m_disposed = true;
        m_feed->dispose();
    }
}

void LiveStationFeed::connect(quint64 generation) {
    // The retry timer also ends up here, so a switch or a stream opened in the meantime makes the
    // call do nothing.
    if (!m_enabled || generation != m_generation || m_subscription) {
        return;
    }
    auto subscription = std::make_unique<ResourceSubscription>(
        m_feed, QString::fromLatin1(kStationFeedScope),
        [this, generation](const FeedResource& resource) { take(generation, resource); },
        [this, generation](std::exception_ptr failure) { terminate(generation, failure); });
    // A stream that failed at once has already scheduled its retry; holding it would keep
    // the retry from connecting.
    if (!subscription->ended()) {
        m_subscription = std::move(subscription);
    }
}

void LiveStationFeed::take(quint64 generation, const FeedResource& resource) {
    if (generation != m_generation) {
        return;
    }
    const qint64 nowMs = m_clock.nowMs();
    // An expired resource changes nothing, not even the retry delay.
    if (nowMs >= resource.expiresAt) {
        return;
    }
    // Reset by a resource that is still valid, not by connecting, so a stream that opens and
    // breaks at once keeps lengthening its delay.
    m_retryDelayMs = kFirstStationRetryMs;
    // The arrival time is recorded now because decoding may start much later, behind other
    // resources.
    m_arrived.push_back(ArrivedResource{.generation = generation,
                                        .data = resource.data.value_or(nullptr),
                                        .expiresAt = resource.expiresAt,
                                        .arrivalMs = nowMs});
    decodeNext();
}

void LiveStationFeed::decodeNext() {
    // The watcher's future reads finished before its result is handed over, so only the
    // flag tells that a result is still to be applied.
    if (m_arrived.empty() || m_decoding) {
        return;
    }
    // Decoding one resource at a time applies the results in the order of arrival.
    m_decoding = true;
    ArrivedResource next = std::move(m_arrived.front());
    m_arrived.pop_front();
    // Read before the next line moves the resource into the worker's task.
    m_decodingGeneration = next.generation;
    m_decode->setFuture(QtConcurrent::run(&worker::pool(), [resource = std::move(next)] {
        return station_frames::decodeResource(resource.data, resource.expiresAt,
                                              resource.arrivalMs);
    }));
}

void LiveStationFeed::apply(const station_frames::DecodedResource& decoded) {
    for (const station_frames::NetworkUpdate& update : decoded.updates) {
        // An update without a frame removes its source; sources the resource does not mention keep
        // what they have.
        if (!update.frame) {
            m_frames.remove(update.sourceKey);
            continue;
        }
        const auto held = m_frames.constFind(update.sourceKey);
        // An older frame is skipped, while one of the same time replaces the held one and brings
        // its new expiry.
        if (held != m_frames.cend() && update.frame->at < held->frame.at) {
            continue;
        }
        m_frames.insert(update.sourceKey, HeldFrame{*update.frame, update.until});
    }
    // A connection that broke after this resource arrived keeps its error until the next one.
    if (m_subscription) {
        // Set even after a good resource: error reports it just for sources that hold no frame, so
        // those show as unavailable.
        m_lastError = decoded.broken ? QStringLiteral("feed_invalid_frame")
                                     : QStringLiteral("feed_source_unavailable");
    }
    // Decoding takes time, so a frame may have expired by now; this also sets the timer for the
    // new set of frames.
    expireFrames(m_generation);
    m_onChange();
}

void LiveStationFeed::terminate(quint64 generation, const std::exception_ptr& failure) {
    if (generation != m_generation) {
        return;
    }
    // Clears the way for the retry, since connect does nothing while a subscription is held. The
    // frames stay until they expire.
    m_subscription.reset();
    qint64 waitMs = 0;
    m_lastError = QStringLiteral("feed_connection_failed");
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
    } catch (const CloudError& error) {
        m_lastError = error.error;
        if (error.retryAfter) {
            waitMs = qint64(error.retryAfter->count());
        } else if (error.error == QLatin1String("rate_limited")) {
            waitMs = kStationRateLimitedWaitMs;
        }
    } catch (...) {
    }
    m_retryTimer->stop();
    // The timer is reused, so the old handler must go or one timeout would run both.
    QObject::disconnect(m_retryTimer.get(), nullptr, nullptr, nullptr);
    QObject::connect(m_retryTimer.get(), &ClockTimer::timeout,
                     [this, generation] { connect(generation); });
    // The longer wait wins. Repeated failures wait 400, 800, 1,600, 3,200 and then 5,000 ms, but a
    // rate limit without a stated wait takes 60,000 ms.
    m_retryTimer->start(std::max(m_retryDelayMs, waitMs));
    m_retryDelayMs = std::min(m_retryDelayMs * 2, kLongestStationRetryMs);
    m_onChange();
}

void LiveStationFeed::expireFrames(quint64 generation) {
    m_expiryTimer->stop();
    QObject::disconnect(m_expiryTimer.get(), nullptr, nullptr, nullptr);
    const qint64 nowMs = m_clock.nowMs();
    // A frame whose time is exactly now goes too, so the delay computed below is above 0.
    m_frames.removeIf([nowMs](const auto& held) { return held.value().until <= nowMs; });
    if (m_frames.isEmpty()) {
        return;
    }
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (const HeldFrame& held : std::as_const(m_frames)) {
        earliest = std::min(earliest, held.until);
    }
    // One timer serves all frames by aiming at the earliest expiry: at 3,000 ms, with frames until
    // 5,000 and 8,000, it fires after 2,000 ms, removes the first and starts again for 3,000 ms.
    QObject::connect(m_expiryTimer.get(), &ClockTimer::timeout, [this, generation] {
        if (generation == m_generation) {
            expireFrames(generation);
            m_onChange();
        }
    });
    m_expiryTimer->start(earliest - nowMs);
}

}  // namespace varnek
