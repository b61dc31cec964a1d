#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "async/worker_pool.h"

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

// Hands the outcome of work to receive(Outcome<T>) on the thread of context, which calls this,
// in a later turn of its event loop even when the work is done already; not at all once context
// is gone. The outcome is moved all the way, never copied: it can be a decoded document of
// megabytes, and a copy would be made on the UI thread.
// Watched, never continued with QFuture::then: Qt 6.4 runs a continuation attached to a future
// that has just finished twice, once at once and once more from the worker thread that finished
// it, on a continuation the first run used up (a crash in optimised builds on a busy machine).
template <typename T, typename Receive>
void deliver(QFuture<Outcome<T>> work, QObject* context, Receive receive) {
    auto* const watcher = new QFutureWatcher<Outcome<T>>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, receive = std::move(receive)]() mutable {
                         watcher->deleteLater();
                         receive(watcher->future().takeResult());
                     });
    watcher->setFuture(std::move(work));
}

}  // namespace varnek::worker
