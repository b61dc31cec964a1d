#pragma once

#include <memory>

#include "services/bulletins/nmefc_service.h"

namespace varnek {

// The NMEFC warnings as the makers' feed relays them, read once per fetch through the feed
// client it owns.
class FeedNmefcService final : public NmefcService {
public:
    explicit FeedNmefcService(std::unique_ptr<CatalogFeed> feed);
    ~FeedNmefcService() override;
    FeedNmefcService(const FeedNmefcService&) = delete;
    FeedNmefcService& operator=(const FeedNmefcService&) = delete;

    QCoro::Task<QList<TsunamiAlert>> fetchAlerts(bool coastalRows) override;
    // Later fetches fail with the feed's "session_expired".
    void dispose() override;

private:
    std::unique_ptr<CatalogFeed> m_feed;
};

}  // namespace varnek
