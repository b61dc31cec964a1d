#include "main/app_main.h"

#include "main/app_start_up.h"
#include "main/process_trust.h"

namespace varnek {

void prepareAppMain() {
    process_trust::prepare();
}

QCoro::Task<ModuleOutcome> appMain(QStringList arguments) {
    // Named before the co_await: GCC 12 destroys temporaries built inside one twice.
    StartUpServices services = StartUpServices::process();
    co_return co_await runStartUp(std::move(arguments), std::move(services));
}

}  // namespace varnek
