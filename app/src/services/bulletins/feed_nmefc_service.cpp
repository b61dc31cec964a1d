/*
 * Fetches the warnings of one scope and reads them in place, whatever their size, passing the
 * coastalRows choice on to the reader. The feed is disposed on request and again on destruction,
 * so it may get that call twice.
 */
#include "services/bulletins/feed_nmefc_service.h"

#include "services/bulletins/nmefc_alert_wire.h"
#include "services/bulletins/scope_data.h"
#include "services/feed/catalog_feed.h"

namespace varnek {

FeedNmefcService::FeedNmefcService(std::unique_ptr<CatalogFeed> feed) : m_feed(std::move(feed)) {}

FeedNmefcService::~FeedNmefcService() {
    m_feed->dispose();
}

QCoro::Task<QList<TsunamiAlert>> FeedNmefcService::fetchAlerts(bool coastalRows) {
    const std::optional<nlohmann::json> data =
        co_await scopeData(*m_feed, QStringLiteral("tsunami.nmefc"));
    co_return nmefc_alert_wire::nmefcAlertsFromFeed(data, coastalRows);
}

void FeedNmefcService::dispose() {
    m_feed->dispose();
}

}  // namespace varnek
