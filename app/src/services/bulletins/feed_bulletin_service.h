#pragma once

#include <memory>

#include "services/bulletins/bulletin_service.h"

namespace varnek {

// The bulletins as the makers' feed relays them: each fetch reads the current resource of
// its scope once through the feed client it owns. Nothing is kept between fetches.
class FeedBulletinService final : public BulletinService {
public:
    explicit FeedBulletinService(std::unique_ptr<CatalogFeed> feed);
    ~FeedBulletinService() override;
    FeedBulletinService(const FeedBulletinService&) = delete;
    FeedBulletinService& operator=(const FeedBulletinService&) = delete;

    QCoro::Task<QList<TsunamiAlert>> fetchJmaTsunami() override;
    QCoro::Task<NoaaFetch> fetchNoaa(bool includeCancelled) override;
    QCoro::Task<QList<JmaXmlReport>> fetchJmaReports() override;
    // Later fetches fail with the feed's "session_expired".
    void dispose() override;

private:
    std::unique_ptr<CatalogFeed> m_feed;
};

}  // namespace varnek
