/*
 * Relays the blocks of a response body and fails when one is too long in coming. A single-shot
 * timer cancels the body to wake the waiting read, and a shared flag then tells the loop why it
 * woke.
 */
#include "services/feed/feed_limits.h"

#include "net/http_client.h"

namespace varnek::feed_limits {

ByteBlocks watchedBody(std::shared_ptr<ByteStream> body,
                       [[maybe_unused]] std::unique_ptr<QObject> abortScope, Clock& clock,
                       qint64 idleMs, QString message) {
    // Cancelling is what wakes a read that waits; the flag tells its end from the body's.
    const auto timedOut = std::make_shared<bool>(false);
    const std::unique_ptr<ClockTimer> idle = clock.createTimer();
    idle->setSingleShot(true);
    QObject::connect(idle.get(), &ClockTimer::timeout, idle.get(),
                     [body = std::weak_ptr(body), timedOut] {
                         *timedOut = true;
                         if (const auto reading = body.lock()) {
                             reading->cancel();
                         }
                     });
    // Runs however the coroutine ends, even when the consumer drops it at a co_yield.
    struct Cancel {
        ByteStream& body;
        ~Cancel() { body.cancel(); }
    } const cancelOnExit{*body};
    while (true) {
        // Timed only around the read, so a slow consumer does not use up idleMs.
        idle->start(idleMs);
        std::optional<QByteArray> block = co_await body->next();
        idle->stop();
        if (*timedOut) {
            throw HttpTimeoutError(message);
        }
        if (!block) {
            co_return;
        }
        co_yield *block;
    }
}

}  // namespace varnek::feed_limits
