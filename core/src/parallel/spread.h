#pragma once

#include <cstddef>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include "parallel/worker_pool.h"

namespace varnek_core::parallel {

// Runs work(begin, end) over [0, count) in ranges of grain, on the worker pool unless one
// range holds everything: handing a little work to workers that must first wake up costs
// more than it saves, most of all on a busy machine.
template <class Work>
void spread(std::size_t count, std::size_t grain, const Work& work) {
    if (count <= grain) {
        work(std::size_t{0}, count);
        return;
    }
    worker_arena().execute([&] {
        oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, count, grain),
                                  [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                                      work(range.begin(), range.end());
                                  });
    });
}

}  // namespace varnek_core::parallel
