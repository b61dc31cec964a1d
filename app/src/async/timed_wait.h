#pragma once

#include <QObject>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <type_traits>

#include <qcoro/qcorotask.h>

#include "async/deferred.h"
#include "clock/clock.h"

namespace varnek {

// Waits for the outcome of `deferred` for at most ms of the clock's time. When
// the time runs out first, onTimeout is called; it must settle the deferred (with
// a failure or a fallback value), and the wait ends with that outcome.
template <typename T>
QCoro::Task<T> waitAtMost(Clock& clock, std::shared_ptr<Deferred<T>> deferred, qint64 ms,
                          std::function<void()> onTimeout) {
    const std::unique_ptr<ClockTimer> timer = clock.createTimer();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &ClockTimer::timeout, timer.get(), [onTimeout] { onTimeout(); });
    timer->start(ms);
    if constexpr (std::is_void_v<T>) {
        co_await deferred->wait();
    } else {
        T value = co_await deferred->wait();
        co_return value;
    }
}

}  // namespace varnek
