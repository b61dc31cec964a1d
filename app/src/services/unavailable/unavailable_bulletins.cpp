#include "services/unavailable/unavailable_bulletins.h"

#include "services/catalog_feed.h"
#include "services/cloud_error.h"

namespace varnek {

namespace {

const QString kUnavailable = QStringLiteral("unavailable");

void disposeFeed(std::unique_ptr<CatalogFeed>& feed) {
    if (feed) {
        feed->dispose();
        feed.reset();
    }
}

}  // namespace

UnavailableBulletinService::UnavailableBulletinService(std::unique_ptr<CatalogFeed> feed)
    : m_feed(std::move(feed)) {}

UnavailableBulletinService::~UnavailableBulletinService() {
    disposeFeed(m_feed);
}

QCoro::Task<QList<TsunamiAlert>> UnavailableBulletinService::fetchJmaTsunami() {
    throw CloudError(kUnavailable);
    co_return {};
}

QCoro::Task<NoaaFetch> UnavailableBulletinService::fetchNoaa(bool) {
    throw CloudError(kUnavailable);
    co_return {};
}

QCoro::Task<QList<JmaXmlReport>> UnavailableBulletinService::fetchJmaReports() {
    throw CloudError(kUnavailable);
    co_return {};
}

void UnavailableBulletinService::dispose() {
    disposeFeed(m_feed);
}

UnavailableNmefcService::UnavailableNmefcService(std::unique_ptr<CatalogFeed> feed)
    : m_feed(std::move(feed)) {}

UnavailableNmefcService::~UnavailableNmefcService() {
    disposeFeed(m_feed);
}

QCoro::Task<QList<TsunamiAlert>> UnavailableNmefcService::fetchAlerts(bool) {
    throw CloudError(kUnavailable);
    co_return {};
}

void UnavailableNmefcService::dispose() {
    disposeFeed(m_feed);
}

UnavailableMomentTensorService::UnavailableMomentTensorService(std::unique_ptr<CatalogFeed> feed)
    : m_feed(std::move(feed)) {}

UnavailableMomentTensorService::~UnavailableMomentTensorService() {
    disposeFeed(m_feed);
}

void UnavailableMomentTensorService::dispose() {
    disposeFeed(m_feed);
}

}  // namespace varnek
