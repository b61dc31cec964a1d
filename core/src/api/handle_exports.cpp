#include "api/c_text.h"
#include "api/core_handle.h"
#include "api/export_guard.h"
#include "parallel/worker_pool.h"
#include "varnek_core.h"

using varnek_core::api::guarded;

extern "C" {

Core* varnek_core_new(void) {
    return guarded([] {
        // The pool is started here rather than by the first forecast, which is
        // the first early warning the user waits for.
        varnek_core::parallel::start_worker_pool();
        return new Core{};
    });
}

void varnek_core_free(Core* core) {
    delete core;
}

void varnek_free_string(char* text) {
    varnek_core::api::free_c_string(text);
}

}  // extern "C"
