#pragma once

#include <QList>
#include <QObject>
#include <QtGlobal>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "products/cenc_event.h"
#include "products/cenc_intensity_report.h"

namespace varnek {

// The newest CENC intensity product: the catalogue event and its intensity map.
struct CencProduct {
    CencEvent event;
    CencIntensityReport report;

    friend bool operator==(const CencProduct&, const CencProduct&) = default;
};

// One record of the latest-product stream. expiresAt 0 without an item: the feed switched
// the product off or no longer lets this account read it, and the stream has ended.
struct CencLatest {
    qint64 expiresAt = 0;  // ms since the epoch; the product is stale after it
    std::optional<CencProduct> item{};
};

// An open subscription to the latest-product stream; destroying it ends it. It starts reading
// on a later turn of the event loop, so a listener connected right away misses nothing.
class CencLatestStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void received(const varnek::CencLatest& latest);
};

// China's earthquake catalogue, the intensity map of one event and the latest intensity map,
// from the makers' feed. One per signed-in account.
class CencService {
public:
    virtual ~CencService() = default;

    // The catalogue in feed order: world-wide or China only. Callers of one flag share a read
    // under way, forced or not; otherwise a read younger than five minutes is answered from
    // memory unless forced. Fails with the feed's error, CloudError "feed_denied" for a
    // switched-off scope, or the reader's format error.
    virtual QCoro::Task<QList<CencEvent>> fetchCatalog(bool force, bool world) = 0;
    // The intensity map of one event, kept for five minutes unless forced; FormatError
    // "CENC report binding" when the feed answers with another event's map.
    virtual QCoro::Task<CencIntensityReport> fetchReport(qint64 eventId, bool force) = 0;
    // The latest intensity map as it changes. Feed failures are retried inside, waiting 2 s,
    // doubling to 30 s, and 2 s again after each record; the stream ends after a record
    // (0, none) when the product is switched off or the account can no longer read it.
    virtual std::unique_ptr<CencLatestStream> watchLatest() = 0;
    // Ends every stream at once and disposes the feed; later reads fail with its error.
    virtual void dispose() = 0;
};

}  // namespace varnek
