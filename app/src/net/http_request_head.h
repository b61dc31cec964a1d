#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

namespace varnek {

// The request line and headers of one HTTP/1.1 request to a BoundedHttpServer.
struct HttpRequestHead {
    QByteArray method;
    // Path and any query, as sent.
    QByteArray target;
    // Names and values trimmed, in the order sent.
    QList<QPair<QByteArray, QByteArray>> headers;
};

// What the bytes at the start of a connection amount to so far.
struct HttpHeadReading {
    enum class Outcome {
        NeedMore,  // no blank line yet, and still within the cap
        Refused,   // over the cap, or not a request line and headers of ours
        Read,
    };
    Outcome outcome = Outcome::NeedMore;
    // Bytes the head takes, its blank line included; 0 unless read.
    qsizetype length = 0;
    HttpRequestHead head;
};

namespace http_request_head {

// A GET needs no more: anything longer is not a request of ours.
inline constexpr qsizetype kMaxHeadBytes = 16 * 1024;
// How much of a connection's start a caller hands over so that a refusal for size is certain.
inline constexpr qsizetype kLookaheadBytes = kMaxHeadBytes + 4;

// Reads the head from the first bytes of a connection; bytes past kLookaheadBytes are not
// looked at. Lines may end in CRLF or LF; the head ends at the first CRLF CRLF.
HttpHeadReading read(QByteArrayView received);

}  // namespace http_request_head
}  // namespace varnek
