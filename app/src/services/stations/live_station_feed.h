#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "services/stations/station_feed.h"

template <typename T>
class QFutureWatcher;

namespace varnek::station_frames {
struct DecodedResource;
}

namespace varnek {

class CatalogFeed;
class Clock;
class ClockTimer;
class ResourceSubscription;
struct FeedResource;

// The latest frame of each remote station network, read from the feed's live scope while
// enabled. A broken stream is reopened after 0.4 s, doubling to at most 5 s (at least the
// service's own retry delay, or 60 s when it limits the rate without one); a good resource
// starts the ladder again. Frames outlive reconnections and go when they expire, when their
// network is switched off, or when the feed is. Resources are unpacked and read on a worker,
// one at a time in arrival order, so a large frame never holds up the UI loop.
class LiveStationFeed final : public StationFeed {
public:
    // clock: must outlive this. onChange runs after every change of frames or error.
    LiveStationFeed(std::unique_ptr<CatalogFeed> feed, Clock& clock,
                    std::function<void()> onChange);
    ~LiveStationFeed() override;

    void setEnabled(bool enabled) override;
    bool enabled() const override { return m_enabled; }
    std::optional<StationSourceFrame> frame(const QString& sourceKey) const override;
    std::optional<QString> error(const QString& sourceKey) const override;
    void dispose() override;

private:
    struct HeldFrame {
        StationSourceFrame frame;
        qint64 until = 0;  // ms since the epoch
    };

    struct ArrivedResource {
        quint64 generation = 0;
        nlohmann::json data;
        qint64 expiresAt = 0;
        qint64 arrivalMs = 0;
    };

    void connect(quint64 generation);
    void expireFrames(quint64 generation);
    void take(quint64 generation, const FeedResource& resource);
    void decodeNext();
    void apply(const station_frames::DecodedResource& decoded);
    void terminate(quint64 generation, const std::exception_ptr& failure);

    std::shared_ptr<CatalogFeed> m_feed;
    Clock& m_clock;
    std::function<void()> m_onChange;
    bool m_enabled = false;
    bool m_disposed = false;
    quint64 m_generation = 0;
    qint64 m_retryDelayMs;
    QHash<QString, HeldFrame> m_frames;
    std::unique_ptr<ResourceSubscription> m_subscription;
    std::unique_ptr<ClockTimer> m_expiryTimer;
    std::unique_ptr<ClockTimer> m_retryTimer;
    std::optional<QString> m_lastError;
    std::deque<ArrivedResource> m_arrived;
    bool m_decoding = false;
    quint64 m_decodingGeneration = 0;
    std::unique_ptr<QFutureWatcher<station_frames::DecodedResource>> m_decode;
};

}  // namespace varnek
