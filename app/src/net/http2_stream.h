#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "async/deferred.h"

namespace varnek {

class Http2Connection;

using Http2HeaderList = QList<QPair<QByteArray, QByteArray>>;

// What arrives on a stream: a header block or a block of data.
struct Http2Message {
    std::optional<Http2HeaderList> headers;
    QByteArray data;
};

// One request stream of an Http2Connection. Data is handed back to the peer's
// flow-control window only as the reader takes it, so an unread stream holds
// at most one window of data. Safe to keep after its connection has gone.
class Http2Stream : public std::enable_shared_from_this<Http2Stream> {
public:
    explicit Http2Stream(QByteArray body) : m_body(std::move(body)) {}
    ~Http2Stream();

    std::int32_t id() const { return m_id; }

    // The next message; none once the stream has ended. Throws HttpStateError
    // when the stream was reset or its connection lost.
    QCoro::Task<std::optional<Http2Message>> next();
    // Settles when the stream is over on the wire, whether or not it was read.
    std::shared_ptr<Deferred<void>> closed() const { return m_closed; }
    // Resets the stream (RST_STREAM CANCEL) unless it is already over; what it
    // still buffers is dropped.
    void terminate();

private:
    friend class Http2Connection;

    void push(Http2Message message);
    void end(std::exception_ptr error);
    void wake();
    void giveBackWindow(qsizetype bytes);

    std::int32_t m_id = -1;
    QPointer<Http2Connection> m_connection;
    QByteArray m_body;
    qsizetype m_bodySent = 0;
    std::deque<Http2Message> m_inbox;
    // Data taken off the wire but not yet handed to the reader nor given back.
    qsizetype m_unconsumed = 0;
    bool m_over = false;
    bool m_terminated = false;
    std::exception_ptr m_error;
    std::shared_ptr<Deferred<void>> m_arrival;
    std::shared_ptr<Deferred<void>> m_closed = Deferred<void>::create();
};

}  // namespace varnek
