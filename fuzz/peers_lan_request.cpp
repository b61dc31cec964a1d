// The small HTTP servers' request head reader (the LAN cache's) over the first bytes of a
// connection. What it reads is a request line and headers that write back to the same head; it
// waits only while the bytes are within the cap, and decides the same however much more has
// arrived.

#include <QByteArray>

#include "fuzz_promise.h"
#include "net/http_request_head.h"

namespace {

using varnek::HttpHeadReading;
using varnek::HttpRequestHead;
using varnek::fuzz::promise;

// An empty text counts as trimmed, which lets a header have an empty value.
bool isTrimmed(const QByteArray& text) {
    return text == text.trimmed();
}

// Builds the plainest form of a head: one space between the parts, one after each colon, and a
// fixed version. GET, /a and a header Host with value b give "GET /a HTTP/1.1\r\nHost: b\r\n\r\n".
QByteArray written(const HttpRequestHead& head) {
    QByteArray text = head.method + ' ' + head.target + " HTTP/1.1\r\n";
    for (const auto& [name, value] : head.headers) {
        text += name + ": " + value + "\r\n";
    }
    return text + "\r\n";
}

// These are the conditions under which written() can be read back: a space in the method or
// target, a colon in a name or a line break in a value would make the reader split the text
// elsewhere.
void promiseWellFormed(const HttpRequestHead& head) {
    promise(!head.method.isEmpty() && !head.method.contains(' '), "the method is one word");
    promise(!head.target.isEmpty() && !head.target.contains(' '), "the target is one word");
    for (const auto& [name, value] : head.headers) {
        promise(!name.isEmpty() && !name.contains(':') && isTrimmed(name),
                "a header name is trimmed and has no colon");
        promise(isTrimmed(value) && !value.contains('\n'), "a header value is one trimmed line");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace lan = varnek::http_request_head;
    const QByteArray received(reinterpret_cast<const char*>(data), qsizetype(size));
    const HttpHeadReading reading = lan::read(received);
    // The added bytes begin with a blank line, which ends an unfinished head, and go on with a
    // whole second request, which shows up if the reader runs past the first head.
    const HttpHeadReading withMore = lan::read(received + "\r\n\r\nGET / HTTP/1.1\r\n\r\n");
    switch (reading.outcome) {
        case HttpHeadReading::Outcome::NeedMore:
            // Waiting is allowed only up to the cap, so a client that never sends a blank line
            // cannot keep the reader waiting for ever. With the blank line added, the outcome has
            // to be Read or Refused.
            promise(received.size() <= lan::kMaxHeadBytes, "only a head within the cap is awaited");
            promise(withMore.outcome != HttpHeadReading::Outcome::NeedMore,
                    "a blank line ends the wait");
            break;
        case HttpHeadReading::Outcome::Refused:
            promise(withMore.outcome == HttpHeadReading::Outcome::Refused,
                    "more bytes never undo a refusal");
            break;
        case HttpHeadReading::Outcome::Read: {
            // The length includes the blank line: "GET / HTTP/1.1\r\n\r\n" alone has length 18.
            // Only that many bytes are looked at, since a second request may already follow in the
            // same buffer.
            promise(reading.length <= lan::kLookaheadBytes &&
                        received.first(reading.length).endsWith("\r\n\r\n"),
                    "a head ends at its blank line within the cap");
            promise(withMore.outcome == reading.outcome && withMore.length == reading.length &&
                        withMore.head.headers == reading.head.headers &&
                        withMore.head.target == reading.head.target,
                    "the bytes after a head do not change it");
            promiseWellFormed(reading.head);
            // The parts are compared and not the lengths, because written() uses its own spacing
            // and version whatever the received head had.
            const HttpHeadReading reread = lan::read(written(reading.head));
            promise(reread.outcome == HttpHeadReading::Outcome::Read &&
                        reread.head.method == reading.head.method &&
                        reread.head.target == reading.head.target &&
                        reread.head.headers == reading.head.headers,
                    "a head written back reads the same");
            break;
        }
    }
    return 0;
}
