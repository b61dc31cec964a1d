#pragma once

#include <QTest>

#include <exception>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

#include "support/eventually.h"

namespace varnek::testing {

// Runs the event loop until the task has completed; a failure saying how long was waited when
// it has not. The limit is a ceiling far above what a loaded machine takes (network I/O, not
// virtual time): a test never relies on it.
template <typename T>
::testing::AssertionResult waitUntilReady(const QCoro::Task<T>& task,
                                          int timeoutMs = kEventuallyMs) {
    if (QTest::qWaitFor([&] { return task.isReady(); }, timeoutMs)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the task has not completed after " << timeoutMs << " ms";
}

// The value of a task that has completed, or its failure rethrown. Unlike
// QCoro::waitFor this passes a failure on instead of waiting forever.
template <typename T>
T resultOf(QCoro::Task<T>& task) {
    if (!task.isReady()) {
        throw std::logic_error("resultOf: the task has not completed");
    }
    std::optional<T> value;
    std::exception_ptr failure;
    // Completes at once: awaiting a completed task does not suspend.
    [&]() -> QCoro::Task<void> {
        try {
            value.emplace(co_await task);
        } catch (...) {
            failure = std::current_exception();
        }
    }();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return std::move(*value);
}

// Runs the task to its end: its value, or its failure rethrown.
template <typename T>
T settle(QCoro::Task<T> task, int timeoutMs = kEventuallyMs) {
    if (!waitUntilReady(task, timeoutMs)) {
        throw std::runtime_error("the task did not complete");
    }
    return resultOf(task);
}

inline void settle(QCoro::Task<void> task, int timeoutMs = kEventuallyMs) {
    if (!waitUntilReady(task, timeoutMs)) {
        throw std::runtime_error("the task did not complete");
    }
    // Awaiting a completed task rethrows its failure.
    std::exception_ptr failure;
    [&]() -> QCoro::Task<void> {
        try {
            co_await task;
        } catch (...) {
            failure = std::current_exception();
        }
    }();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace varnek::testing
