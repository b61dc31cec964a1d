#pragma once

#include <QtGlobal>

#include <exception>
#include <memory>

#include "services/products/cenc/cenc_service.h"

namespace varnek {

class CatalogFeed;
class Clock;
class ClockTimer;
class ResourceSubscription;
struct FeedResource;

// The feed's "cenc.latest" as a stream of records, one subscription at a time. A subscription
// that ends or fails, or that sends a malformed product, is dropped and opened again after the
// retry delay; a product switched off or a refusal that no retry mends ends the stream with
// (0, none).
class FeedCencLatestStream final : public CencLatestStream {
public:
    // Opens the first subscription once the clock's zero-length timer fires.
    FeedCencLatestStream(std::shared_ptr<CatalogFeed> feed, Clock& clock);
    ~FeedCencLatestStream() override;

    // Ends the stream at once without a record: its service is gone.
    void stop();

    static constexpr qint64 kFirstRetryMs = 2'000;
    static constexpr qint64 kLongestRetryMs = 30'000;

private:
    void open();
    void take(quint64 connection, const FeedResource& resource);
    void lose(quint64 connection, const std::exception_ptr& failure);
    void retryLater();
    void finish();
    // Drops the subscription; whatever it still reports is ignored.
    void close();

    std::shared_ptr<CatalogFeed> m_feed;
    std::unique_ptr<ClockTimer> m_openTimer;
    std::unique_ptr<ResourceSubscription> m_subscription;
    quint64 m_connection = 0;
    qint64 m_retryDelayMs = kFirstRetryMs;
    bool m_ended = false;
};

}  // namespace varnek
