#include "services/stations/live_station_feed.h"

#include <QObject>

#include <algorithm>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "services/catalog_feed.h"
#include "services/cloud_error.h"
#include "services/feed/feed_resource.h"
#include "services/stations/resource_subscription.h"
#include "services/stations/station_frames.h"

namespace varnek {
namespace {

constexpr char kStationFeedScope[] = "stations.live";
constexpr qint64 kFirstStationRetryMs = 400;
constexpr qint64 kLongestStationRetryMs = 5'000;
constexpr qint64 kStationRateLimitedWaitMs = 60'000;
// A frame that names its own validity never counts as fresh for longer after it arrived.
constexpr qint64 kLongestFrameLifeMs = 20'000;

std::unique_ptr<ClockTimer> stationFeedTimer(Clock& clock) {
    std::unique_ptr<ClockTimer> timer = clock.createTimer();
    timer->setSingleShot(true);
    return timer;
}

// The frame's own "validUntil" when it is an integer; one beyond 64 bits counts as the
// farthest instant.
std::optional<qint64> namedFrameValidity(const nlohmann::json& frame) {
    const auto validUntil = frame.find("validUntil");
    if (validUntil == frame.end() || !validUntil->is_number_integer()) {
        return std::nullopt;
    }
    if (validUntil->is_number_unsigned() &&
        validUntil->get<quint64>() > quint64(std::numeric_limits<qint64>::max())) {
        return std::numeric_limits<qint64>::max();
    }
    return validUntil->get<qint64>();
}

}  // namespace

LiveStationFeed::LiveStationFeed(std::unique_ptr<CatalogFeed> feed, Clock& clock,
                                 std::function<void()> onChange)
    : m_feed(std::move(feed)),
      m_clock(clock),
      m_onChange(std::move(onChange)),
      m_retryDelayMs(kFirstStationRetryMs),
      m_expiryTimer(stationFeedTimer(clock)),
      m_retryTimer(stationFeedTimer(clock)) {}

LiveStationFeed::~LiveStationFeed() {
    dispose();
}

void LiveStationFeed::setEnabled(bool enabled) {
    if (enabled == m_enabled || (enabled && m_disposed)) {
        return;
    }
    m_enabled = enabled;
    ++m_generation;
    m_expiryTimer->stop();
    m_retryTimer->stop();
    QObject::disconnect(m_expiryTimer.get(), nullptr, nullptr, nullptr);
    QObject::disconnect(m_retryTimer.get(), nullptr, nullptr, nullptr);
    m_subscription.reset();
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
    if (!m_enabled || generation != m_generation || m_subscription) {
        return;
    }
    m_subscription = std::make_unique<ResourceSubscription>(
        m_feed, QString::fromLatin1(kStationFeedScope),
        [this, generation](const FeedResource& resource) { take(generation, resource); },
        [this, generation](std::exception_ptr failure) { terminate(generation, failure); });
}

void LiveStationFeed::take(quint64 generation, const FeedResource& resource) {
    if (generation != m_generation) {
        return;
    }
    const qint64 nowMs = m_clock.nowMs();
    if (nowMs >= resource.expiresAt) {
        return;
    }
    try {
        takeFrames(resource, nowMs);
        m_lastError = QStringLiteral("feed_source_unavailable");
    } catch (const std::exception&) {
        m_lastError = QStringLiteral("feed_invalid_frame");
    }
    m_retryDelayMs = kFirstStationRetryMs;
    expireFrames(generation);
    m_onChange();
}

void LiveStationFeed::takeFrames(const FeedResource& resource, qint64 nowMs) {
    const nlohmann::json members = station_frames::unpack(resource.data.value_or(nullptr));
    for (const station_frames::FrameSource& source : station_frames::stationFrameSources) {
        const QString key = QString::fromLatin1(source.payloadKey);
        const auto member = members.find(source.payloadKey);
        if (member == members.end()) {
            continue;
        }
        if (member->is_boolean() && !member->get<bool>()) {
            m_frames.remove(key);
            continue;
        }
        if (!member->is_object()) {
            continue;
        }
        qint64 until = resource.expiresAt;
        if (const std::optional<qint64> named = namedFrameValidity(*member)) {
            until = std::min(*named, nowMs + kLongestFrameLifeMs);
        }
        if (nowMs >= until) {
            continue;
        }
        StationSourceFrame next =
            StationSourceFrame::fromFeed(QString::fromLatin1(source.stationKind), *member);
        const auto held = m_frames.constFind(key);
        if (held != m_frames.cend() && next.at < held->frame.at) {
            continue;
        }
        m_frames.insert(key, HeldFrame{std::move(next), until});
    }
}

void LiveStationFeed::terminate(quint64 generation, const std::exception_ptr& failure) {
    if (generation != m_generation) {
        return;
    }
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
    QObject::disconnect(m_retryTimer.get(), nullptr, nullptr, nullptr);
    QObject::connect(m_retryTimer.get(), &ClockTimer::timeout,
                     [this, generation] { connect(generation); });
    m_retryTimer->start(std::max(m_retryDelayMs, waitMs));
    m_retryDelayMs = std::min(m_retryDelayMs * 2, kLongestStationRetryMs);
    m_onChange();
}

void LiveStationFeed::expireFrames(quint64 generation) {
    m_expiryTimer->stop();
    QObject::disconnect(m_expiryTimer.get(), nullptr, nullptr, nullptr);
    const qint64 nowMs = m_clock.nowMs();
    m_frames.removeIf([nowMs](const auto& held) { return held.value().until <= nowMs; });
    if (m_frames.isEmpty()) {
        return;
    }
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (const HeldFrame& held : std::as_const(m_frames)) {
        earliest = std::min(earliest, held.until);
    }
    QObject::connect(m_expiryTimer.get(), &ClockTimer::timeout, [this, generation] {
        if (generation == m_generation) {
            expireFrames(generation);
            m_onChange();
        }
    });
    m_expiryTimer->start(earliest - nowMs);
}

}  // namespace varnek
