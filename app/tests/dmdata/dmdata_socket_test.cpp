/*
 * Follows a DmdataSocket through connecting, receiving, losing its channel and being disposed of,
 * over real local connections to a test server. A start fetches a ticket through FlakyApi, which
 * can fail or alter it, and then opens the channel at the ticket's address. Telegrams and status
 * texts come back through callbacks into two lists that the tests wait on. Reconnect delays and
 * idle limits run on the virtual clock, so a test first waits for a timer to be set and then
 * advances the clock. SilentRelay stands between both ends where a connection has to go quiet
 * without closing.
 */
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "dmdata_fixture.h"
#include "services/dmdata/dmdata_socket.h"
#include "support/eventually.h"
#include "support/qt_printers.h"
#include "support/samples/jma_xml_samples.h"

namespace varnek::testing {
namespace {

const QString kConnecting = QString::fromUtf8(DmdataSocket::kConnectingText);

// The stand-in's REST calls, with socket starts that fail while asked to.
class FlakyApi final : public DmdataApi {
public:
    explicit FlakyApi(DmdataApi& inner) : m_inner(inner) {}

    QCoro::Task<QList<DmdataContract>> fetchContracts() override {
        return m_inner.fetchContracts();
    }
    // A coroutine, so the exception reaches whoever awaits the task and not the caller that
    // creates it.
    QCoro::Task<DmdataSocketTicket> startSocket(DmdataCapabilities capabilities) override {
        // Counted before the failure is decided, so refused starts are included.
        ++starts;
        if (failStarts) {
            throw DmdataException(QStringLiteral("没有可用于订阅的配信区分"));
        }
        // The ticket is a real one from the server even when its address is changed afterwards, so
        // a server-side socket exists that has to be given back.
        DmdataSocketTicket ticket = co_await m_inner.startSocket(capabilities);
        if (rewriteUrl) {
            ticket.url = rewriteUrl(ticket.url);
        }
        co_return ticket;
    }
    QCoro::Task<void> closeSocket(qint64 socketId) override {
        // Noted at the call itself, whatever becomes of the request.
        closed.append(socketId);
        return m_inner.closeSocket(socketId);
    }

    bool failStarts = false;
    // Changes the socket address the service answers with.
    std::function<QString(const QString&)> rewriteUrl;
    int starts = 0;
    QList<qint64> closed;

private:
    // Held by reference: the wrapped API has to outlive this object.
    DmdataApi& m_inner;
};

// Passes bytes between the client and the stand-in's realtime port until silenced: then the
// connections it holds stay open and carry nothing, as over a network that went away without
// a word. Connections made after that pass again.
class SilentRelay {
public:
    explicit SilentRelay(quint16 target) : m_target(target) {
        // No port is given, so the system picks a free one, which port() reports.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { accept(); });
    }
    quint16 port() const { return m_server.serverPort(); }
    // disconnect() without arguments cuts the signal connections and not the network ones. Bytes
    // still arrive at the relay but are no longer passed on, and neither end sees a close. New
    // connections are wired up afresh in accept().
    void silence() {
        for (const auto& [client, upstream] : m_pairs) {
            client->disconnect();
            upstream->disconnect();
        }
    }

private:
    void accept() {
        // One signal can stand for several waiting connections, so the loop takes them until there
        // are none.
        while (QTcpSocket* client = m_server.nextPendingConnection()) {
            // A child of the client socket, so it goes away together with it.
            auto* upstream = new QTcpSocket(client);
            // Connecting is still under way when the first bytes may arrive; the socket buffers
            // what is written until then.
            upstream->connectToHost(QHostAddress::LocalHost, m_target);
            QObject::connect(client, &QIODevice::readyRead, upstream,
                             [client, upstream] { upstream->write(client->readAll()); });
            QObject::connect(upstream, &QIODevice::readyRead, client,
                             [client, upstream] { client->write(upstream->readAll()); });
            m_pairs.emplace_back(client, upstream);
        }
    }

    QTcpServer m_server;
    quint16 m_target;
    // QPointer turns null when a socket is deleted, so the list does not keep stale addresses.
    std::vector<std::pair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> m_pairs;
};

class DmdataSocketTest : public DmdataFixture {
protected:
    // The server knows the key and it is bound before a test body runs, so REST calls are accepted
    // from the start.
    DmdataSocketTest() {
        standin.addApiKey(QStringLiteral("key-1"));
        await(auth.bindApiKey(QStringLiteral("key-1")));
    }

    // The socket is built but not started. It makes its REST calls through flaky, and the server's
    // certificate is made acceptable through clientTrust().
    std::unique_ptr<DmdataSocket> makeSocket() {
        return std::make_unique<DmdataSocket>(
            clock, flaky, DmdataCapabilities{.eew = true},
            [this](const DmdataTelegram& telegram) { telegrams.append(telegram); },
            [this](const QString& status) { statuses.append(status); }, standin.clientTrust());
    }
    // The list of statuses is not cleared, so an id that connected before would match at once. The
    // server numbers its sockets from 100 upwards, which keeps a reconnection apart from the first
    // connection.
    bool connectedAs(qint64 socketId) {
        return QTest::qWaitFor(
            [&] { return statuses.contains(QStringLiteral("已连接（%1）").arg(socketId)); },
            testing::kEventuallyMs);
    }

    FlakyApi flaky{api};
    QList<DmdataTelegram> telegrams;
    QStringList statuses;
};

TEST_F(DmdataSocketTest, ConnectsAnswersPingsAndDeliversTelegrams) {
    const std::unique_ptr<DmdataSocket> socket = makeSocket();
    socket->start();
    ASSERT_TRUE(connectedAs(100));
    EXPECT_EQ(statuses, (QStringList{kConnecting, QStringLiteral("已连接"),
                                     QStringLiteral("已连接（100）")}));
    // Keeps the two states apart for a check that looks at how the text begins.
    EXPECT_FALSE(kConnecting.startsWith(QStringLiteral("已连接")));

    standin.sendToAll({{"type", "ping"}, {"pingId", 5}});
    ASSERT_TRUE(testing::eventually([&] { return !standin.received.isEmpty(); }));
    // The id was sent as the number 5 and comes back as a string.
    EXPECT_EQ(standin.received, QStringList{QStringLiteral(R"({"pingId":"5","type":"pong"})")});

    const QByteArray xml = jmaXmlSample(QStringLiteral("77_01_01_240613_VXSE45"));
    // Both unusable messages go ahead of the good one. As messages are handled in order, the
    // arrival of t1 means that they have been dealt with, and the count of 1 shows that they were
    // dropped.
    standin.channels().first()->sendTextMessage(QStringLiteral("not json"));
    standin.sendToAll(DmdataEnvelope::data(QStringLiteral("junk"), QStringLiteral("VXSE45"),
                                           "no markup", DmdataEnvelope::Packing::PlainText));
    standin.sendToAll(DmdataEnvelope::data(QStringLiteral("t1"), QStringLiteral("VXSE45"), xml));
    ASSERT_TRUE(testing::eventually([&] { return !telegrams.isEmpty(); }));
    EXPECT_EQ(telegrams.size(), 1);
    EXPECT_EQ(telegrams.first().id, QStringLiteral("t1"));
    EXPECT_EQ(telegrams.first().body, QString::fromUtf8(xml));
    EXPECT_EQ(standin.findings, QStringList());
}

// Telegrams are inflated on a worker, also a short message that inflates to megabytes; what
// follows a long one waits for it, so they are handed over as they arrived.
TEST_F(DmdataSocketTest, TelegramsAreHandedOverInArrivalOrder) {
    const std::unique_ptr<DmdataSocket> socket = makeSocket();
    socket->start();
    ASSERT_TRUE(connectedAs(100));
    const QByteArray xml = jmaXmlSample(QStringLiteral("77_01_01_240613_VXSE45"));
    // 16 << 20 is 16,777,216 bytes of a single letter, which packs down to a short message. The
    // comment markup keeps the XML well-formed.
    const QByteArray inflating = xml + "<!--" + QByteArray(16 << 20, 'x') + "-->";
    standin.sendToAll(
        DmdataEnvelope::data(QStringLiteral("long"), QStringLiteral("VXSE45"), inflating));
    // Plain text needs no inflating and would overtake the long telegram if it did not have to
    // wait.
    standin.sendToAll(DmdataEnvelope::data(QStringLiteral("short"), QStringLiteral("VXSE45"), xml,
                                           DmdataEnvelope::Packing::PlainText));
    standin.sendToAll(DmdataEnvelope::data(QStringLiteral("zip"), QStringLiteral("VXSE45"), xml,
                                           DmdataEnvelope::Packing::Base64Zip));
    ASSERT_TRUE(testing::eventually([&] { return telegrams.size() == 3; }));
    EXPECT_EQ(telegrams[0].id, QStringLiteral("long"));
    EXPECT_EQ(telegrams[0].body.toUtf8().size(), inflating.size());
    EXPECT_EQ(telegrams[1].id, QStringLiteral("short"));
    EXPECT_EQ(telegrams[2].id, QStringLiteral("zip"));
}

TEST_F(DmdataSocketTest, ServerErrorsReconnectOnlyWhenTheyCloseTheChannel) {
    const std::unique_ptr<DmdataSocket> socket = makeSocket();
    socket->start();
    ASSERT_TRUE(connectedAs(100));
    standin.sendToAll({{"type", "error"}, {"close", false}});
    // Connecting gave three statuses, so the fourth is the error. It carried no text and shows the
    // default one.
    ASSERT_TRUE(testing::eventually([&] { return statuses.size() == 4; }));
    EXPECT_EQ(statuses.back(), QStringLiteral("服务端错误：WebSocket error"));
    EXPECT_EQ(clock.msToNextTimer(), DmdataSocket::kServerPingIntervalMs) << "no reconnect";
    EXPECT_EQ(standin.channels().size(), 1);

    standin.sendToAll({{"type", "error"}, {"error", "ticket expired"}, {"close", true}});
    ASSERT_TRUE(testing::eventually([&] { return statuses.size() == 5; }));
    EXPECT_EQ(statuses.back(), QStringLiteral("服务端错误：ticket expired"));
    // The first reconnect delay. Before the closing error, the next timer was the wait for the
    // server's ping.
    EXPECT_EQ(clock.msToNextTimer(), 2'000);
    // The next attempt first gives the previous server-side socket back.
    clock.advance(2'000);
    ASSERT_TRUE(connectedAs(101));
    EXPECT_EQ(flaky.closed, QList<qint64>{100});
    // Socket 100 is gone on the server as well, so reconnecting does not pile up sockets there.
    EXPECT_EQ(standin.openSockets, std::set<qint64>{101});
}

TEST_F(DmdataSocketTest, ReconnectDelaysDoubleToAMinuteAndResetOnConnection) {
    flaky.failStarts = true;
    const std::unique_ptr<DmdataSocket> socket = makeSocket();
    socket->start();
    QList<qint64> delays;
    for (int attempt = 0; attempt < 7; ++attempt) {
        // The timer is set once the failed attempt has been handled, so the clock must not be
        // advanced before it exists.
        ASSERT_TRUE(testing::eventually([&] { return clock.msToNextTimer().has_value(); }));
        delays.append(*clock.msToNextTimer());
        clock.advance(*clock.msToNextTimer());
    }
    // The sixth delay would double from 32,000 to 64,000 and is cut to 60,000, where it stays.
    EXPECT_EQ(delays, (QList<qint64>{2'000, 4'000, 8'000, 16'000, 32'000, 60'000, 60'000}));
    // One attempt from start() and seven from the timers make eight.
    EXPECT_EQ(statuses.count(QStringLiteral("连接失败，正在重连…")), 8);
    EXPECT_EQ(flaky.starts, 8);

    flaky.failStarts = false;
    // The eighth failure has set one more timer; the attempt it starts is the first that can
    // succeed.
    ASSERT_TRUE(testing::eventually([&] { return clock.msToNextTimer().has_value(); }));
    clock.advance(*clock.msToNextTimer());
    ASSERT_TRUE(connectedAs(100));
    standin.closeChannels();
    ASSERT_TRUE(testing::eventually(
        [&] { return statuses.back() == QStringLiteral("连接已断开，正在重连…"); }));
    // A successful connection has put the delay back to its start; without that it would be 60,000
    // here.
    EXPECT_EQ(clock.msToNextTimer(), 2'000);
}

TEST_F(DmdataSocketTest, NothingHappensAfterDispose) {
    std::unique_ptr<DmdataSocket> socket = makeSocket();
    socket->start();
    ASSERT_TRUE(connectedAs(100));
    socket->dispose();
    // Taken right after dispose(), so a status reported later would show up as a larger count.
    const qsizetype reported = statuses.size();
    // The server-side socket is given back and nothing is left to fire.
    ASSERT_TRUE(
        testing::eventually([&] { return standin.openSockets.empty() && !clock.msToNextTimer(); }));
    EXPECT_EQ(flaky.closed, QList<qint64>{100});
    EXPECT_TRUE(standin.channels().isEmpty());
    EXPECT_EQ(statuses.size(), reported);

    // An attempt still under way when disposed gives its ticket back and stays quiet.
    socket = makeSocket();
    standin.holdApiRequests = true;
    socket->start();
    // The third request is the new socket's start. The first two are the start of the earlier
    // socket and the closing that gave it back.
    ASSERT_TRUE(testing::eventually([&] { return standin.apiRequests().size() == 3; }));
    socket->dispose();
    standin.holdApiRequests = false;
    // Takes the held request to its time limit, so that the attempt is over one way or the other.
    clock.advance(DmdataRestClient::kRequestLimitMs);
    // One start for each of the two sockets: the attempt that ended after dispose() was not
    // repeated, and no timer is left for another.
    EXPECT_EQ(flaky.starts, 2);
    EXPECT_EQ(clock.msToNextTimer(), std::nullopt);
}

TEST_F(DmdataSocketTest, AServerThatGoesSilentIsProbedThenLeftWithinTheIdleLimit) {
    // Declared before the socket and therefore destroyed after it, since the connection runs
    // through the relay.
    std::unique_ptr<SilentRelay> relay;
    flaky.rewriteUrl = [&relay](const QString& ticketUrl) {
        QUrl url(ticketUrl);
        // The server's port is known only from the first ticket. Later tickets go through the same
        // relay.
        if (!relay) {
            relay = std::make_unique<SilentRelay>(quint16(url.port()));
        }
        // Only the port changes. The relay passes the encrypted bytes as they are, so scheme and
        // host can stay.
        url.setPort(relay->port());
        return url.toString();
    };
    const std::unique_ptr<DmdataSocket> socket = makeSocket();
    socket->start();
    ASSERT_TRUE(connectedAs(100));

    // The channel keeps the system's keep-alive probes.
    auto* transport = socket->findChild<QWebSocket*>()->findChild<QAbstractSocket*>();
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->socketOption(QAbstractSocket::KeepAliveOption).toInt(), 1);
    int idleSeconds = 0;
    socklen_t length = sizeof idleSeconds;
    // Qt has no option for the idle time, so it is read from the system's own socket, in seconds.
    ASSERT_EQ(getsockopt(int(transport->socketDescriptor()), IPPROTO_TCP, TCP_KEEPIDLE,
                         &idleSeconds, &length),
              0);
    EXPECT_EQ(idleSeconds, 60);

    // A server that pings within its interval keeps the connection, minute after minute.
    for (int ping = 1; ping <= 3; ++ping) {
        // One millisecond short of the interval, so that the timer would run out in the next round
        // if a ping did not restart it.
        clock.advance(DmdataSocket::kServerPingIntervalMs - 1);
        standin.sendToAll({{"type", "ping"}, {"pingId", ping}});
        // The answer shows that the ping has reached the client; moving the clock before that
        // would count against a connection that is alive.
        ASSERT_TRUE(testing::eventually([&] { return standin.received.size() == ping; }));
    }
    const qsizetype reported = statuses.size();

    // Then nothing at all arrives, not even the answer to the client's own ping.
    relay->silence();
    // The clock has stood still since the third ping, so the limit is counted from there: one
    // millisecond short of it nothing is reported, and the next one ends the connection.
    clock.advance(DmdataSocket::kIdleLimitMs - 1);
    EXPECT_EQ(statuses.size(), reported) << "given up before the idle limit";
    clock.advance(1);
    ASSERT_TRUE(testing::eventually(
        [&] { return statuses.back() == QStringLiteral("连接中断，正在重连…"); }));
    EXPECT_EQ(clock.msToNextTimer(), 2'000);
    clock.advance(2'000);
    // The new connection passes through the silenced relay, since only those open at that moment
    // were cut.
    ASSERT_TRUE(connectedAs(101));
    EXPECT_EQ(flaky.closed, QList<qint64>{100});
}

TEST_F(DmdataSocketTest, OnlyAnEncryptedSocketAddressIsOpened) {
    flaky.rewriteUrl = [](const QString& ticketUrl) {
        QUrl url(ticketUrl);
        // Everything but the scheme stays valid, so the missing encryption is the one reason to
        // refuse the address.
        url.setScheme(QStringLiteral("ws"));
        return url.toString();
    };
    const std::unique_ptr<DmdataSocket> socket = makeSocket();
    socket->start();
    ASSERT_TRUE(testing::eventually(
        [&] { return statuses.contains(QStringLiteral("连接失败，正在重连…")); }));
    // The address was turned down before a connection was made, so the server has not seen a
    // channel.
    EXPECT_TRUE(standin.channels().isEmpty());
    // The refused ticket's server-side socket is given back before the next one is asked for.
    flaky.rewriteUrl = nullptr;
    clock.advance(2'000);
    // Ticket 100 was used up by the refused attempt, so this one gets 101.
    ASSERT_TRUE(connectedAs(101));
    EXPECT_EQ(flaky.closed, QList<qint64>{100});
}

}  // namespace
}  // namespace varnek::testing
