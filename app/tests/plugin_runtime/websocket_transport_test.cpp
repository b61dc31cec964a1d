/*
 * Checks the WebSocket transport against a real local server: delivery of messages, reconnecting,
 * refusal of an unknown certificate and the limits on size and rate. Each test starts a
 * PluginSocketServer, lets install() write a manifest with its address and enable the plugin, then
 * waits with eventually() for the effect on state or snapshot. Traffic runs in real time, while
 * the reconnect delay and the flood seconds follow m_clock, so the tests wait for the traffic
 * first and advance the clock after.
 */
#include <gtest/gtest.h>

#include <QList>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QString>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

#include "plugin_runtime/loop_heartbeat.h"
#include "plugin_runtime/runtime_fixture.h"
#include "plugins/state/plugin_store_file.h"
#include "support/eventually.h"
#include "support/qt_printers.h"
#include "support/servers/tls_identity.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

using testing::eventually;
using testing::settle;
using testing::TlsIdentity;

// A WebSocket server on 127.0.0.1, plain or under the throw-away certificate, that keeps
// the channels its clients open.
class PluginSocketServer {
public:
    // A null identity gives a plain ws server; otherwise its certificate and key are taken here
    // and the pointer is not kept.
    explicit PluginSocketServer(const TlsIdentity* identity)
        : m_server(QStringLiteral("plugin"),
                   identity ? QWebSocketServer::SecureMode : QWebSocketServer::NonSecureMode) {
        if (identity) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setLocalCertificate(identity->certificate);
            tls.setPrivateKey(identity->key);
            // Clients are not asked for a certificate; checking the server's is the client's part.
            tls.setPeerVerifyMode(QSslSocket::VerifyNone);
            m_server.setSslConfiguration(tls);
        }
        // No port is given, so the system picks a free one, which url() then reports.
        if (!m_server.listen(QHostAddress::LocalHost)) {
            throw std::runtime_error("plugin socket server: cannot listen on 127.0.0.1");
        }
        QObject::connect(&m_server, &QWebSocketServer::newConnection, &m_server, [this] {
            while (QWebSocket* channel = m_server.nextPendingConnection()) {
                channel->setParent(&m_server);  // handed over without an owner
                // Held as a QPointer, so a channel deleted later reads as null in channels().
                m_channels.append(channel);
            }
        });
    }

    QUrl url() const { return m_server.serverUrl(); }
    // Channels open now, oldest first.
    QList<QWebSocket*> channels() const {
        QList<QWebSocket*> open;
        for (const QPointer<QWebSocket>& channel : m_channels) {
            if (channel && channel->state() == QAbstractSocket::ConnectedState) {
                open.append(channel);
            }
        }
        return open;
    }
    // Closed channels count too, as entries are never removed: after one reconnect this is 2 while
    // channels() has one.
    int accepted() const { return static_cast<int>(m_channels.size()); }

private:
    QWebSocketServer m_server;
    QList<QPointer<QWebSocket>> m_channels;
};

QByteArray socketManifest(const QUrl& url) {
    return QStringLiteral(R"({"schema": 1, "id": "ws", "name": "Ws", "version": "1",)"
                          R"( "capabilities": ["events"],)"
                          R"( "permissions": {"hosts": ["127.0.0.1"]},)"
                          R"( "transport": {"type": "websocket", "url": "%1"}})")
        .arg(url.toString())
        .toUtf8();
}

class WebSocketTransportTest : public testing::RuntimeFixture {
protected:
    WebSocketTransportTest() : m_identity(TlsIdentity::throwaway()) {
        makeRuntime(m_identity.clientTrust());
    }

    void install(const QUrl& url) {
        writePlugin(QStringLiteral("ws"), socketManifest(url));
        settle(runtime().start());
        enable(QStringLiteral("ws"));
    }

    PluginState wsState() const { return state(QStringLiteral("ws")); }
    QString lastError() const { return wsState().lastError.value_or(QString()); }

    TlsIdentity m_identity;
};

TEST_F(WebSocketTransportTest, TakesEachMessageOverPlainAndVerifiedTls) {
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "wss" : "ws");
        PluginSocketServer server(secure ? &m_identity : nullptr);
        // A new runtime for each round, so that the count of two below is of this round's events.
        makeRuntime(m_identity.clientTrust());
        install(server.url());
        EXPECT_EQ(wsState().health, PluginHealth::ok) << "live before its first message";
        ASSERT_TRUE(eventually([&] { return server.channels().size() == 1; }));

        server.channels()[0]->sendTextMessage(R"({"events": [{"id": "a"}]})");
        // A patch adds to what is there, so b joins a and the count is two; both go over one
        // channel and arrive in order.
        server.channels()[0]->sendBinaryMessage(R"({"type": "patch", "events": [{"id": "b"}]})");
        ASSERT_TRUE(eventually([&] { return runtime().snapshot().events.size() == 2; }))
            << lastError().toStdString();
        EXPECT_EQ(runtime().snapshot().events[0].id, QStringLiteral("ws:a"));
    }
}

TEST_F(WebSocketTransportTest, ReconnectsFiveSecondsAfterTheChannelCloses) {
    PluginSocketServer server(nullptr);
    install(server.url());
    ASSERT_TRUE(eventually([&] { return server.channels().size() == 1; }));

    server.channels()[0]->close();
    // The delay must have begun before the clock moves, and this error shows that the client has
    // seen the close.
    ASSERT_TRUE(
        eventually([&] { return lastError() == QStringLiteral("WebSocket 断开，5 秒后重连"); }));
    // 4999 ms and then 1 ms make 5000, which tests the delay from both sides.
    m_clock.advance(4999);
    EXPECT_EQ(server.accepted(), 1) << "not before five seconds";
    m_clock.advance(1);
    ASSERT_TRUE(eventually([&] { return server.channels().size() == 1; }));
    EXPECT_EQ(server.accepted(), 2);

    server.channels()[0]->sendTextMessage(R"({"events": [{"id": "again"}]})");
    EXPECT_TRUE(eventually([&] { return runtime().snapshot().events.size() == 1; }));
}

TEST_F(WebSocketTransportTest, RefusesAServerItDoesNotTrust) {
    PluginSocketServer server(&m_identity);
    // Replaces the fixture's runtime by one that lacks the throw-away certificate, so the TLS
    // handshake fails and the server gets no channel.
    makeRuntime(QSslConfiguration::defaultConfiguration());
    install(server.url());
    ASSERT_TRUE(
        eventually([&] { return lastError() == QStringLiteral("WebSocket 断开，5 秒后重连"); }));
    EXPECT_TRUE(server.channels().isEmpty());
    EXPECT_TRUE(runtime().snapshot().events.isEmpty());
}

TEST_F(WebSocketTransportTest, StopsAFloodAndRefusesAnOversizedMessage) {
    PluginSocketServer server(nullptr);
    install(server.url());
    ASSERT_TRUE(eventually([&] { return server.channels().size() == 1; }));

    // One byte over the limit, as each x is a single byte in UTF-8.
    server.channels()[0]->sendTextMessage(QString(kMaxPluginPayloadBytes + 1, u'x'));
    ASSERT_TRUE(
        eventually([&] { return lastError() == QStringLiteral("WebSocket 报文超过上限"); }));

    // 201 messages in each virtual second: four such seconds are no flood, the fifth is.
    const testing::LoopHeartbeat heartbeat(runtime());
    // The counts below are relative to this, whatever the earlier message added.
    const qint64 fetched = wsState().fetchCount;
    constexpr int kOverTheRate = PluginFloodGuard::kMaxPerSecond + 1;
    for (int second = 1; second <= PluginFloodGuard::kFloodSeconds; ++second) {
        for (int message = 0; message < kOverTheRate; ++message) {
            server.channels()[0]->sendTextMessage(R"({"type": "patch", "events": [{"id": "f"}]})");
        }
        if (second < PluginFloodGuard::kFloodSeconds) {
            // All 201 must be taken before the clock moves, or some would fall into the next
            // second; after the second round the count is fetched + 402. The last round is left
            // out, as the plugin is stopped during it.
            ASSERT_TRUE(eventually(
                [&] { return wsState().fetchCount == fetched + second * kOverTheRate; }));
            EXPECT_EQ(wsState().health, PluginHealth::ok);
            m_clock.advance(1000);
        }
    }
    EXPECT_TRUE(eventually([&] { return lastError() == QStringLiteral("插件输出过多，已停止"); }));
    // A thousand changes in a burst, and the store file ends with the last.
    EXPECT_TRUE(eventually([&] {
        // Read again at each try, as the file may lag behind; a missing entry compares as a
        // default PluginState.
        const PluginState stored =
            PluginStoreData::decode(readFile(QStringLiteral("plugins_state.json")))
                .states.valueAt(QStringLiteral("ws"))
                .value_or(PluginState{});
        return stored.fetchCount == wsState().fetchCount && stored.lastError == wsState().lastError;
    }));
    EXPECT_LE(heartbeat.mostReportsInOneTurn(), PluginTurnBudget::kEntries + 2);
    // Twice the reconnect delay of five seconds.
    m_clock.advance(10'000);
    EXPECT_EQ(server.accepted(), 1) << "a flooding plugin is not reconnected";
}

}  // namespace
}  // namespace varnek
