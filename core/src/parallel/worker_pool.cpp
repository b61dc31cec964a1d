#include "parallel/worker_pool.h"

namespace varnek_core::parallel {

oneapi::tbb::task_arena& worker_arena() {
    // Never destroyed: exports may still be running on other threads while the
    // process tears down its statics.
    static auto* const arena = new oneapi::tbb::task_arena();
    return *arena;
}

}  // namespace varnek_core::parallel
