/*
 * Lends out the process-wide Monitoring, which is never destroyed, without passing on ownership.
 */
#include "monitoring/monitoring_provider.h"

#include "monitoring/monitoring.h"

namespace varnek {

const Provider<Instance<Monitoring>> monitoringProvider{
    [](ProviderScope&) { return Instance<Monitoring>::borrowing(Monitoring::instance()); }};

}  // namespace varnek
