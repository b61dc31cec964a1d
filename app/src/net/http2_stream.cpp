/*
 * Queues what arrives on one stream until a reader awaits it, and returns flow-control credit as
 * data is taken or dropped. push() and end() store their news first and then wake the reader,
 * which checks the state again. Messages already queued are delivered before the end or the error
 * is reported.
 */
#include "net/http2_stream.h"

#include "net/http2_connection.h"

namespace varnek {

Http2Stream::~Http2Stream() {
    giveBackWindow(m_unconsumed);
}

QCoro::Task<std::optional<Http2Message>> Http2Stream::next() {
    // The reader may drop its handle while waiting; the stream must outlive the wait.
    const std::shared_ptr<Http2Stream> self = shared_from_this();
    while (!m_terminated) {
        if (!m_inbox.empty()) {
            Http2Message message = std::move(m_inbox.front());
            m_inbox.pop_front();
            if (!message.headers) {
                giveBackWindow(message.data.size());
            }
            co_return message;
        }
        if (m_over) {
            if (m_error) {
                std::rethrow_exception(m_error);
            }
            co_return std::nullopt;
        }
        m_arrival = Deferred<void>::create();
        const std::shared_ptr<Deferred<void>> arrival = m_arrival;
        co_await arrival->wait();
    }
    co_return std::nullopt;
}

void Http2Stream::terminate() {
    if (m_terminated) {
        return;
    }
    m_terminated = true;
    m_inbox.clear();
    giveBackWindow(m_unconsumed);
    if (!m_over && m_connection) {
        m_connection->resetStream(m_id);
    }
    wake();
}

void Http2Stream::push(Http2Message message) {
    m_inbox.push_back(std::move(message));
    wake();
}

void Http2Stream::end(std::exception_ptr error) {
    if (m_over) {
        return;
    }
    m_over = true;
    m_error = std::move(error);
    wake();
    m_closed->resolve();
}

void Http2Stream::wake() {
    if (m_arrival) {
        // Emptied before resolving, so a reader that resumes and waits again keeps its new
        // m_arrival.
        std::exchange(m_arrival, nullptr)->resolve();
    }
}

void Http2Stream::giveBackWindow(qsizetype bytes) {
    if (bytes <= 0) {
        return;
    }
    // Deducted at once, so no byte is returned twice: after terminate() gives back 3000, the
    // destructor finds 0 and returns early.
    m_unconsumed -= bytes;
    if (m_connection) {
        m_connection->consume(m_id, bytes);
    }
}

}  // namespace varnek
