#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

#include "services/products/jshis/jshis_ground_service.h"

namespace varnek {

class CatalogFeed;
class Clock;

// Reads scope "jshis.<lat>,<lon>" once per mesh and keeps every answer, the lack of data
// included, in memory and in the cache file: data for 90 days, no data for 6 hours. At most
// one lookup per mesh runs at a time; callers anywhere in the mesh share it.
class FeedJshisGroundService final : public JshisGroundService {
public:
    static constexpr qint64 kDataLifetimeMs = 90LL * 24 * 3'600'000;
    static constexpr qint64 kNegativeLifetimeMs = 6LL * 3'600'000;

    // Owns the feed. The cache file is read at the first fetch.
    FeedJshisGroundService(std::unique_ptr<CatalogFeed> feed, Clock& clock, QString cacheFile);
    ~FeedJshisGroundService() override;

    QCoro::Task<GroundInfo> fetch(double latitude, double longitude) override;
    void dispose() override;

private:
    struct State;
    // Holds the state, not the service: a lookup may outlive the service that started it.
    std::shared_ptr<State> m_state;
};

}  // namespace varnek
