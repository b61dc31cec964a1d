#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <stdexcept>

#include "async/deferred.h"
#include "async/unawaited_task.h"
#include "support/eventually.h"
#include "support/log_capture.h"

namespace varnek {
namespace {

QCoro::Task<int> settledBy(std::shared_ptr<Deferred<int>> answer, bool fail) {
    const int value = co_await answer->wait();
    if (fail) {
        throw std::runtime_error("feed closed");
    }
    co_return value;
}

QCoro::Task<void> gone() {
    throw ObjectGone();
    co_return;
}

// A failure nobody awaits is logged with the task's name and handed to the report, whether it
// comes at once or after the task has waited; a task that succeeds, or whose object went, says
// nothing.
TEST(UnawaitedTask, AFailureIsLoggedWithTheTasksNameAndReported) {
    const testing::LogCapture log;
    QStringList reported;
    const auto report = [&reported](const QString& failure) { reported << failure; };

    auto failing = Deferred<int>::create();
    auto succeeding = Deferred<int>::create();
    startUnawaited(QStringLiteral("tsunami poll"), settledBy(failing, true), report);
    startUnawaited(QStringLiteral("JMA XML poll"), settledBy(succeeding, false), report);
    startUnawaited(QStringLiteral("tile load"), gone(), report);
    EXPECT_TRUE(log.warnings().isEmpty());

    failing->resolve(1);
    succeeding->resolve(2);
    ASSERT_TRUE(testing::eventually([&reported] { return !reported.isEmpty(); }));
    EXPECT_EQ(reported, QStringList{"feed closed"});
    EXPECT_EQ(log.warnings(), QStringList{"[tsunami poll] failed: feed closed"});
}

}  // namespace
}  // namespace varnek
