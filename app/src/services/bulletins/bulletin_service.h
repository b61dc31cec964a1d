#pragma once

#include <QList>
#include <QtGlobal>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "models/tsunami_alert.h"
#include "products/jma/jma_xml_report.h"
#include "services/bulletins/noaa_fetch.h"

namespace varnek {

class CatalogFeed;

// The official bulletins of the feed: JMA tsunami bulletins, NOAA tsunami messages and JMA XML
// earthquake reports. Every fetch fails with CloudError "feed_denied" when its scope is switched
// off, and with the connection's or the format's error otherwise.
class BulletinService {
public:
    using Factory = std::function<std::unique_ptr<BulletinService>(std::unique_ptr<CatalogFeed>)>;

    virtual ~BulletinService() = default;

    virtual QCoro::Task<QList<TsunamiAlert>> fetchJmaTsunami() = 0;
    // Cancelled messages only when asked.
    virtual QCoro::Task<NoaaFetch> fetchNoaa(bool includeCancelled) = 0;
    virtual QCoro::Task<QList<JmaXmlReport>> fetchJmaReports() = 0;
    // Disposes the feed client.
    virtual void dispose() = 0;
};

}  // namespace varnek
