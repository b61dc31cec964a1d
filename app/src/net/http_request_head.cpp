/*
 * Parses a request head out of the bytes received so far, keeping no state between calls. The
 * caller therefore passes the connection's start again, with more bytes, after each NeedMore.
 */
#include "net/http_request_head.h"

namespace varnek::http_request_head {
namespace {

constexpr char kHeadEnd[] = "\r\n\r\n";

HttpHeadReading refused() {
    return HttpHeadReading{HttpHeadReading::Outcome::Refused, 0, {}};
}

}  // namespace

HttpHeadReading read(QByteArrayView received) {
    const QByteArrayView seen = received.first(std::min(received.size(), kLookaheadBytes));
    const qsizetype end = seen.indexOf(QByteArrayView(kHeadEnd));
    if (end < 0) {
        // With no blank line, 16384 bytes still ask for more and 16385 are refused.
        return seen.size() > kMaxHeadBytes ? refused() : HttpHeadReading{};
    }
    const QList<QByteArray> lines = seen.first(end).toByteArray().split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // The trimmed line cannot start with a space, so only the target can be empty.
    if (requestLine.size() != 3 || requestLine[1].isEmpty() ||
        !requestLine[2].startsWith("HTTP/1.")) {
        return refused();
    }
    HttpRequestHead head{requestLine[0], requestLine[1], {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            return refused();
        }
        head.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // The 4 is the blank line: "GET /a HTTP/1.1", CRLF, "Host: x" puts end at 24 and the length at
    // 28.
    return HttpHeadReading{HttpHeadReading::Outcome::Read, end + 4, std::move(head)};
}

}  // namespace varnek::http_request_head
