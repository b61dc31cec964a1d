#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

#include <gtest/gtest.h>

#include "async/deferred.h"
#include "async/worker_pool.h"

// Waits for a condition while the event loop runs, as a gtest assertion. Qt's QTRY_ macros
// report to QTest, which a gtest run never reads: a time-out there passes silently.
namespace varnek::testing {

// Generous, because a passing wait ends as soon as its condition holds: what is waited for
// is work on other threads, which on a loaded two-core machine under the sanitizers took
// more than five seconds now and then.
inline constexpr int kEventuallyMs = 20'000;
// For work that takes seconds of a worker even alone, such as the shipped assets read and
// decoded under the sanitizers: beside the whole suite on a machine oversubscribed twice over
// it has taken minutes.
inline constexpr int kSlowWorkMs = 300'000;

// Success once condition() holds; a failure saying how long was waited when it never does.
template <typename Condition>
::testing::AssertionResult eventually(Condition condition, int timeoutMs = kEventuallyMs) {
    if (QTest::qWaitFor(condition, timeoutMs)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "still false after " << timeoutMs << " ms";
}

// Success once value() equals expected; a failure naming the last value when it never does.
template <typename Value, typename Expected>
::testing::AssertionResult eventuallyEquals(Value value, const Expected& expected,
                                            int timeoutMs = kEventuallyMs) {
    if (QTest::qWaitFor([&] { return value() == expected; }, timeoutMs)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "still " << ::testing::PrintToString(value()) << " after " << timeoutMs
           << " ms, expected " << ::testing::PrintToString(expected);
}

// Runs the event loop until nothing is left to do: no posted event (coroutine resumptions,
// deferred deletions, worker answers), no due timer, no socket event, no worker busy, for a
// number of passes in a row. A failure naming the ceiling when work never stopped coming.
inline ::testing::AssertionResult runUntilIdle(int ceilingMs = kEventuallyMs) {
    constexpr int kQuietPasses = 20;
    QAbstractEventDispatcher* const dispatcher = QThread::currentThread()->eventDispatcher();
    QElapsedTimer elapsed;
    elapsed.start();
    int quiet = 0;
    while (quiet < kQuietPasses) {
        if (elapsed.elapsed() > ceilingMs) {
            return ::testing::AssertionFailure()
                   << "the event loop still had work after " << ceilingMs << " ms";
        }
        runPostedResumes();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool worked = dispatcher->processEvents(QEventLoop::AllEvents);
        if (worker::pool().activeThreadCount() > 0) {
            // Events keep flowing while the workers finish; running out of time is the
            // ceiling above's to report.
            static_cast<void>(
                QTest::qWaitFor([] { return worker::pool().activeThreadCount() == 0; },
                                int(std::max<qint64>(ceilingMs - elapsed.elapsed(), 0))));
            quiet = 0;
        } else if (worked) {
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace varnek::testing
