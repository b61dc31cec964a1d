#pragma once

#include <QTest>

#include <gtest/gtest.h>
#include "support/eventually.h"

// Waits for a condition while the event loop runs, as a gtest assertion. Qt's QTRY_ macros
// report to QTest, which a gtest run never reads: a time-out there passes silently.
namespace varnek::testing {

// Success once condition() holds; a failure saying how long was waited when it never does.
template <typename Condition>
::testing::AssertionResult eventually(Condition condition, int timeoutMs = 5'000) {
    if (QTest::qWaitFor(condition, timeoutMs)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "still false after " << timeoutMs << " ms";
}

// Success once value() equals expected; a failure naming the last value when it never does.
template <typename Value, typename Expected>
::testing::AssertionResult eventuallyEquals(Value value, const Expected& expected,
                                            int timeoutMs = 5'000) {
    if (QTest::qWaitFor([&] { return value() == expected; }, timeoutMs)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "still " << ::testing::PrintToString(value()) << " after " << timeoutMs
           << " ms, expected " << ::testing::PrintToString(expected);
}

}  // namespace varnek::testing
