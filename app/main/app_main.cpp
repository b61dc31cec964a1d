#include "main/app_main.h"

#include "endpoints/service_endpoints.h"
#include "main/app_start_up.h"

namespace varnek {

QCoro::Task<ModuleOutcome> appMain(QStringList arguments) {
    // Before any client exists, so every TLS connection of the module trusts the same authorities.
    ServiceEndpoints::current().installAsDefaultTrust();
    // Named before the co_await: GCC 12 destroys temporaries built inside one twice.
    StartUpServices services = StartUpServices::process();
    co_return co_await runStartUp(std::move(arguments), std::move(services));
}

}  // namespace varnek
