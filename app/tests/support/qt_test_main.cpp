#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QThreadPool>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "async/deferred.h"
#include "async/worker_pool.h"
#include "config/test_run.h"
#include "support/crash_backtrace.h"

namespace {

// Whether a pool thread of ours or of Qt's is still among the process's threads.
bool poolThreadLeft() {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "Thread (pooled)") {
            return true;
        }
    }
    return false;
}

// A pool's wait returns when its threads' work is done, but each system thread then still
// unwinds its own thread-local state; the leak check run at exit stops and reads every thread and
// crashed on one caught half torn down on a loaded machine. The pools are ended by now, so their
// threads go in moments; the ceiling only keeps a stuck one from hanging the run.
void awaitPoolThreadsGone() {
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (poolThreadLeft() && std::chrono::steady_clock::now() < giveUpAt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (poolThreadLeft()) {
        std::fprintf(stderr,
                     "test run: a pool thread still runs at exit; the leak check may trip on it\n");
    }
}

}  // namespace

// App suites need a QApplication: widgets, timers and the event loop all live on it.
int main(int argc, char** argv) {
    varnek::testing::printBacktraceOnCrash();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv(varnek::test_run::kVariable, "1");
    int result = 0;
    {
        QApplication app(argc, argv);
        // Caches and other standard folders go to the toolkit's test area, never the user's.
        QStandardPaths::setTestModeEnabled(true);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
        // What the last tests' teardowns ended finishes before the application goes, and what they
        // handed to the workers, ours and Qt's (a map's tiles given back to the system), ends
        // before the leak check stops every thread: one still working there crashed it. A worker's
        // outcome is handed back through the loop and may start more, so a few rounds: a decode
        // still running when the last test ended left its waiting coroutines behind as leaks.
        constexpr int kRounds = 5;
        for (int round = 0; round < kRounds; ++round) {
            varnek::runPostedResumes();
            varnek::worker::pool().waitForDone();
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::sendPostedEvents();
        }
        varnek::runPostedResumes();
    }
    // The application ends Qt's own pools (name lookups and the like) as it goes.
    awaitPoolThreadsGone();
    return result;
}
