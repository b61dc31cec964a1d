#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "products/shakemap.h"
#include "products/shakemap_grid.h"
#include "services/products/shakemap/shakemap_query.h"
#include "services/products/shakemap/shakemap_raster.h"

namespace varnek {

class CatalogFeed;
class Clock;

// What the ShakeMap pages read: event lists, one event's products, its grids and the
// products' secondary blocks. Unavailable data is never an exception: the answers are
// none or empty (each logged with its scope and cause); only a present key of a type no
// reader expects fails a call, with TypeError. The secondary reads (stations, PAGER,
// information, rupture) find nothing for an event until fetchDetail has read it.
class ShakemapService {
public:
    virtual ~ShakemapService() = default;

    virtual QCoro::Task<std::optional<QList<ShakemapEvent>>> search(ShakemapQuery query,
                                                                    bool force = false) = 0;
    virtual QCoro::Task<std::optional<ShakemapDetail>> fetchDetail(QString eventId,
                                                                   bool force = false) = 0;
    virtual QCoro::Task<std::optional<ShakemapGrid>> fetchGrid(
        ShakemapProduct product, ShakemapMetric metric, ShakemapRes res = ShakemapRes::medium) = 0;
    virtual QCoro::Task<QList<ShakemapContour>> fetchContours(
        ShakemapProduct product, ShakemapMetric metric, ShakemapRes res = ShakemapRes::medium) = 0;
    virtual QCoro::Task<std::optional<QList<ShakemapStation>>> fetchStations(
        ShakemapProduct product) = 0;
    virtual QCoro::Task<std::optional<ShakemapPager>> fetchPager(
        std::optional<ShakemapProduct> pagerProduct) = 0;
    virtual QCoro::Task<ShakemapInfo> fetchInfo(ShakemapProduct product) = 0;
    virtual QCoro::Task<ShakemapRupture> fetchRupture(ShakemapProduct product) = 0;
    // The grid as a PNG raster, drawn on a worker.
    virtual QCoro::Task<ShakemapRaster> renderRaster(ShakemapGrid grid) = 0;
    // Disposes the feed; later reads answer none. Reads and workers under way finish on
    // their own and never touch the service, which may go at once.
    virtual void dispose() = 0;
};

// The service over the makers' feed, which it owns. clock: judges the resources' expiry;
// must outlive every read.
std::unique_ptr<ShakemapService> makeFeedShakemapService(std::unique_ptr<CatalogFeed> feed,
                                                         Clock& clock);

}  // namespace varnek
