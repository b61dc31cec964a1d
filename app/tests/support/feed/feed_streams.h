#pragma once

#include <QByteArray>
#include <QList>

#include <coroutine>
#include <deque>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

#include "services/feed/catalog_frames.h"

// Feed bodies and consumers for tests of the pulled feed streams.
namespace varnek::testing {

// A body whose blocks a test hands over one by one; it records how far the
// reader pulled and whether the reader let it go before its end (cancelled).
class BlockFeed {
public:
    ByteBlocks stream();
    // Hands a block to a reader waiting for one (or keeps it for the next pull).
    void push(QByteArray block);
    void end();

    int pulled() const { return m_pulled; }
    bool released() const { return m_released; }
    bool cancelled() const { return m_released && !m_finished; }

private:
    struct Arrival {
        BlockFeed* feed;
        bool await_ready() const { return !feed->m_queue.empty() || feed->m_ended; }
        void await_suspend(std::coroutine_handle<> reader) { feed->m_waiter = reader; }
        void await_resume() const {}
    };
    struct Release {
        BlockFeed* feed;
        ~Release() { feed->m_released = true; }
    };
    void wake();

    std::deque<QByteArray> m_queue;
    std::coroutine_handle<> m_waiter;
    bool m_ended = false;
    bool m_finished = false;
    bool m_released = false;
    int m_pulled = 0;
};

// A body of fixed blocks that are all there at once.
ByteBlocks blocksOf(QList<QByteArray> blocks);

// The items a stream gave before it ended, and how it ended.
template <typename T>
struct Drained {
    std::vector<T> items;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<void> drainInto(QCoro::AsyncGenerator<T>& stream, Drained<T>& result) {
    try {
        auto item = co_await stream.begin();
        while (item != stream.end()) {
            result.items.push_back(std::move(*item));
            co_await ++item;
        }
    } catch (...) {
        result.error = std::current_exception();
    }
}

// Reads a stream whose body never waits, to its end or first failure.
template <typename T>
Drained<T> drain(QCoro::AsyncGenerator<T> stream) {
    Drained<T> result;
    QCoro::waitFor(drainInto(stream, result));
    return result;
}

// "Kind: message" of a failure, the kind being the most derived error type the
// feed distinguishes; "none" when there was no failure.
std::string failureOf(const std::exception_ptr& error);

}  // namespace varnek::testing
