#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "products/jma/jma_shindo_detail.h"
#include "products/jma/jma_shindo_master.h"
#include "products/jma/jma_shindo_query.h"

namespace varnek {

class CatalogFeed;

// The JMA seismic-intensity database as the feed relays it: searches over a century of
// events, one event's stations and the master data the filters offer. Every read answers none
// when anything goes wrong, so a page shows its load-failed state; a read still under way when
// the service goes answers none to nobody and touches nothing of it.
class JmaShindoService {
public:
    explicit JmaShindoService(std::unique_ptr<CatalogFeed> feed);
    // Disposes the feed.
    ~JmaShindoService();
    JmaShindoService(const JmaShindoService&) = delete;
    JmaShindoService& operator=(const JmaShindoService&) = delete;

    // The database's first day: 1919-01-01 00:00 local time.
    static const QDateTime& epoch();

    // force reads the scope's ".refresh" form, which the service answers afresh.
    QCoro::Task<std::optional<JmaShindoDetail>> fetchEvent(const QString& eventId, bool force);
    QCoro::Task<std::optional<JmaShindoSearchResult>> search(const JmaShindoQuery& query,
                                                             bool force);
    // The same search as count tables.
    QCoro::Task<std::optional<JmaShindoSearchResult>> count(const JmaShindoQuery& query,
                                                            bool force);
    QCoro::Task<std::optional<JmaShindoMaster>> fetchMaster(bool forceRefresh = false);
    // Later reads answer none.
    void dispose();

private:
    QCoro::Task<std::optional<JmaShindoSearchResult>> query(const QString& prefix,
                                                            const JmaShindoQuery& query,
                                                            bool force);

    std::shared_ptr<CatalogFeed> m_feed;
};

}  // namespace varnek
