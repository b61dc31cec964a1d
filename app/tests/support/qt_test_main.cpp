#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QThreadPool>

#include "config/test_run.h"
#include "io/deferred.h"
#include "io/worker_pool.h"
#include "support/crash_backtrace.h"

// App suites need a QApplication: widgets, timers and the event loop all live on it.
int main(int argc, char** argv) {
    varnek::testing::printBacktraceOnCrash();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv(varnek::test_run::kVariable, "1");
    QApplication app(argc, argv);
    // Caches and other standard folders go to the toolkit's test area, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // What the last tests' teardowns ended finishes before the application goes, and what they
    // handed to the workers, ours and Qt's (a map's tiles given back to the system), ends before
    // the leak check stops every thread: one still working there crashed it. A worker's outcome
    // is handed back through the loop and may start more, so a few rounds: a decode still
    // running when the last test ended left its waiting coroutines behind as leaks.
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        varnek::runPostedResumes();
        varnek::worker::pool().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    }
    varnek::runPostedResumes();
    return result;
}
