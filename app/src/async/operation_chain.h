#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <qcoro/qcorotask.h>

#include "async/deferred.h"

namespace varnek {

// Runs asynchronous operations one after another: each starts once the one
// appended before it has ended, successfully or not, and its caller gets that
// operation's own result or failure. The chain itself never fails. Held by
// shared_ptr: operations under way keep it alive, so an operation may outlive
// whoever appended it and must not touch that owner without checking it lives.
class OperationChain : public std::enable_shared_from_this<OperationChain> {
public:
    static std::shared_ptr<OperationChain> create() {
        return std::shared_ptr<OperationChain>(new OperationChain);
    }

    template <typename T>
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> operation) {
        const std::shared_ptr<OperationChain> self = shared_from_this();
        const std::shared_ptr<Deferred<void>> previous =
            std::exchange(m_tail, Deferred<void>::create());
        const TurnDone done{m_tail};
        co_await previous->wait();
        co_return co_await operation();
    }

    // Completes once every operation appended so far has ended.
    QCoro::Task<void> settled() {
        const std::shared_ptr<Deferred<void>> tail = m_tail;
        co_await tail->wait();
    }

private:
    OperationChain() : m_tail(Deferred<void>::create()) { m_tail->resolve(); }

    // Lets the next operation start however this one ends.
    struct TurnDone {
        std::shared_ptr<Deferred<void>> turn;
        ~TurnDone() { turn->resolve(); }
    };

    std::shared_ptr<Deferred<void>> m_tail;
};

}  // namespace varnek
