#pragma once

#include <memory>

#include "services/products/moment_tensors/moment_tensor_service.h"

namespace varnek {

// The moment-tensor catalogue and beachball images read through the feed client it owns. The
// cache age is taken on the clock's monotonic time, so a wall clock set back cannot keep a
// catalogue for longer.
class FeedMomentTensorService final : public MomentTensorService {
public:
    // clock: must outlive this.
    FeedMomentTensorService(std::unique_ptr<CatalogFeed> feed, Clock& clock);
    ~FeedMomentTensorService() override;
    FeedMomentTensorService(const FeedMomentTensorService&) = delete;
    FeedMomentTensorService& operator=(const FeedMomentTensorService&) = delete;

    QCoro::Task<QList<MomentTensorSolution>> fetch(bool force) override;
    QCoro::Task<QByteArray> fetchOfficialBeachball(qint64 solutionId) override;
    void dispose() override;

    // The number of solutions the catalogue scope asks for.
    static constexpr int kCatalogLimit = 200;
    static constexpr qint64 kCacheMs = 300'000;

private:
    // Shared with the reads under way, which may outlive this.
    struct State;

    static QCoro::Task<QList<MomentTensorSolution>> readCatalog(std::shared_ptr<State> state,
                                                                bool force);

    std::shared_ptr<State> m_state;
};

}  // namespace varnek
