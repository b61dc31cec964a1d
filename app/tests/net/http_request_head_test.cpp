/*
 * Checks http_request_head::read on raw bytes: the outcome, how many bytes the head took, and how
 * the request line and headers are split. One test reads a well-formed head followed by other
 * bytes, the other runs a table of incomplete, oversized and malformed input.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include "net/http_request_head.h"

namespace varnek {
namespace {

using Outcome = HttpHeadReading::Outcome;
using http_request_head::kMaxHeadBytes;

// A request line and one header padded so that the head before its blank line has this size.
QByteArray headOfSize(qsizetype size) {
    // The text before the padding is 30 bytes, so a size of 100 gets 70 'p' bytes; size must be at
    // least 30.
    QByteArray head = "GET /cache/x HTTP/1.1\r\nx-pad: ";
    head += QByteArray(size - head.size(), 'p');
    // These four bytes come on top of size, so the cap case passes in kMaxHeadBytes + 4 bytes and
    // is still read.
    return head + "\r\n\r\n";
}

TEST(HttpRequestHead, ReadsTheRequestLineAndTrimmedHeadersUpToTheBlankLine) {
    const QByteArray head =
        "GET /cache/abc?x=1 HTTP/1.1\r\nHost: peer\r\nx-varnek-ticket:  a.b.c \r\n"
        "x-empty:\nx-colon: a:b\r\n\r\n";
    const HttpHeadReading reading = http_request_head::read(head + "not read");
    ASSERT_EQ(reading.outcome, Outcome::Read);
    // The length includes the blank line but not the bytes after it.
    EXPECT_EQ(reading.length, head.size());
    EXPECT_EQ(reading.head.method, "GET");
    EXPECT_EQ(reading.head.target, "/cache/abc?x=1");
    const QList<QPair<QByteArray, QByteArray>> headers = {
        {"Host", "peer"}, {"x-varnek-ticket", "a.b.c"}, {"x-empty", ""}, {"x-colon", "a:b"}};
    // Order, letter case and the second colon in a value must survive; only the whitespace around
    // values goes.
    EXPECT_EQ(reading.head.headers, headers);
}

TEST(HttpRequestHead, WaitsForTheBlankLineWithinTheCapAndRefusesWhatIsNotARequest) {
    const struct {
        const char* what;
        QByteArray received;
        Outcome outcome;
    } cases[] = {
        {"nothing yet", "", Outcome::NeedMore},
        {"no blank line yet", "GET / HTTP/1.1\r\nhost: a\r\n", Outcome::NeedMore},
        {"a bare LF blank line", "GET / HTTP/1.1\n\n", Outcome::NeedMore},
        {"the cap without a blank line", QByteArray(kMaxHeadBytes, 'a'), Outcome::NeedMore},
        {"past the cap without a blank line", QByteArray(kMaxHeadBytes + 1, 'a'), Outcome::Refused},
        {"a head of the cap", headOfSize(kMaxHeadBytes), Outcome::Read},
        {"a head past the cap", headOfSize(kMaxHeadBytes + 1), Outcome::Refused},
        {"no version", "GET /\r\n\r\n", Outcome::Refused},
        {"HTTP/2", "GET / HTTP/2\r\n\r\n", Outcome::Refused},
        {"a space in the target", "GET /a b HTTP/1.1\r\n\r\n", Outcome::Refused},
        {"no target", "GET  HTTP/1.1\r\n\r\n", Outcome::Refused},
        {"a header without a colon", "GET / HTTP/1.1\r\nhost\r\n\r\n", Outcome::Refused},
        {"a header without a name", "GET / HTTP/1.1\r\n: a\r\n\r\n", Outcome::Refused},
    };
    for (const auto& [what, received, outcome] : cases) {
        EXPECT_EQ(http_request_head::read(received).outcome, outcome) << what;
    }
}

}  // namespace
}  // namespace varnek
