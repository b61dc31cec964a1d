#pragma once

#include <QTest>

#include <gtest/gtest.h>

// Waits for a condition while the event loop runs, as a gtest assertion. Qt's QTRY_ macros
// report to QTest, which a gtest run never reads: a time-out there passes silently.
namespace varnek::testing {

// Generous, because a passing wait ends as soon as its condition holds: what is waited for
// is work on other threads, which on a loaded two-core machine under the sanitizers took
// more than five seconds now and then.
inline constexpr int kEventuallyMs = 20'000;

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

}  // namespace varnek::testing
