#pragma once

#include <QList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "async/deferred.h"
#include "services/products/shakemap/shakemap_service.h"

namespace varnek::testing {

using ShakemapReply = std::optional<QList<ShakemapEvent>>;

// One read the page asked for: what it asked with and the reply the test releases.
template <typename Args, typename Reply>
struct ShakemapRead {
    Args args;
    std::shared_ptr<Deferred<Reply>> reply;
};

struct ShakemapDetailArgs {
    QString eventId;
    bool force = false;
};
struct ShakemapGridArgs {
    ShakemapMetric metric = ShakemapMetric::mmi;
    ShakemapRes res = ShakemapRes::medium;
};

// What the page asked of its service, with the replies the test releases. A read of a kind
// with a standing answer is answered with it at once; the others wait for the test.
struct ShakemapScript {
    struct Search {
        ShakemapQuery query;
        bool force = false;
        std::shared_ptr<Deferred<ShakemapReply>> reply;
    };

    QList<Search> searches;
    QList<ShakemapRead<ShakemapDetailArgs, std::optional<ShakemapDetail>>> details;
    QList<ShakemapRead<ShakemapGridArgs, std::optional<ShakemapGrid>>> grids;
    QList<ShakemapRead<ShakemapGridArgs, QList<ShakemapContour>>> contours;
    QList<ShakemapRead<ShakemapGrid, ShakemapRaster>> rasters;
    QList<std::shared_ptr<Deferred<std::optional<QList<ShakemapStation>>>>> stations;
    QList<std::shared_ptr<Deferred<std::optional<ShakemapPager>>>> pagers;
    QList<std::shared_ptr<Deferred<ShakemapInfo>>> infos;
    QList<std::shared_ptr<Deferred<ShakemapRupture>>> ruptures;

    // When set, every read of the kind is answered with it at once.
    std::optional<ShakemapReply> standingReply;
    std::optional<std::optional<ShakemapDetail>> standingDetail;
    // Grids by metric and resolution, contours by metric; a metric without an entry waits.
    std::function<std::optional<std::optional<ShakemapGrid>>(const ShakemapGridArgs&)> standingGrid;
    std::function<std::optional<QList<ShakemapContour>>(const ShakemapGridArgs&)> standingContours;
    bool standingRaster = false;  // every grid renders to a small PNG at once
    std::optional<std::optional<QList<ShakemapStation>>> standingStations;
    std::optional<std::optional<ShakemapPager>> standingPager;
    std::optional<ShakemapInfo> standingInfo;
    std::optional<ShakemapRupture> standingRupture;

    int servicesMade = 0;
    bool disposed = false;

    // Answers search i (in the order they were asked).
    void answer(int i, ShakemapReply reply) { searches.at(i).reply->resolve(std::move(reply)); }
    // Settles every read still waiting with nothing, so that no coroutine outlives a test.
    void releaseAll();
};

// A small opaque PNG, what a raster render gives in tests.
ShakemapRaster scriptedShakemapRaster();

// A ShakeMap service whose reads wait for the test's replies unless the script has standing
// answers for them.
class ScriptedShakemapService final : public ShakemapService {
public:
    explicit ScriptedShakemapService(std::shared_ptr<ShakemapScript> script)
        : m_script(std::move(script)) {}

    QCoro::Task<ShakemapReply> search(ShakemapQuery query, bool force) override;
    QCoro::Task<std::optional<ShakemapDetail>> fetchDetail(QString eventId, bool force) override;
    QCoro::Task<std::optional<ShakemapGrid>> fetchGrid(ShakemapProduct product,
                                                       ShakemapMetric metric,
                                                       ShakemapRes res) override;
    QCoro::Task<QList<ShakemapContour>> fetchContours(ShakemapProduct product,
                                                      ShakemapMetric metric,
                                                      ShakemapRes res) override;
    QCoro::Task<std::optional<QList<ShakemapStation>>> fetchStations(
        ShakemapProduct product) override;
    QCoro::Task<std::optional<ShakemapPager>> fetchPager(
        std::optional<ShakemapProduct> pagerProduct) override;
    QCoro::Task<ShakemapInfo> fetchInfo(ShakemapProduct product) override;
    QCoro::Task<ShakemapRupture> fetchRupture(ShakemapProduct product) override;
    QCoro::Task<ShakemapRaster> renderRaster(ShakemapGrid grid) override;
    void dispose() override { m_script->disposed = true; }

private:
    std::shared_ptr<ShakemapScript> m_script;
};

}  // namespace varnek::testing
