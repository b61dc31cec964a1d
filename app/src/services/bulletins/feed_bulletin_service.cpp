#include "services/bulletins/feed_bulletin_service.h"

#include "services/bulletins/feed_records.h"
#include "services/bulletins/jma_xml_report_wire.h"
#include "services/bulletins/noaa_tsunami_wire.h"
#include "services/bulletins/scope_data.h"
#include "services/bulletins/tsunami_alert_wire.h"
#include "services/catalog_feed.h"

namespace varnek {

FeedBulletinService::FeedBulletinService(std::unique_ptr<CatalogFeed> feed)
    : m_feed(std::move(feed)) {}

FeedBulletinService::~FeedBulletinService() {
    m_feed->dispose();
}

QCoro::Task<QList<TsunamiAlert>> FeedBulletinService::fetchJmaTsunami() {
    const std::optional<nlohmann::json> data =
        co_await scopeData(*m_feed, QStringLiteral("tsunami.jma"));
    co_return feed_records::listFromFeed(data, &tsunami_alert_wire::tsunamiAlertFromFeed);
}

QCoro::Task<NoaaFetch> FeedBulletinService::fetchNoaa(bool includeCancelled) {
    const std::optional<nlohmann::json> data =
        co_await scopeData(*m_feed, QStringLiteral("tsunami.noaa"));
    co_return noaa_tsunami_wire::noaaFetchFromFeed(data, includeCancelled);
}

QCoro::Task<QList<JmaXmlReport>> FeedBulletinService::fetchJmaReports() {
    const std::optional<nlohmann::json> data =
        co_await scopeData(*m_feed, QStringLiteral("bulletins.jma"));
    co_return feed_records::listFromFeed(data, &jma_xml_report_wire::jmaXmlReportFromFeed);
}

void FeedBulletinService::dispose() {
    m_feed->dispose();
}

}  // namespace varnek
