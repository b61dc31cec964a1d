#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "products/typhoon.h"

namespace varnek {

class CatalogFeed;

// Typhoon lists and tracks with every agency's forecast, as the feed relays them. Every read
// answers none when anything goes wrong, so the page shows its load-failed state rather than a
// half-read track; a read still under way when the service goes touches nothing of it.
class TyphoonService {
public:
    explicit TyphoonService(std::unique_ptr<CatalogFeed> feed);
    // Disposes the feed.
    ~TyphoonService();
    TyphoonService(const TyphoonService&) = delete;
    TyphoonService& operator=(const TyphoonService&) = delete;

    // force reads the scope's ".refresh" form, which the service answers afresh.
    QCoro::Task<std::optional<QList<TyphoonBrief>>> fetchActive(bool force);
    QCoro::Task<std::optional<QList<TyphoonBrief>>> fetchYear(int year, bool force = false);
    // The track of the typhoon with this id ("202403").
    QCoro::Task<std::optional<Typhoon>> fetchTyphoon(const QString& typhoonId, bool force);
    // Later reads answer none.
    void dispose();

private:
    QCoro::Task<std::optional<QList<TyphoonBrief>>> briefs(const QString& scope);

    std::shared_ptr<CatalogFeed> m_feed;
};

}  // namespace varnek
