#pragma once

#include <QList>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "models/tsunami_alert.h"

namespace varnek {

class CatalogFeed;

// The tsunami bulletins of China's marine forecast centre (source "NMEFC").
class NmefcService {
public:
    using Factory = std::function<std::unique_ptr<NmefcService>(std::unique_ptr<CatalogFeed>)>;

    virtual ~NmefcService() = default;

    // coastalRows: also the coastal regions of the first six uncancelled alerts.
    virtual QCoro::Task<QList<TsunamiAlert>> fetchAlerts(bool coastalRows) = 0;
    virtual void dispose() = 0;
};

}  // namespace varnek
