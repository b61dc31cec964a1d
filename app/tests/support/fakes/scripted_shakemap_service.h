#pragma once

#include <QList>

#include <memory>
#include <optional>

#include "async/deferred.h"
#include "services/products/shakemap/shakemap_service.h"

namespace varnek::testing {

using ShakemapReply = std::optional<QList<ShakemapEvent>>;

// What the page asked of its service, with the replies the test releases.
struct ShakemapScript {
    struct Search {
        ShakemapQuery query;
        bool force = false;
        std::shared_ptr<Deferred<ShakemapReply>> reply;
    };

    QList<Search> searches;
    // When set, every search is answered with it at once.
    std::optional<ShakemapReply> standingReply;
    int servicesMade = 0;
    bool disposed = false;

    // Answers search i (in the order they were asked).
    void answer(int i, ShakemapReply reply) { searches.at(i).reply->resolve(std::move(reply)); }
};

// A ShakeMap service whose searches wait for the test's reply; every other read finds nothing.
class ScriptedShakemapService final : public ShakemapService {
public:
    explicit ScriptedShakemapService(std::shared_ptr<ShakemapScript> script)
        : m_script(std::move(script)) {}

    QCoro::Task<ShakemapReply> search(ShakemapQuery query, bool force) override {
        auto reply = Deferred<ShakemapReply>::create();
        m_script->searches.append({query, force, reply});
        if (m_script->standingReply) {
            reply->resolve(*m_script->standingReply);
        }
        return reply->wait();
    }
    QCoro::Task<std::optional<ShakemapDetail>> fetchDetail(QString, bool) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<ShakemapGrid>> fetchGrid(ShakemapProduct, ShakemapMetric,
                                                       ShakemapRes) override {
        co_return std::nullopt;
    }
    QCoro::Task<QList<ShakemapContour>> fetchContours(ShakemapProduct, ShakemapMetric,
                                                      ShakemapRes) override {
        co_return QList<ShakemapContour>{};
    }
    QCoro::Task<std::optional<QList<ShakemapStation>>> fetchStations(ShakemapProduct) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<ShakemapPager>> fetchPager(std::optional<ShakemapProduct>) override {
        co_return std::nullopt;
    }
    QCoro::Task<ShakemapInfo> fetchInfo(ShakemapProduct) override { co_return ShakemapInfo{}; }
    QCoro::Task<ShakemapRupture> fetchRupture(ShakemapProduct) override {
        co_return ShakemapRupture{};
    }
    QCoro::Task<ShakemapRaster> renderRaster(ShakemapGrid) override { co_return ShakemapRaster{}; }
    void dispose() override { m_script->disposed = true; }

private:
    std::shared_ptr<ShakemapScript> m_script;
};

}  // namespace varnek::testing
