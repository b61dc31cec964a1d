/*
 * Turns the feed's data into bulletin records. Each fetch awaits the data of one scope, counts its
 * nested lines to judge the work, and then either runs the reader in place or hands the data to a
 * worker. Both ways use the same reader, so the size decides where the reading happens, not what
 * it yields.
 */
#include "services/bulletins/feed_bulletin_service.h"

#include <qcoro/qcorofuture.h>

#include "services/bulletins/feed_records.h"
#include "services/bulletins/jma/jma_xml_report_wire.h"
#include "services/bulletins/large_read.h"
#include "services/bulletins/noaa_tsunami_wire.h"
#include "services/bulletins/scope_data.h"
#include "services/bulletins/tsunami_alert_wire.h"
#include "services/feed/catalog_feed.h"

namespace varnek {

FeedBulletinService::FeedBulletinService(std::unique_ptr<CatalogFeed> feed)
    : m_feed(std::move(feed)) {}

FeedBulletinService::~FeedBulletinService() {
    // Runs even after an explicit dispose(), so the feed may get this call twice.
    m_feed->dispose();
}

namespace {

QList<TsunamiAlert> readJmaTsunami(const std::optional<nlohmann::json>& data) {
    return feed_records::listFromFeed(data, &tsunami_alert_wire::tsunamiAlertFromFeed);
}

QList<JmaXmlReport> readJmaReports(const std::optional<nlohmann::json>& data) {
    return feed_records::listFromFeed(data, &jma_xml_report_wire::jmaXmlReportFromFeed);
}

}  // namespace

QCoro::Task<QList<TsunamiAlert>> FeedBulletinService::fetchJmaTsunami() {
    std::optional<nlohmann::json> data = co_await scopeData(*m_feed, QStringLiteral("tsunami.jma"));
    // A count equal to the limit is still read here; only larger data goes to the worker.
    if (large_read::nestedLines(data, "stations") <= large_read::kWorkerLines) {
        co_return readJmaTsunami(data);
    }
    // The data is moved out, so it must not be read after this line.
    auto read = co_await large_read::onWorker(std::move(data), &readJmaTsunami);
    co_return read.take();
}

QCoro::Task<NoaaFetch> FeedBulletinService::fetchNoaa(bool includeCancelled) {
    std::optional<nlohmann::json> data =
        co_await scopeData(*m_feed, QStringLiteral("tsunami.noaa"));
    // Captures the flag by value, so the reader carries its own copy when it is handed to the
    // worker.
    const auto readNoaa = [includeCancelled](const std::optional<nlohmann::json>& resource) {
        return noaa_tsunami_wire::noaaFetchFromFeed(resource, includeCancelled);
    };
    // The two lists are added up because one message can be long in either, and each alone might
    // stay under the limit.
    if (large_read::nestedLines(data, "forecastSites", "messages") +
            large_read::nestedLines(data, "observations", "messages") <=
        large_read::kWorkerLines) {
        co_return readNoaa(data);
    }
    auto read = co_await large_read::onWorker(std::move(data), readNoaa);
    co_return read.take();
}

QCoro::Task<QList<JmaXmlReport>> FeedBulletinService::fetchJmaReports() {
    std::optional<nlohmann::json> data =
        co_await scopeData(*m_feed, QStringLiteral("bulletins.jma"));
    if (large_read::nestedLines(data, "stations") <= large_read::kWorkerLines) {
        co_return readJmaReports(data);
    }
    auto read = co_await large_read::onWorker(std::move(data), &readJmaReports);
    co_return read.take();
}

void FeedBulletinService::dispose() {
    m_feed->dispose();
}

}  // namespace varnek
