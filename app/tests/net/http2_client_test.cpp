/*
 * Drives Http2Client against TransportLab, a local HTTP/2 peer that can misbehave on request and
 * keeps a log of events such as connections, sessions, requests and resets. The tests judge the
 * client both by the responses or errors it gives and by that log, which shows how many
 * connections it really opened and closed. Time limits run on a virtual clock, so a test must wait
 * for the right lab event before it advances the clock. The last test asks ClientPool directly,
 * with no network behind it.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTest>

#include "net/client_pool.h"
#include "net/http2_client.h"
#include "net/http2_test_calls.h"
#include "net/http_errors.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/servers/transport_lab.h"
#include "support/virtual_clock.h"

namespace varnek::testing {
namespace {

// Header fields as the lab received them: [[name, value], ...].
QList<QPair<QString, QString>> fieldsOf(const QJsonObject& echo) {
    // A list and not a map, so that the order and any repeated names survive for the comparison.
    QList<QPair<QString, QString>> fields;
    for (const QJsonValue& pair : echo.value(QStringLiteral("headers")).toArray()) {
        fields.append({pair[0].toString(), pair[1].toString()});
    }
    return fields;
}

// Sessions the lab saw requests for path on.
int sessionOf(const TransportLab& lab, const QString& path) {
    // The first request logged for the path decides, so a path that a test uses twice gives the
    // session of its first use.
    for (const QJsonObject& request : lab.events(QStringLiteral("request"))) {
        if (request.value(QStringLiteral("path")).toString() == path) {
            return request.value(QStringLiteral("session")).toInt();
        }
    }
    // Callers compare the result with another session or a fixed number. Two paths that never
    // arrived would both give -1 and so look like one shared session.
    return -1;
}

// Sessions are listed in the order the lab logged their closing. The log can lag behind the
// client, so a test that expects an entry waits for the event first.
std::vector<int> closedSessions(const TransportLab& lab) {
    std::vector<int> sessions;
    for (const QJsonObject& event : lab.events(QStringLiteral("session-closed"))) {
        sessions.push_back(event.value(QStringLiteral("session")).toInt());
    }
    return sessions;
}

// Two requests started back to back have to share one session, and the lab echoes what it
// received, so the test sees the fields as they were sent and not as the caller wrote them.
TEST(Http2Client, RequestsShareOneConnectionAndGoOutAsWritten) {
    VirtualClock clock;
    TransportLab lab;
    Http2Client client(clock, lab.clientTrust());

    PreparedRequest withBody;
    withBody.method = "POST";
    withBody.url = lab.url(QStringLiteral("/echo?a=1&b=two"));
    // Connection and Host are given on purpose: HTTP/2 has no use for the first and carries the
    // second as :authority. Neither may show up in the expected fields, and "elsewhere" must not
    // replace the address from the URL.
    withBody.headers = {{"X-Varnek-Build", "86"},
                        {"Connection", "keep-alive"},
                        {"Host", "elsewhere"},
                        {"Content-Type", "application/json"}};
    withBody.body = R"({"k":"v"})";
    PreparedRequest empty;
    empty.url = lab.url(QStringLiteral("/echo"));

    // Both are sent before either is awaited, so the second cannot simply reuse a connection that
    // the first has already finished with.
    auto first = client.send(withBody);
    auto second = client.send(empty);
    StreamedResponse posted = finished(first);
    StreamedResponse got = finished(second);
    auto postedBody = readAll(posted);
    auto gotBody = readAll(got);
    const QJsonObject postEcho = jsonOf(finished(postedBody));
    const QJsonObject getEcho = jsonOf(finished(gotBody));

    EXPECT_EQ(lab.events(QStringLiteral("session")).size(), 1u);
    EXPECT_EQ(postEcho.value(QStringLiteral("session")), getEcho.value(QStringLiteral("session")));

    EXPECT_EQ(posted.statusCode, 200);
    EXPECT_EQ(posted.reasonPhrase, QStringLiteral("OK"));
    EXPECT_EQ(posted.header(QStringLiteral("content-type")), QStringLiteral("application/json"));
    EXPECT_EQ(postEcho.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(postEcho.value(QStringLiteral("scheme")).toString(), QStringLiteral("https"));
    EXPECT_EQ(postEcho.value(QStringLiteral("authority")).toString(),
              QStringLiteral("127.0.0.1:%1").arg(lab.baseUrl().port()));
    EXPECT_EQ(postEcho.value(QStringLiteral("path")).toString(), QStringLiteral("/echo?a=1&b=two"));
    // The pseudo-header fields come first, as HTTP/2 demands, and the caller's remaining headers
    // follow in their own order with lower-case names.
    const QList<QPair<QString, QString>> expectedFields = {
        {QStringLiteral(":method"), QStringLiteral("POST")},
        {QStringLiteral(":scheme"), QStringLiteral("https")},
        {QStringLiteral(":authority"), QStringLiteral("127.0.0.1:%1").arg(lab.baseUrl().port())},
        {QStringLiteral(":path"), QStringLiteral("/echo?a=1&b=two")},
        {QStringLiteral("x-varnek-build"), QStringLiteral("86")},
        {QStringLiteral("content-type"), QStringLiteral("application/json")},
    };
    EXPECT_EQ(fieldsOf(postEcho), expectedFields);

    // A body goes as one data block after the headers; no body ends the stream with them.
    EXPECT_EQ(postEcho.value(QStringLiteral("body")).toString(), QStringLiteral(R"({"k":"v"})"));
    // The pair of checks tells the two shapes apart: a request with a body leaves the stream open
    // after its headers, one without a body must not add an empty data block.
    EXPECT_FALSE(postEcho.value(QStringLiteral("endAfterHeaders")).toBool());
    EXPECT_EQ(postEcho.value(QStringLiteral("dataBlocks")).toInt(), 1);
    EXPECT_TRUE(getEcho.value(QStringLiteral("endAfterHeaders")).toBool());
    EXPECT_EQ(getEcho.value(QStringLiteral("dataBlocks")).toInt(), 0);
    EXPECT_EQ(getEcho.value(QStringLiteral("path")).toString(), QStringLiteral("/echo"));
}

// No lab is started here. The exact messages show that the client itself refused, since a dial to
// port 1 would fail with some other error.
TEST(Http2Client, RefusesOtherSchemesAndAClosedClientBeforeAnyNetworkUse) {
    VirtualClock clock;
    Http2Client client(clock, QSslConfiguration::defaultConfiguration());
    auto plain = get(client, QUrl(QStringLiteral("http://127.0.0.1:1/x")));
    EXPECT_EQ(requestFailure(plain),
              QStringLiteral(R"(Http2Client only supports https (got "http").)"));
    client.close();
    auto late = get(client, QUrl(QStringLiteral("https://127.0.0.1:1/x")));
    EXPECT_EQ(requestFailure(late),
              QStringLiteral("HTTP request failed. Client is already closed."));
}

// The lab allows one stream per connection, so two open responses need two connections. The test
// then follows which of the two is kept as the bodies end one after the other.
TEST(Http2Client, SurplusOfAOneStreamPeerMovesToASecondConnectionAndIdleSurplusCloses) {
    VirtualClock clock;
    TransportLab lab(QStringLiteral("normal"), 1);
    Http2Client client(clock, lab.clientTrust());

    // Both are packed onto the first connection while it dials; its SETTINGS
    // then allow one stream, so the other one dials a second connection.
    auto a = get(client, lab.url(QStringLiteral("/held/a")));
    auto b = get(client, lab.url(QStringLiteral("/held/b")));
    // Both responses arrive while their bodies are still held back, so both streams are open at
    // the same time when the sessions are counted.
    StreamedResponse first = finished(a);
    StreamedResponse second = finished(b);
    ASSERT_EQ(lab.events(QStringLiteral("session")).size(), 2u);
    const int sessionA = sessionOf(lab, QStringLiteral("/held/a"));
    const int sessionB = sessionOf(lab, QStringLiteral("/held/b"));
    ASSERT_NE(sessionA, sessionB);

    // The first to end keeps its connection: the other has no free slot.
    lab.release(QStringLiteral("a"));
    auto firstBody = readAll(first);
    // The lab sends the body in two parts, "start of a" and "end of a", which readAll joins
    // without a separator. Reading to the end is what gives the stream's slot back.
    EXPECT_EQ(finished(firstBody), QByteArray("start of aend of a"));
    // Gives a wrongly started close the chance to run, so that the check for no closed session
    // means something.
    QCoreApplication::processEvents();
    EXPECT_TRUE(closedSessions(lab).empty());

    // The second to end is surplus now and is closed.
    lab.release(QStringLiteral("b"));
    auto secondBody = readAll(second);
    EXPECT_EQ(finished(secondBody), QByteArray("start of bend of b"));
    ASSERT_TRUE(lab.waitForEvents(QStringLiteral("session-closed"), 1));
    // Session A has been idle with a free slot since its body ended, so B is the one not needed.
    // The exact list also shows that A was left open.
    EXPECT_EQ(closedSessions(lab), std::vector<int>{sessionB});
}

// The same request is made twice on one client. Both must fail with the same message, and the lab
// must count two TCP connections, so a failed dial is not kept and handed to the next caller.
TEST(Http2Client, FailedDialsNameTheirCauseAndTheNextRequestDialsAfresh) {
    struct Case {
        const char* mode;
        const char* message;
    };
    for (const Case& c : {
             Case{"http1", "Server did not negotiate HTTP/2 (got null)"},
             Case{"close",
                  "The connection closed before the peer sent its initial SETTINGS frame."},
         }) {
        SCOPED_TRACE(c.mode);
        VirtualClock clock;
        TransportLab lab(QString::fromLatin1(c.mode));
        Http2Client client(clock, lab.clientTrust());
        auto first = get(client, lab.url(QStringLiteral("/echo")));
        EXPECT_EQ(requestFailure(first), QString::fromLatin1(c.message));
        auto again = get(client, lab.url(QStringLiteral("/echo")));
        EXPECT_EQ(requestFailure(again), QString::fromLatin1(c.message));
        EXPECT_EQ(lab.events(QStringLiteral("tcp")).size(), 2u);
    }
}

// Each case gets its own client and log but asks twice: both attempts must throw a TlsError, while
// only one warning is written. The second case trusts the lab's authority, so the host name is all
// that can be wrong with it.
TEST(Http2Client, ARefusedCertificateIsATlsErrorThatSaysWhyAndIsLoggedOnce) {
    TransportLab lab;
    const QString port = QString::number(lab.baseUrl().port());
    struct Case {
        const char* what;
        QSslConfiguration trust;
        QString host;
        const char* reason;
    };
    const Case cases[] = {
        {"the lab's authority not added", QSslConfiguration::defaultConfiguration(),
         QStringLiteral("127.0.0.1"), "certificate not trusted ("},
        // The lab's certificate names 127.0.0.1 only.
        {"another name for the host", lab.clientTrust(), QStringLiteral("localhost"),
         "host name mismatch ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualClock clock;
        LogCapture log;
        Http2Client client(clock, c.trust);
        const QUrl url(QStringLiteral("https://%1:%2/echo").arg(c.host, port));
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto refused = get(client, url);
            // The handshake runs in real time, not on the virtual clock, so the wait has a limit
            // of its own.
            ASSERT_TRUE(waitUntilReady(refused, 8'000));
            try {
                resultOf(refused);
                ADD_FAILURE() << "the handshake passed";
            } catch (const TlsError& error) {
                EXPECT_TRUE(error.message().startsWith(
                    QStringLiteral("TLS with %1:%2 refused: ").arg(c.host, port)))
                    << error.what();
                EXPECT_TRUE(error.message().contains(QLatin1String(c.reason))) << error.what();
            }
        }
        EXPECT_EQ(log.warnings().size(), 1) << log.warnings().join(u'\n').toStdString();
        // The lab is shared by both cases and its log goes on growing, so an empty list here means
        // that no request got through in this case or the one before it.
        EXPECT_TRUE(lab.events(QStringLiteral("request")).empty());
    }
}

TEST(Http2Client, APeerThatSendsNoSettingsFailsTheDialAfterTenSeconds) {
    VirtualClock clock;
    TransportLab lab(QStringLiteral("silent"));
    Http2Client client(clock, lab.clientTrust());
    auto request = get(client, lab.url(QStringLiteral("/echo")));
    ASSERT_TRUE(lab.waitForEvents(QStringLiteral("secure"), 1));
    // The client's first bytes mean its side of the handshake is through.
    ASSERT_TRUE(lab.waitForEvents(QStringLiteral("client-data"), 1));

    // The limit is checked on both sides: still waiting at 9,999 ms, failed at 10,000 ms.
    // Advancing before the handshake was through could run into the limit for the TLS connection
    // instead, which has a different message.
    clock.advance(9'999);
    QCoreApplication::processEvents();
    EXPECT_FALSE(request.isReady());
    clock.advance(1);
    EXPECT_EQ(requestFailure(request),
              QStringLiteral("No SETTINGS frame from 127.0.0.1:%1 within 10000 ms.")
                  .arg(lab.baseUrl().port()));
    // The client must also drop the connection it gave up on, not only fail the request.
    EXPECT_TRUE(lab.waitForEvents(QStringLiteral("socket-closed"), 1));
}

// Dials run one after another, so a peer that accepts TCP and then says nothing holds up requests
// to other hosts too. The time limit is what lets the queue move on.
TEST(Http2Client, AStalledHandshakeEndsAfterTenSecondsAndNoLongerBlocksOtherDials) {
    VirtualClock clock;
    TransportLab stalled(QStringLiteral("stall"));
    TransportLab healthy;
    // Trusts only the healthy lab; the stalled one never gets as far as a certificate.
    Http2Client client(clock, healthy.clientTrust());

    auto hung = get(client, stalled.url(QStringLiteral("/echo")));
    // Makes sure the stalled dial is under way before the second request is queued, so the order
    // of the two is certain.
    ASSERT_TRUE(stalled.waitForEvents(QStringLiteral("tcp"), 1));
    auto queued = get(client, healthy.url(QStringLiteral("/echo")));
    // One dial at a time: the second authority waits behind the stalled one.
    QCoreApplication::processEvents();
    EXPECT_FALSE(queued.isReady());
    EXPECT_TRUE(healthy.events(QStringLiteral("tcp")).empty());

    clock.advance(10'000);
    EXPECT_EQ(requestFailure(hung),
              QStringLiteral("No TLS connection to 127.0.0.1:%1 within 10000 ms.")
                  .arg(stalled.baseUrl().port()));
    // The queued request needs no new call: the failure of the first dial is enough to start its
    // own.
    StreamedResponse answered = finished(queued);
    EXPECT_EQ(answered.statusCode, 200);
    EXPECT_TRUE(stalled.waitForEvents(QStringLiteral("socket-closed"), 1));

    // The failed entry is gone: the next request dials afresh.
    auto retried = get(client, stalled.url(QStringLiteral("/echo")));
    // The lab counts connections since its start, so 2 stands for the failed dial and one new one.
    EXPECT_TRUE(stalled.waitForEvents(QStringLiteral("tcp"), 2));
    // The new dial has a full time limit of its own, so the clock has to move by another ten
    // seconds to end it.
    clock.advance(10'000);
    EXPECT_FALSE(requestFailure(retried).isEmpty());
}

// A 1xx answer is not the response: the client goes on to the final status. If the stream ends
// with nothing but such an answer, the request fails instead of returning it.
TEST(Http2Client, InformationalAnswersAreSkippedAndRepeatedHeadersJoined) {
    VirtualClock clock;
    TransportLab lab;
    Http2Client client(clock, lab.clientTrust());

    auto hinted = get(client, lab.url(QStringLiteral("/early-hints")));
    StreamedResponse response = finished(hinted);
    EXPECT_EQ(response.statusCode, 200);
    auto body = readAll(response);
    EXPECT_EQ(finished(body), QByteArray("done"));

    auto cookies = get(client, lab.url(QStringLiteral("/cookies")));
    // Two fields of the same name become one value, joined with a comma and a space in the order
    // they came.
    EXPECT_EQ(finished(cookies).header(QStringLiteral("set-cookie")), QStringLiteral("a=1, b=2"));

    auto onlyContinue = get(client, lab.url(QStringLiteral("/continue-end")));
    EXPECT_EQ(requestFailure(onlyContinue),
              QStringLiteral("Stream closed before a response status was received"));
}

// The peer retires the connection after the first answer, and the caller of the next request must
// not notice: the client opens a second session and the request succeeds there.
TEST(Http2Client, ARequestLeasedOnAConnectionThePeerClosedIsSentOnceMoreOnANewOne) {
    VirtualClock clock;
    TransportLab lab;
    Http2Client client(clock, lab.clientTrust());
    auto parting = get(client, lab.url(QStringLiteral("/goaway")));
    StreamedResponse response = finished(parting);
    auto body = readAll(response);
    EXPECT_EQ(finished(body), QByteArray("bye"));
    // The GOAWAY that follows the answer is on the wire before the lab reports it.
    ASSERT_TRUE(lab.waitForEvents(QStringLiteral("goaway"), 1));
    // Lets the client read the GOAWAY from its socket before the next request asks for a
    // connection.
    QCoreApplication::processEvents();

    // The pool still lists the idle connection; the lease on it finds it closed.
    auto next = get(client, lab.url(QStringLiteral("/echo")));
    StreamedResponse answered = finished(next);
    EXPECT_EQ(answered.statusCode, 200);
    EXPECT_EQ(lab.events(QStringLiteral("session")).size(), 2u);
    // The second session served /echo, and as sessionOf reports the first match, the retired
    // session 1 never saw that request.
    EXPECT_EQ(sessionOf(lab, QStringLiteral("/echo")), 2);
}

TEST(Http2Client, ABodyLargerThanTheWindowArrivesWhole) {
    VirtualClock clock;
    TransportLab lab;
    Http2Client client(clock, lab.clientTrust());
    // Over two windows' worth: it only gets through if reading hands the window back.
    auto request = get(client, lab.url(QStringLiteral("/blocks?count=160&size=16384")));
    StreamedResponse response = finished(request);
    // The length is announced before the body is read: 160 blocks of 16,384 bytes make 2,621,440.
    EXPECT_EQ(response.contentLength, 160 * 16384);
    auto body = readAll(response);
    const QByteArray bytes = finished(body);
    EXPECT_EQ(bytes.size(), 160 * 16384);
    // Size alone would not notice foreign bytes, so each byte has to be the letter the lab sends.
    EXPECT_EQ(bytes.count('a'), bytes.size());
}

// With one stream per connection, a slot that is lost or returned twice changes how many sessions
// the next two requests need, which makes the pool's count visible from outside.
TEST(Http2Client, CancellingABodyResetsTheStreamAndFreesItsSlotOnce) {
    VirtualClock clock;
    TransportLab lab(QStringLiteral("normal"), 1);
    Http2Client client(clock, lab.clientTrust());

    auto held = get(client, lab.url(QStringLiteral("/held/c")));
    StreamedResponse response = finished(held);
    // Cancelled with the body still held open by the lab, so the stream has to be reset; it cannot
    // have ended by itself.
    response.body->cancel();
    ASSERT_TRUE(lab.waitForEvents(QStringLiteral("reset"), 1));
    EXPECT_EQ(lab.events(QStringLiteral("reset"))[0].value(QStringLiteral("code")).toInt(), 8);
    lab.release(QStringLiteral("c"));
    // A second cancel must do nothing, above all not return the slot again, and reading afterwards
    // gives the end of the body rather than an error.
    response.body->cancel();
    auto after = response.body->next();
    EXPECT_EQ(finished(after), std::nullopt);

    // Freed once: the first connection takes one of the next two, a second
    // connection the other. Never freed would dial two more; freed twice
    // would pack both onto the first.
    auto d = get(client, lab.url(QStringLiteral("/held/d")));
    auto e = get(client, lab.url(QStringLiteral("/held/e")));
    StreamedResponse responseD = finished(d);
    StreamedResponse responseE = finished(e);
    EXPECT_EQ(responseD.statusCode, 200);
    EXPECT_EQ(responseE.statusCode, 200);
    // Session 1 takes one of the two requests and a new session takes the other, so the total is
    // 2.
    EXPECT_EQ(lab.events(QStringLiteral("session")).size(), 2u);
    EXPECT_NE(sessionOf(lab, QStringLiteral("/held/d")), sessionOf(lab, QStringLiteral("/held/e")));
    lab.release(QStringLiteral("d"));
    lab.release(QStringLiteral("e"));
}

// After close() new requests are refused at once, while the response already streaming may be read
// to its end. Only then does whenClosed() complete and the connection go.
TEST(Http2Client, CloseLetsAStreamingResponseFinishThenClosesItsConnection) {
    VirtualClock clock;
    TransportLab lab;
    Http2Client client(clock, lab.clientTrust());
    auto held = get(client, lab.url(QStringLiteral("/held/s")));
    StreamedResponse response = finished(held);

    client.close();
    auto refused = get(client, lab.url(QStringLiteral("/echo")));
    // Checked without waiting: the refusal is already there when the call returns.
    ASSERT_TRUE(refused.isReady());
    EXPECT_EQ(requestFailure(refused),
              QStringLiteral("HTTP request failed. Client is already closed."));
    auto closed = client.whenClosed();
    QCoreApplication::processEvents();
    // The open body still holds the connection, so neither the task nor the lab may report a close
    // yet.
    EXPECT_FALSE(closed.isReady());
    EXPECT_TRUE(lab.events(QStringLiteral("session-closed")).empty());

    lab.release(QStringLiteral("s"));
    auto body = readAll(response);
    EXPECT_EQ(finished(body), QByteArray("start of send of s"));
    EXPECT_TRUE(waitUntilReady(closed));
    EXPECT_TRUE(lab.waitForEvents(QStringLiteral("session-closed"), 1));
}

// The dial callback only counts and would give a null connection. It must not run at all, because
// a terminated pool has to refuse a lease before it thinks of dialling.
TEST(ClientPool, RefusesLeasesOnceTerminated) {
    int dials = 0;
    ClientPool pool([&dials]() -> QCoro::Task<std::unique_ptr<Http2Connection>> {
        ++dials;
        co_return std::unique_ptr<Http2Connection>{};
    });
    auto termination = pool.terminate();
    ASSERT_TRUE(waitUntilReady(termination));
    auto lease = pool.acquire();
    ASSERT_TRUE(lease.isReady());
    // The inner catch checks the message and throws the error on, so that the outer macro can
    // still check its type. Without the rethrow the macro would see no exception and fail.
    EXPECT_THROW(
        {
            try {
                resultOf(lease);
            } catch (const HttpStateError& error) {
                EXPECT_EQ(error.message(),
                          QStringLiteral("This pool has already been terminated."));
                throw;
            }
        },
        HttpStateError);
    EXPECT_EQ(dials, 0);
}

}  // namespace
}  // namespace varnek::testing
