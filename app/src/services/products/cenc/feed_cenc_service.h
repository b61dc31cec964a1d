#pragma once

#include <memory>

#include "services/products/cenc/cenc_service.h"

namespace varnek {

class CatalogFeed;
class Clock;

// The CENC products read through the feed client it owns. Cache ages are taken on the clock's
// monotonic time, so a wall clock set back cannot keep a catalogue for longer.
class FeedCencService final : public CencService {
public:
    // clock: must outlive this and every stream it hands out.
    FeedCencService(std::unique_ptr<CatalogFeed> feed, Clock& clock);
    ~FeedCencService() override;
    FeedCencService(const FeedCencService&) = delete;
    FeedCencService& operator=(const FeedCencService&) = delete;

    QCoro::Task<QList<CencEvent>> fetchCatalog(bool force, bool world) override;
    QCoro::Task<CencIntensityReport> fetchReport(qint64 eventId, bool force) override;
    std::unique_ptr<CencLatestStream> watchLatest() override;
    void dispose() override;

    // How long a read answers again without the feed.
    static constexpr qint64 kCacheMs = 300'000;

private:
    // Shared with the reads under way, which may outlive this.
    struct State;

    // One read of the catalogue scope; stores what it read.
    static QCoro::Task<QList<CencEvent>> loadCatalog(std::shared_ptr<State> state, bool force,
                                                     bool world);
    static QCoro::Task<QList<CencEvent>> readCatalog(std::shared_ptr<State> state, bool force,
                                                     bool world);
    static QCoro::Task<CencIntensityReport> readReport(std::shared_ptr<State> state, qint64 eventId,
                                                       bool force);

    std::shared_ptr<State> m_state;
};

}  // namespace varnek
