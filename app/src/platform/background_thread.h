#pragma once

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#endif

namespace varnek::background_thread {

// Lets the calling worker thread yield to the UI thread where both share a core (few cores, or
// a busy machine), so a frame never waits for background work at full share. Qt's thread
// priorities change nothing under Linux's normal scheduling policy, so there the thread's
// niceness is raised, once per thread; elsewhere nothing is done. It is raised above the
// thread's own, so a program started with a niceness of its own still puts its workers below.
inline void yieldToUiThread() {
#ifdef Q_OS_LINUX
    constexpr int kLowerBy = 10;
    constexpr int kLowestNiceness = 19;
    thread_local bool lowered = false;
    if (!lowered) {
        lowered = true;
        const auto thread = static_cast<id_t>(gettid());
        errno = 0;  // -1 is a niceness as well as the error answer
        const int niceness = getpriority(PRIO_PROCESS, thread);
        if (errno == 0) {
            setpriority(PRIO_PROCESS, thread, std::min(niceness + kLowerBy, kLowestNiceness));
        }
    }
#endif
}

}  // namespace varnek::background_thread
