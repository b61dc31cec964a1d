#pragma once

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace varnek::background_thread {

// Lets the calling worker thread yield to the UI thread where both share a core (few cores, or
// a busy machine), so a frame never waits for background work at full share. Qt's thread
// priorities change nothing under Linux's normal scheduling policy, so there the thread's
// niceness is raised, once per thread; elsewhere nothing is done.
inline void yieldToUiThread() {
#ifdef Q_OS_LINUX
    constexpr int kNiceness = 10;
    thread_local bool lowered = false;
    if (!lowered) {
        lowered = true;
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNiceness);
    }
#endif
}

}  // namespace varnek::background_thread
