#include "parallel/worker_pool.h"

namespace varnek_core::parallel {

oneapi::tbb::task_arena& worker_arena() {
    // Never destroyed: exports may still be running on other threads while the
    // process tears down its statics.
    static auto* const arena = [] {
        auto* made = new oneapi::tbb::task_arena();
        made->initialize();
        return made;
    }();
    return *arena;
}

void start_worker_pool() {
    // A task that is only queued asks the scheduler for workers and returns at
    // once; the threads come up while the caller goes on.
    worker_arena().enqueue([] {});
}

}  // namespace varnek_core::parallel
