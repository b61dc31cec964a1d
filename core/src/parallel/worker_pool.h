#pragma once

#include <oneapi/tbb/task_arena.h>

namespace varnek_core::parallel {

// The core's one data-parallel worker pool, shared by every computation that
// spreads its work. Made by the first call and kept until the process ends; a
// caller runs its parallel algorithm inside it with worker_arena().execute(...)
// and gets control back only when the work is done.
oneapi::tbb::task_arena& worker_arena();

// Makes the pool and has its workers started in the background, without
// waiting for them, so that the first computation finds them running.
void start_worker_pool();

}  // namespace varnek_core::parallel
