#pragma once

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "io/worker_pool.h"

// Work that would stall the UI loop, run on a worker: the input moves to the worker and a value
// or the failure comes back.
namespace varnek::worker {

// What a worker hands back: a value, or what stopped it.
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr failure;

    // The value, or the failure rethrown.
    T take() {
        if (failure) {
            std::rethrow_exception(failure);
        }
        return std::move(*value);
    }
};

// Runs work on one of our workers. A plain function, not a coroutine: the work (and the payload
// it holds) is never a coroutine parameter.
template <typename Work>
QFuture<Outcome<std::invoke_result_t<const Work&>>> run(Work work) {
    using Value = std::invoke_result_t<const Work&>;
    return QtConcurrent::run(&pool(), [work = std::move(work)]() -> Outcome<Value> {
        try {
            return {work(), nullptr};
        } catch (...) {
            return {std::nullopt, std::current_exception()};
        }
    });
}

// Hands the outcome of work to receive(Outcome<T>) on the thread of context, in a later turn of
// its event loop even when the work is done already. The outcome is moved all the way, never
// copied: it can be a decoded document of megabytes, and a copy would be made on the UI thread.
// (QFuture::then copies a copyable result into a continuation that takes it by value.)
template <typename T, typename Receive>
void deliver(QFuture<Outcome<T>> work, QObject* context, Receive receive) {
    work.then([context, receive = std::move(receive)](QFuture<Outcome<T>> done) mutable {
        QMetaObject::invokeMethod(
            context,
            [receive = std::move(receive), outcome = done.takeResult()]() mutable {
                receive(std::move(outcome));
            },
            Qt::QueuedConnection);
    });
}

}  // namespace varnek::worker
