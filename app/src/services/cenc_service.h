#pragma once

#include <QObject>
#include <QtGlobal>

#include <memory>
#include <optional>

#include "products/cenc_event.h"
#include "products/cenc_intensity_report.h"
#include "services/catalog_feed.h"

namespace varnek {

// The newest CENC intensity product: the catalogue event and its intensity map.
struct CencProduct {
    CencEvent event;
    CencIntensityReport report;
};

// One record of the latest-product stream.
struct CencLatest {
    qint64 expiresAt = 0;  // ms since the epoch; the product is stale after it
    std::optional<CencProduct> item{};
};

// An open subscription to the latest-product stream; destroying it ends it.
class CencLatestStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void received(const varnek::CencLatest& latest);
};

// The CENC products of the feed scope "cenc.latest".
class CencService {
public:
    virtual ~CencService() = default;

    // An endless stream; errors are retried inside the service.
    virtual std::unique_ptr<CencLatestStream> watchLatest() = 0;
    // Ends the service and disposes its feed.
    virtual void dispose() = 0;
};

}  // namespace varnek
