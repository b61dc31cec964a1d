#pragma once

#include <QtGlobal>

#include <time.h>

#include <algorithm>
#include <vector>

namespace varnek::bench {

// The CPU time the calling thread has used, in ns: its work, without what a loaded machine kept
// it off a core.
inline qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The sample that this share of the samples keeps within; 0 without samples.
inline qint64 percentileOf(std::vector<qint64> samples, double share) {
    if (samples.empty()) {
        return 0;
    }
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(share * double(samples.size())))];
}

}  // namespace varnek::bench
