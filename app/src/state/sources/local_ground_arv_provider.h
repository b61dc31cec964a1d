#pragma once

#include <QMetaObject>
#include <QtGlobal>

#include <memory>

#include <qcoro/qcorotask.h>

#include "reactive/async_value.h"
#include "reactive/provider_scope.h"
#include "services/products/jshis/jshis_ground_service.h"
#include "state/catalog_service_notifier.h"

namespace varnek {

using JshisServiceNotifier = CatalogServiceNotifier<JshisGroundService>;

// The J-SHIS ground service of the signed-in account, read only by the local
// ground amplification. The start-up puts in the service's factory; a scope
// without one fails on first read.
extern const Provider<JshisServiceNotifier> jshisProvider;

// The site amplification (ARV600) at the home point. 1.0 when the point is not
// set, the source is paused or the answer has no usable factor; an error when
// the fetch fails. Readers use 1.0 while there is no value.
class LocalGroundArv : public Notifier<AsyncValue<double>> {
public:
    explicit LocalGroundArv(ProviderScope& scope);
    ~LocalGroundArv() override;

private:
    void recompute();
    QCoro::Task<void> fetch(std::shared_ptr<JshisGroundService> service, double latitude,
                            double longitude, quint64 generation);

    ProviderScope& m_scope;
    // Counts the recomputations, so that only the latest fetch may answer.
    quint64 m_generation = 0;
    QMetaObject::Connection m_serviceWatch;
};

extern const Provider<LocalGroundArv> localGroundArvProvider;

}  // namespace varnek
