#include <gtest/gtest.h>

#include <QObject>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <vector>

#include "async/deferred.h"
#include "async/worker_outcome.h"
#include "support/eventually.h"
#include "support/fakes/busy_worker_pool.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

// A document that counts its copies: a copy of a real one costs the UI thread tens of
// milliseconds, a move nothing.
struct CountedDocument {
    static inline std::atomic<int> copies{0};

    std::vector<int> items;

    CountedDocument() = default;
    explicit CountedDocument(std::vector<int> values) : items(std::move(values)) {}
    CountedDocument(const CountedDocument& other) : items(other.items) { ++copies; }
    CountedDocument(CountedDocument&&) noexcept = default;
    CountedDocument& operator=(const CountedDocument& other) {
        items = other.items;
        ++copies;
        return *this;
    }
    CountedDocument& operator=(CountedDocument&&) noexcept = default;
};

using Answer = Deferred<worker::Outcome<CountedDocument>>;

QCoro::Task<CountedDocument> takeDocument(std::shared_ptr<Answer> answer) {
    QCoro::Task<worker::Outcome<CountedDocument>> answered = answer->take();
    worker::Outcome<CountedDocument> outcome = co_await answered;
    co_return outcome.take();
}

// The way a decoded document travels: built on a worker, delivered to the UI thread, settled
// into the Deferred its one consumer takes it from.
TEST(WorkerHandover, MovesADocumentFromTheWorkerToItsConsumerWithoutACopy) {
    CountedDocument::copies = 0;
    QObject uiContext;
    const auto answer = Answer::create();
    QThread* receivedOn = nullptr;
    QFuture<worker::Outcome<CountedDocument>> building = worker::run([] {
        return CountedDocument({1, 2, 3});
    });
    worker::deliver(std::move(building), &uiContext,
                    [answer, &receivedOn](worker::Outcome<CountedDocument> outcome) {
                        receivedOn = QThread::currentThread();
                        answer->resolve(std::move(outcome));
                    });
    QCoro::Task<CountedDocument> consumed = takeDocument(answer);

    ASSERT_TRUE(testing::waitUntilReady(consumed));
    EXPECT_EQ(testing::resultOf(consumed).items, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(receivedOn, uiContext.thread());
    EXPECT_EQ(CountedDocument::copies, 0);
}

TEST(WorkerHandover, DeliversInALaterTurnEvenWhenTheWorkIsDone) {
    QObject uiContext;
    QFuture<worker::Outcome<int>> done = worker::run([] { return 7; });
    done.waitForFinished();
    std::optional<int> received;
    worker::deliver(std::move(done), &uiContext,
                    [&received](worker::Outcome<int> outcome) { received = outcome.take(); });

    EXPECT_FALSE(received.has_value());
    EXPECT_TRUE(testing::eventuallyEquals([&] { return received; }, std::optional<int>(7)));
}

// What a worker thread is to a future: it marks the future finished and only then looks for
// the continuations attached to it. Qt 6.4 ran one attached in between twice, the second time
// on what the first had used up.
struct FinishingWorker : QFutureInterface<worker::Outcome<int>> {
    void lookForContinuations() { runContinuation(); }
};

TEST(WorkerHandover, DeliversOnceWhenTheWorkFinishesWhileItIsHandedOver) {
    QObject uiContext;
    FinishingWorker finishing;
    finishing.reportStarted();
    finishing.reportAndMoveResult(worker::Outcome<int>{7, nullptr});
    finishing.QFutureInterfaceBase::reportFinished();
    int received = 0;
    worker::deliver(finishing.future(), &uiContext,
                    [&received](worker::Outcome<int> outcome) { received += outcome.take(); });
    finishing.lookForContinuations();
    EXPECT_TRUE(testing::eventuallyEquals([&] { return received; }, 7));
    EXPECT_TRUE(testing::runUntilIdle());
    EXPECT_EQ(received, 7) << "delivered once";
}

// Qt's painting borrows its global pool and waits for it on the UI thread: our work must not
// queue behind whatever holds that pool, nor hold it itself.
TEST(WorkerHandover, RunsAndDeliversWhileEveryThreadOfQtsGlobalPoolIsBusy) {
    testing::BusyWorkerPool busyGlobalPool(*QThreadPool::globalInstance());
    QObject uiContext;
    std::optional<int> received;
    worker::deliver(worker::run([] { return 7; }), &uiContext,
                    [&received](worker::Outcome<int> outcome) { received = outcome.take(); });

    EXPECT_TRUE(testing::eventuallyEquals([&] { return received; }, std::optional<int>(7)));
}

// Waiters that share a Deferred each get their own copy; a single consumer takes the value.
TEST(DeferredValue, WaitCopiesForEveryWaiterWhileTakeMovesTheValueOut) {
    CountedDocument::copies = 0;
    const auto shared = Deferred<CountedDocument>::create();
    QCoro::Task<CountedDocument> first = shared->wait();
    QCoro::Task<CountedDocument> second = shared->wait();
    shared->resolve(CountedDocument({4, 5}));
    ASSERT_TRUE(testing::waitUntilReady(second));
    EXPECT_EQ(testing::resultOf(first).items, (std::vector<int>{4, 5}));
    EXPECT_EQ(testing::resultOf(second).items, (std::vector<int>{4, 5}));
    EXPECT_EQ(CountedDocument::copies, 2);

    CountedDocument::copies = 0;
    const auto single = Deferred<CountedDocument>::create();
    QCoro::Task<CountedDocument> taken = single->take();
    single->resolve(CountedDocument({6}));
    ASSERT_TRUE(testing::waitUntilReady(taken));
    EXPECT_EQ(testing::resultOf(taken).items, (std::vector<int>{6}));
    EXPECT_EQ(CountedDocument::copies, 0);
}

}  // namespace
}  // namespace varnek
