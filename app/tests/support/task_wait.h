#pragma once

#include <QTest>

#include <qcoro/qcorotask.h>

namespace varnek::testing {

// Runs the event loop until the task has completed; false when it has not
// after a few seconds of real time (network I/O, not virtual time).
template <typename T>
bool waitUntilReady(const QCoro::Task<T>& task, int timeoutMs = 5'000) {
    return QTest::qWaitFor([&] { return task.isReady(); }, timeoutMs);
}

}  // namespace varnek::testing
