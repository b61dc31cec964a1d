/*
 * Runs a relay against a scripted feed and talks to it as raw HTTP clients over loopback. The
 * fixture hands the feed to the relay and keeps a plain pointer to it, through which a test pushes
 * blocks and counts subscriptions and closings. Sockets need real event-loop turns, so outcomes
 * are awaited with eventually, while time limits run on the virtual clock and pass only when a
 * test advances it. A test waits for a subscription or a pending timer before it pushes or
 * advances, since the relay must reach that state first.
 */
#include <gtest/gtest.h>

#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTcpSocket>

#include <memory>
#include <optional>

#include "live_media_feed.h"
#include "services/nhk_relay/nhk_relay.h"
#include "support/eventually.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using testing::MediaFeed;

// One connection to the relay: sends its request and gathers the answer until the relay closes.
class Client {
public:
    // Nothing is sent here: the request is written once the event loop reports the connection, so
    // the lambda keeps its own copy. With reading false the answer is left in the socket, and
    // status, head and body stay empty.
    Client(const QUrl& relay, const QByteArray& request, bool reading = true) {
        m_socket.setProxy(QNetworkProxy::NoProxy);
        if (!reading) {
            // Qt stops taking bytes from the system once this much waits unread.
            m_socket.setReadBufferSize(1);
        }
        QObject::connect(&m_socket, &QTcpSocket::connected,
                         [this, request] { m_socket.write(request); });
        QObject::connect(&m_socket, &QIODevice::readyRead, [this, reading] {
            if (reading) {
                m_received += m_socket.readAll();
            }
        });
        m_socket.connectToHost(QHostAddress(relay.host()), quint16(relay.port()));
    }
    static QByteArray get(const QUrl& relay, const QByteArray& target, const char* method = "GET") {
        return QByteArray(method) + ' ' + target +
               " HTTP/1.1\r\nhost: " + relay.authority().toLatin1() + "\r\n\r\n";
    }

    bool closed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    // The second word of the status line: "http/1.1 404 not found" gives 404. It is 0 as long as
    // no complete head has arrived.
    int status() const { return head().split(' ').value(1).toInt(); }
    // Lowercased, so header checks do not depend on the server's spelling. The last header line
    // comes without its line end, because the cut is made at the blank line.
    QByteArray head() const {
        const qsizetype end = m_received.indexOf("\r\n\r\n");
        return end < 0 ? QByteArray() : m_received.left(end).toLower();
    }
    QByteArray body() const {
        const qsizetype end = m_received.indexOf("\r\n\r\n");
        return end < 0 ? QByteArray() : m_received.mid(end + 4);
    }
    // The type must be a whole header line with another after it. The cache rule is matched
    // without a line end, so it may also be the last header.
    bool hasStreamHeaders() const {
        return head().contains("\r\ncontent-type: video/mp2t\r\n") &&
               head().contains("\r\ncache-control: no-store, no-transform");
    }
    void leave() { m_socket.abort(); }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};

// The raw feed pointer is taken before ownership moves into the relay, and it is valid only while
// the relay lives. The clock is declared before the relay and so outlives it.
class NhkRelayTest : public ::testing::Test {
protected:
    NhkRelayTest() {
        auto owned = std::make_unique<MediaFeed>();
        feed = owned.get();
        relay = NhkRelay::open(clock, std::move(owned));
    }

    QUrl uri() const { return relay->uri(); }
    QByteArray path() const { return uri().path(QUrl::FullyEncoded).toLatin1(); }
    std::unique_ptr<Client> request(const QByteArray& target, const char* method = "GET",
                                    bool reading = true) {
        return std::make_unique<Client>(uri(), Client::get(uri(), target, method), reading);
    }
    // A GET whose stream has begun: the relay waits on the feed for it.
    std::unique_ptr<Client> streaming() {
        // Counted from the present value, so a test can open one stream after another and still
        // wait for its own subscription.
        const int before = feed->subscriptions;
        auto client = request(path());
        EXPECT_TRUE(testing::eventually([&] { return feed->subscriptions == before + 1; }));
        return client;
    }

    testing::VirtualClock clock;
    MediaFeed* feed = nullptr;  // the relay's
    std::unique_ptr<NhkRelay> relay;
};

TEST_F(NhkRelayTest, ServesAnUnguessablePathOnLoopbackOnly) {
    EXPECT_EQ(uri().scheme(), "http");
    EXPECT_EQ(uri().host(), "127.0.0.1");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^/[A-Za-z0-9_-]{32}\\.ts$"))
                    .match(QString::fromLatin1(path()))
                    .hasMatch())
        << path().toStdString();
    // Opened while the first still runs, so both paths exist at once and must differ.
    const std::unique_ptr<NhkRelay> other = NhkRelay::open(clock, std::make_unique<MediaFeed>());
    EXPECT_NE(other->uri().path(), uri().path());

    // Counts the addresses really tried, so a machine with loopback alone reports a skip and not
    // an empty pass.
    int tried = 0;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol) {
            continue;
        }
        ++tried;
        QTcpSocket socket;
        socket.setProxy(QNetworkProxy::NoProxy);
        socket.connectToHost(address, quint16(uri().port()));
        EXPECT_FALSE(socket.waitForConnected(5'000)) << address.toString().toStdString();
    }
    if (tried == 0) {
        GTEST_SKIP() << "no address of this machine besides loopback";
    }
}

TEST_F(NhkRelayTest, AnswersNothingButTheExactPathWithGetOrHead) {
    // Upper-casing changes at least the ".ts" ending, so the first case differs from the real path
    // whatever the random part holds.
    const struct {
        const char* what;
        QByteArray target;
        const char* method;
    } cases[] = {
        {"another letter case", path().toUpper(), "GET"},
        {"an empty query", path() + '?', "GET"},
        {"a query", path() + "?a=1", "GET"},
        {"another path", "/live.ts", "GET"},
        {"a POST", path(), "POST"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        const auto client = request(each.target, each.method);
        ASSERT_TRUE(testing::eventually([&] { return client->closed(); }));
        EXPECT_EQ(client->status(), 404);
        EXPECT_FALSE(client->hasStreamHeaders());
        EXPECT_TRUE(client->body().isEmpty());
    }
    // HEAD gets the head a stream would have, but it must not subscribe to the feed: the count
    // stays 0 after all six requests.
    const auto head = request(path(), "HEAD");
    ASSERT_TRUE(testing::eventually([&] { return head->closed(); }));
    EXPECT_EQ(head->status(), 200);
    EXPECT_TRUE(head->hasStreamHeaders());
    EXPECT_FALSE(head->head().contains("content-length"));
    EXPECT_TRUE(head->body().isEmpty());
    EXPECT_EQ(feed->subscriptions, 0);
}

TEST_F(NhkRelayTest, StreamsEveryBlockInOrderToOneClientAtATime) {
    const auto first = streaming();
    feed->push("ab");
    // An empty block must neither end the stream nor disturb the order of its neighbours.
    feed->push("");
    feed->push("cd");
    ASSERT_TRUE(testing::eventually([&] { return first->body() == "abcd"; }));
    EXPECT_EQ(first->status(), 200);
    EXPECT_TRUE(first->hasStreamHeaders());
    EXPECT_FALSE(first->head().contains("content-length"));

    // While the first client streams, HEAD is still answered with 200 and a second GET is turned
    // away with 503. Neither may add a subscription or disturb the first stream.
    const auto head = request(path(), "HEAD");
    const auto second = request(path());
    ASSERT_TRUE(testing::eventually([&] { return head->closed() && second->closed(); }));
    EXPECT_EQ(head->status(), 200);
    EXPECT_EQ(second->status(), 503);
    EXPECT_TRUE(second->hasStreamHeaders());
    EXPECT_TRUE(second->body().isEmpty());
    feed->push("ef");
    ASSERT_TRUE(testing::eventually([&] { return first->body() == "abcdef"; }));
    EXPECT_EQ(feed->subscriptions, 1);

    // The relay learns that the client went with the next block it cannot hand over.
    first->leave();
    // One push may not be enough, since the system can accept a write after the peer has gone. A
    // block is pushed only when the relay waits for one, until the feed is closed.
    ASSERT_TRUE(testing::eventually([&] {
        if (feed->waiting()) {
            feed->push("gh");
        }
        return feed->closed == 1;
    }));
    EXPECT_FALSE(relay->feedEnded()) << "the client went, not the feed";
    const auto third = streaming();
    feed->push("ij");
    ASSERT_TRUE(testing::eventually([&] { return third->body() == "ij"; }));
    EXPECT_EQ(feed->subscriptions, 2);
}

TEST_F(NhkRelayTest, AStreamThatGivesNothingAnswers502AndTheRelayStaysReady) {
    for (const MediaFeed::Item::Kind kind :
         {MediaFeed::Item::Kind::End, MediaFeed::Item::Kind::Failure}) {
        SCOPED_TRACE(int(kind));
        const auto client = streaming();
        // The stream ends before its first block. A 502 is still possible then because the relay
        // has not yet sent a status line.
        feed->push(MediaFeed::Item{kind, {}});
        ASSERT_TRUE(testing::eventually([&] { return client->closed(); }));
        EXPECT_EQ(client->status(), 502);
        EXPECT_TRUE(client->hasStreamHeaders());
        EXPECT_TRUE(client->body().isEmpty());
        EXPECT_TRUE(relay->feedEnded());
    }
    const auto client = streaming();
    feed->push("ok");
    ASSERT_TRUE(testing::eventually([&] { return client->body() == "ok"; }));
}

TEST_F(NhkRelayTest, AFeedEndingMidStreamIsKnownBeforeTheClientSeesTheEnd) {
    const auto client = streaming();
    feed->push("ab");
    ASSERT_TRUE(testing::eventually([&] { return client->body() == "ab"; }));
    EXPECT_FALSE(relay->feedEnded());
    feed->push(MediaFeed::Item{MediaFeed::Item::Kind::End, {}});
    ASSERT_TRUE(testing::eventually([&] {
        // Checked on every turn: the end is never seen by the client first.
        EXPECT_TRUE(!client->closed() || relay->feedEnded());
        return client->closed();
    }));
    EXPECT_TRUE(relay->feedEnded());
}

TEST_F(NhkRelayTest, AReaderThatStopsReadingIsCutAfterFourSeconds) {
    // Built directly, since streaming() makes a client that reads.
    const auto stalled = request(path(), "GET", false);
    ASSERT_TRUE(testing::eventually([&] { return feed->subscriptions == 1; }));
    // Far more than the system's socket buffers hold: the block cannot leave.
    feed->push(QByteArray(64 * 1024 * 1024, 'x'));
    // The limit starts only when the relay waits for the block to leave. Advancing before that
    // timer exists would not count towards it.
    ASSERT_TRUE(testing::eventually([&] { return clock.msToNextTimer().has_value(); }));
    // One millisecond short of the limit changes nothing; the next one cuts the reader off and
    // frees the relay for another client.
    clock.advance(NhkRelay::kFlushLimitMs - 1);
    EXPECT_EQ(feed->closed, 0);
    clock.advance(1);
    ASSERT_TRUE(testing::eventually([&] { return feed->closed == 1; }));
    const auto next = streaming();
    feed->push("ok");
    ASSERT_TRUE(testing::eventually([&] { return next->body() == "ok"; }));
}

TEST_F(NhkRelayTest, DisposingEndsTheStreamAndClosesTheServerOnce) {
    const auto client = streaming();
    feed->push("ab");
    ASSERT_TRUE(testing::eventually([&] { return client->body() == "ab"; }));
    // Kept before disposing, to try the same port afterwards.
    const auto port = quint16(uri().port());
    relay->dispose();
    // The second call must do nothing: the feed counts one disposal.
    relay->dispose();
    EXPECT_EQ(feed->disposals, 1);
    ASSERT_TRUE(testing::eventually([&] { return client->closed() && feed->closed == 1; }));
    EXPECT_FALSE(relay->feedEnded()) << "disposing is no end of the feed";
    QTcpSocket late;
    late.setProxy(QNetworkProxy::NoProxy);
    late.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(late.waitForConnected(5'000));
    // Destroying a disposed relay must work too. The feed goes with it, so its pointer may not be
    // used after this.
    relay.reset();
}

TEST_F(NhkRelayTest, AHeadThatNeverEndsIsClosed) {
    // The request stops after the host line, without the blank line that ends a head. The server
    // can only wait, until its time limit closes the connection without an answer, which leaves
    // the status at 0.
    const auto client =
        std::make_unique<Client>(uri(), "GET " + path() + " HTTP/1.1\r\nhost: 127.0.0.1\r\n");
    ASSERT_TRUE(testing::eventually([&] { return clock.msToNextTimer().has_value(); }));
    clock.advance(BoundedHttpServer::kHeadLimitMs);
    ASSERT_TRUE(testing::eventually([&] { return client->closed(); }));
    EXPECT_EQ(client->status(), 0);
    EXPECT_EQ(feed->subscriptions, 0);
}

}  // namespace
}  // namespace varnek
