#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <memory>

#include <qcoro/qcorotask.h>

#include "async/deferred.h"
#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "net/http_errors.h"
#include "services/feed/catalog_frames.h"

namespace varnek {

class ByteStream;

namespace feed_limits {

// The outcome of work, or HttpTimeoutError(message) when it has not come
// within ms of the clock. The work is left to finish on its own: the caller
// aborts it (destroying its abort scope) once this has answered.
template <typename T>
QCoro::Task<T> within(Clock& clock, qint64 ms, QString message, QCoro::Task<T> work) {
    // Held by pointer: the outcome is shared, the value may be move-only.
    using Outcome = Deferred<std::shared_ptr<T>>;
    const auto outcome = Outcome::create();
    startUnawaited(QStringLiteral("time-limited work"),
                   [](QCoro::Task<T> running, std::shared_ptr<Outcome> into) -> QCoro::Task<void> {
                       try {
                           into->resolve(std::make_shared<T>(co_await running));
                       } catch (...) {
                           into->fail(std::current_exception());
                       }
                   }(std::move(work), outcome));
    const std::unique_ptr<ClockTimer> limit = clock.createTimer();
    limit->setSingleShot(true);
    QObject::connect(limit.get(), &ClockTimer::timeout, limit.get(), [outcome, message] {
        outcome->fail(std::make_exception_ptr(HttpTimeoutError(message)));
    });
    limit->start(ms);
    const std::shared_ptr<T> value = co_await outcome->wait();
    T result = std::move(*value);
    co_return result;
}

// The blocks of a response body, failing with HttpTimeoutError(message) when
// none has come for idleMs (counted from the start and after each block).
// The body is cancelled when the blocks end, fail or are dropped; abortScope,
// the request's abort scope, lives exactly as long.
ByteBlocks watchedBody(std::shared_ptr<ByteStream> body, std::unique_ptr<QObject> abortScope,
                       Clock& clock, qint64 idleMs, QString message);

}  // namespace feed_limits
}  // namespace varnek
