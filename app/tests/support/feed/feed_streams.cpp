/*
 * Supplies feed bodies to stream tests and names the failures they end in. push() and end() resume
 * a waiting reader on the caller's stack, so its reaction has happened by the time they return.
 */
#include "support/feed/feed_streams.h"

#include "crypto/crypto_errors.h"
#include "io/format_error.h"

namespace varnek::testing {

ByteBlocks BlockFeed::stream() {
    const Release release{this};
    while (true) {
        co_await Arrival{this};
        // Arrival lets the reader through for a block or for the end, so an empty queue here means
        // the end. Blocks queued before end() are still delivered first.
        if (m_queue.empty()) {
            m_finished = true;
            co_return;
        }
        QByteArray block = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_pulled;
        co_yield block;
    }
}

void BlockFeed::push(QByteArray block) {
    m_queue.push_back(std::move(block));
    wake();
}

void BlockFeed::end() {
    m_ended = true;
    wake();
}

void BlockFeed::wake() {
    if (m_waiter) {
        // Cleared before resuming, since the reader may wait again, and store a new handle, before
        // resume() returns.
        std::exchange(m_waiter, {}).resume();
    }
}

ByteBlocks blocksOf(QList<QByteArray> blocks) {
    for (QByteArray& block : blocks) {
        co_yield block;
    }
}

std::string failureOf(const std::exception_ptr& error) {
    if (!error) {
        return "none";
    }
    // The first matching handler wins, so derived types must stay above their bases.
    try {
        std::rethrow_exception(error);
    } catch (const TypeError& failure) {
        return std::string("TypeError: ") + failure.what();
    } catch (const RangeError& failure) {
        return std::string("RangeError: ") + failure.what();
    } catch (const Utf8Error& failure) {
        return std::string("Utf8Error: ") + failure.what();
    } catch (const FormatError& failure) {
        return std::string("FormatError: ") + failure.what();
    } catch (const CipherAuthenticationError& failure) {
        return std::string("CipherAuthenticationError: ") + failure.what();
    } catch (const std::exception& failure) {
        return std::string("other: ") + failure.what();
    }
}

}  // namespace varnek::testing
