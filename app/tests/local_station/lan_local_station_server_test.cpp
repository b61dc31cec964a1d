/*
 * Starts the LAN station server on real ports and checks it from outside with TLS, plain TCP and
 * WebSocket clients. The fixture gives it a temporary identity folder, fixed random bytes and no
 * network interfaces, so the token and the address in its URL are known beforehand. Its port range
 * begins with a port that is already held, which makes the server move on to the next one. Network
 * results are awaited on the event loop, while the delay before a change notice runs on the
 * virtual clock. The last test checks the choice of address alone, without a server.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebSocket>

#include <memory>

#include "net/bounded_http_server.h"
#include "services/local_station/lan_local_station_server.h"
#include "services/local_station/local_station_identity.h"
#include "support/eventually.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using testing::eventually;

// The token as it appears in URLs: 12 hex digits, which are the 6 bytes that the fixture hands out
// as random.
constexpr char kToken[] = "0123456789ab";
const QByteArray kTokenBytes = QByteArray::fromHex(kToken);

struct Answer {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Names match in any letter case and the first match wins. An absent header gives an empty
    // value, so comparing with "" also tests for absence.
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }
};

// For clients that must get past the server's own certificate, which no system authority has
// signed. A socket without this configuration checks the certificate and breaks off.
QSslConfiguration trustingAnything() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

// Sends raw bytes over TLS and reads until the server closes.
Answer exchange(quint16 port, const QByteArray& request) {
    QSslSocket socket;
    socket.setSslConfiguration(trustingAnything());
    QByteArray received;
    // The request may go out only after the handshake, so it waits for the encrypted signal.
    QObject::connect(&socket, &QSslSocket::encrypted, [&] { socket.write(request); });
    QObject::connect(&socket, &QIODevice::readyRead, [&] { received += socket.readAll(); });
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    EXPECT_TRUE(eventually([&] { return socket.state() == QAbstractSocket::UnconnectedState; }))
        << "the server never closed";
    // Takes whatever was still buffered when the connection closed.
    received += socket.readAll();
    Answer answer;
    const qsizetype end = received.indexOf("\r\n\r\n");
    // Without a complete head the answer keeps its defaults, so a status of 0 means the server
    // closed without a proper reply.
    if (end < 0) {
        return answer;
    }
    // Split at the line feed alone; trimming removes the carriage return left on each header. The
    // loop starts at 1 to pass over the status line.
    const QList<QByteArray> lines = received.left(end).split('\n');
    answer.status = lines.first().split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Only the first colon separates, so a value may contain colons itself.
        const qsizetype colon = lines[i].indexOf(':');
        answer.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    answer.body = received.mid(end + 4);
    return answer;
}

Answer get(quint16 port, const QByteArray& target) {
    return exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

// Two free ports in a row, the first held by someone else.
struct TakenPort {
    // Listens for as long as this object lives, which keeps the first port taken throughout a
    // test.
    std::unique_ptr<QTcpServer> holder = std::make_unique<QTcpServer>();
    // Stays 0 if no pair was found in 50 tries; tests check this before they use the range.
    quint16 port = 0;

    TakenPort() {
        for (int tries = 0; tries < 50 && port == 0; ++tries) {
            holder = std::make_unique<QTcpServer>();
            // Port 65535 has no successor, so it cannot start a pair.
            if (!holder->listen(QHostAddress::AnyIPv4, 0) || holder->serverPort() == 65535) {
                continue;
            }
            // Only a probe: it closes at the end of this turn and leaves the second port free for
            // the server.
            QTcpServer next;
            if (next.listen(QHostAddress::AnyIPv4, quint16(holder->serverPort() + 1))) {
                port = holder->serverPort();
            }
        }
    }
};

// Members are destroyed in reverse order, so the server goes first, while the clock, the identity
// folder and the draw counter used by its callback still exist.
class LanLocalStationServerTest : public ::testing::Test {
protected:
    std::unique_ptr<LanLocalStationServer> makeServer(quint16 first, quint16 last) {
        LanLocalStationServer::Setup setup;
        setup.identityFolder = folder();
        setup.firstPort = first;
        setup.lastPort = last;
        // Each call counts as one draw of a token, which lets a test see how many starts really
        // went ahead.
        setup.randomBytes = [this](int count) {
            ++randomDraws;
            return kTokenBytes.left(count);
        };
        setup.interfaces = [] { return QList<NetworkInterfaceAddresses>{}; };
        return std::make_unique<LanLocalStationServer>(clock, setup);
    }

    QString folder() const { return QDir(data.path()).filePath(QStringLiteral("lan_server")); }

    // A running server on the port after a taken one.
    void startServer() {
        // ASSERT_ macros return only from the function they stand in, which is why this helper
        // returns void. The port is set last, so it stays 0 when a start fails.
        ASSERT_NE(taken.port, 0) << "no two free ports in a row";
        server = makeServer(taken.port, quint16(taken.port + 1));
        auto start = server->start();
        ASSERT_TRUE(testing::waitUntilReady(start, 20'000));
        ASSERT_TRUE(server->isRunning()) << server->error().value_or(QString()).toStdString();
        port = quint16(taken.port + 1);
    }

    // Read from the stored certificate file, not from a connection, so it shows whether the
    // identity on disk was kept or made anew.
    QByteArray fingerprint() const {
        QFile file(QDir(folder()).filePath(QLatin1String(LocalStationIdentity::kCertificateFile)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QSslCertificate(file.readAll()).digest(QCryptographicHash::Sha256);
    }

    testing::VirtualClock clock{QDateTime::currentMSecsSinceEpoch()};
    QTemporaryDir data;
    TakenPort taken;
    int randomDraws = 0;
    std::unique_ptr<LanLocalStationServer> server;
    quint16 port = 0;
};

TEST_F(LanLocalStationServerTest, StartsOnceOnTheFirstFreePortOfTheRange) {
    ASSERT_NE(taken.port, 0) << "no two free ports in a row";
    server = makeServer(taken.port, quint16(taken.port + 1));
    QSignalSpy changed(server.get(), &LocalStationServer::changed);
    // Both starts are asked for before either has finished. They must share one attempt: one token
    // drawn, one change notice, and both tasks become ready.
    auto first = server->start();
    auto second = server->start();
    ASSERT_TRUE(testing::waitUntilReady(first, 20'000));
    ASSERT_TRUE(testing::waitUntilReady(second, 20'000));
    EXPECT_TRUE(server->isRunning());
    EXPECT_EQ(server->error(), std::nullopt);
    // The first port of the range is held, so the URL must carry the second.
    EXPECT_EQ(server->url(),
              QStringLiteral("https://127.0.0.1:%1/s/%2").arg(taken.port + 1).arg(kToken));
    EXPECT_EQ(randomDraws, 1) << "one attempt for both";
    EXPECT_EQ(changed.size(), 1);

    auto again = server->start();
    // Ready without any wait, since there is nothing to do.
    EXPECT_TRUE(again.isReady());
    EXPECT_EQ(randomDraws, 1) << "a running server starts nothing";
}

TEST_F(LanLocalStationServerTest, AllPortsTakenIsAnError) {
    ASSERT_NE(taken.port, 0);
    // First and last are the same held port, so the range has no free one. The message names both
    // ends; a range of only 40000 would read 40000–40000.
    server = makeServer(taken.port, taken.port);
    auto start = server->start();
    ASSERT_TRUE(testing::waitUntilReady(start, 20'000));
    EXPECT_FALSE(server->isRunning());
    EXPECT_EQ(server->url(), QString());
    EXPECT_EQ(server->error(), QStringLiteral("端口 %1–%1 均被占用").arg(taken.port));
}

TEST_F(LanLocalStationServerTest, AnIdentityThatCannotBeKeptIsAStartFailure) {
    ASSERT_TRUE(QDir().mkpath(data.path()));
    // A plain file with the folder's name, so the identity folder cannot be created in its place.
    QFile inTheWay(folder());
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    server = makeServer(taken.port, quint16(taken.port + 1));
    auto start = server->start();
    ASSERT_TRUE(testing::waitUntilReady(start, 20'000));
    EXPECT_FALSE(server->isRunning());
    ASSERT_TRUE(server->error());
    EXPECT_TRUE(server->error()->startsWith(QStringLiteral("局域网服务启动失败：")))
        << server->error()->toStdString();
}

TEST_F(LanLocalStationServerTest, AnswersByPathAndToken) {
    startServer();
    const QByteArray refusal = QStringLiteral("请从应用内显示的一次性局域网地址进入。").toUtf8();
    // As long as the real token and different only in the last digit, so neither a length check
    // nor a prefix check would be enough to refuse it.
    const QByteArray wrong = "?token=0123456789ac";
    // An empty body must really be empty, while an empty content type is left unchecked. With
    // privateHeaders false, both cache-control and x-content-type-options must be absent.
    struct Case {
        QByteArray target;
        int status;
        QByteArray body;  // "*" for any non-empty body
        QByteArray contentType;
        bool privateHeaders;
    };
    // A query after the page path is accepted, but a trailing slash is not. Only refusals outside
    // /api/status, /ca.cer and /ws carry the hint text. The right token on /ws gives 400 and not
    // 403, because a plain GET is let in but asks for no WebSocket upgrade.
    const Case cases[] = {
        {"/s/" + QByteArray(kToken), 200, "*", "text/html; charset=utf-8", true},
        {"/s/" + QByteArray(kToken) + "?x=1", 200, "*", "text/html; charset=utf-8", true},
        {"/s/" + QByteArray(kToken) + "/", 403, refusal, "text/plain; charset=utf-8", false},
        {"/s/0123456789ac", 403, refusal, "text/plain; charset=utf-8", false},
        {"/s/", 403, refusal, "text/plain; charset=utf-8", false},
        {"/", 403, refusal, "text/plain; charset=utf-8", false},
        {"/api/status", 403, "", "", false},
        {"/api/status" + wrong, 403, "", "", false},
        {"/ca.cer", 403, "", "", false},
        {"/ca.cer" + wrong, 403, "", "", false},
        {"/ws", 403, "", "", false},
        {"/ws" + wrong, 403, "", "", false},
        {"/ws?token=" + QByteArray(kToken).left(11), 403, "", "", false},
        {"/ws?token=" + QByteArray(kToken), 400, "", "", false},
        {"/api/status?token=" + QByteArray(kToken), 200, "*", "application/json; charset=utf-8",
         true},
        {"/ca.cer?token=" + QByteArray(kToken), 200, "*", "application/x-x509-ca-cert", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const Answer answer = get(port, c.target);
        EXPECT_EQ(answer.status, c.status);
        if (c.body == "*") {
            EXPECT_FALSE(answer.body.isEmpty());
        } else {
            EXPECT_EQ(answer.body, c.body);
        }
        if (!c.contentType.isEmpty()) {
            EXPECT_EQ(answer.header("content-type"), c.contentType);
        }
        EXPECT_EQ(answer.header("cache-control"), c.privateHeaders ? "no-store" : "");
        EXPECT_EQ(answer.header("x-content-type-options"), c.privateHeaders ? "nosniff" : "");
    }
    // Whatever the method.
    EXPECT_EQ(exchange(port, "POST /ca.cer HTTP/1.1\r\n\r\n").status, 403);

    const Answer page = get(port, "/s/" + QByteArray(kToken));
    EXPECT_TRUE(page.body.contains("<title>Varnek 本地测站</title>"));

    const Answer certificate = get(port, "/ca.cer?token=" + QByteArray(kToken));
    QFile kept(QDir(folder()).filePath(QLatin1String(LocalStationIdentity::kCertificateFile)));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The stored file is parsed and encoded again as DER, so the download must match it byte for
    // byte in that form.
    EXPECT_EQ(certificate.body, QSslCertificate(kept.readAll()).toDer());

    const Answer status = get(port, "/api/status?token=" + QByteArray(kToken));
    // Compared as text, which also fixes the order of the keys and the decimals in -3.0 and 0.0.
    // This is the state before any phone has connected: no samples and a null packet time.
    EXPECT_EQ(status.body,
              R"({"running":true,"clients":0,"station":"本地测站","shindo":-3.0,"pgaGal":0.0,)"
              R"("samples":0,"lastPacketAt":null})");
}

// The file descriptors this process holds.
qsizetype openDescriptors() {
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
        .size();
}

TEST_F(LanLocalStationServerTest, AFailedHandshakeIsAServerErrorThatCostsTheListenerNothing) {
    startServer();
    const qsizetype baseline = openDescriptors();

    // A phone that completes the handshake and hangs up is no error.
    {
        QSslSocket quitter;
        quitter.setSslConfiguration(trustingAnything());
        quitter.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        ASSERT_TRUE(eventually([&] { return quitter.isEncrypted(); }));
        // Left only after encryption is up, so the handshake has succeeded and the server must
        // report no error.
        quitter.disconnectFromHost();
        ASSERT_TRUE(eventually([&] { return openDescriptors() <= baseline; }))
            << "the server let the connection go";
    }
    EXPECT_EQ(server->error(), std::nullopt);

    // More clients than one address may hold open. Plain HTTP on the TLS port is no handshake
    // at all: dropped without a word.
    const int clients = 2 * BoundedHttpServer::kMaxConnectionsPerAddress;
    for (int i = 0; i < clients; ++i) {
        SCOPED_TRACE(i);
        QTcpSocket plain;
        QObject::connect(&plain, &QTcpSocket::connected, [&] {
            plain.write("GET /s/" + QByteArray(kToken) + " HTTP/1.1\r\n\r\n");
        });
        plain.connectToHost(QStringLiteral("127.0.0.1"), port);
        ASSERT_TRUE(eventually([&] { return plain.state() == QAbstractSocket::UnconnectedState; }))
            << "the server never dropped the connection";
    }
    EXPECT_EQ(server->error(), std::nullopt);

    // A phone that does not trust the certificate breaks off the handshake: the server says so.
    for (int i = 0; i < clients; ++i) {
        SCOPED_TRACE(i);
        QSslSocket distrustful;
        // This socket keeps the default configuration and verifies its peer. It rejects the
        // server's certificate during the handshake and never becomes encrypted.
        distrustful.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        ASSERT_TRUE(
            eventually([&] { return distrustful.state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_FALSE(distrustful.isEncrypted());
    }
    // The client can be gone before the server has handled the broken handshake, so the error text
    // is awaited.
    ASSERT_TRUE(eventually([&] { return server->error().has_value(); }));
    EXPECT_TRUE(server->error()->startsWith(QStringLiteral("局域网服务错误：")))
        << server->error()->toStdString();
    EXPECT_TRUE(server->isRunning());
    EXPECT_TRUE(eventually([&] { return openDescriptors() <= baseline; }))
        << "a failed handshake leaves no socket behind";
    // Comes from the same address as all the clients before it. If dropped connections still
    // counted towards the limit for one address, it would be used up by now.
    EXPECT_EQ(get(port, "/s/" + QByteArray(kToken)).status, 200) << "the listener still serves";
    EXPECT_TRUE(server->error()) << "the text stays until the next start or stop";
}

TEST_F(LanLocalStationServerTest, AHeadOver16KiBIsABadRequest) {
    startServer();
    // The padding alone fills 16 KiB, so the request line and the header name push the head over
    // the limit.
    const QByteArray padding(16 * 1024, 'a');
    EXPECT_EQ(exchange(port, "GET /s/" + QByteArray(kToken) + " HTTP/1.1\r\nX-Pad: " + padding +
                                 "\r\n\r\n")
                  .status,
              400);
}

TEST_F(LanLocalStationServerTest, WebSocketMessagesFeedTheProcessorAndNotifyCoalesced) {
    startServer();
    QSignalSpy changed(server.get(), &LocalStationServer::changed);
    QWebSocket phone;
    phone.setSslConfiguration(trustingAnything());
    phone.open(QUrl(QStringLiteral("wss://127.0.0.1:%1/ws?token=%2").arg(port).arg(kToken)));
    ASSERT_TRUE(eventually([&] {
        return server->clients() == 1 && phone.state() == QAbstractSocket::ConnectedState;
    }));

    phone.sendTextMessage(QStringLiteral(
        R"({"type":"hello","stationId":"browser-01234567","name":"我的手机测站","latitude":35.5})"));
    // Valid JSON, but sent as binary: the server must pass over it, whatever it says.
    phone.sendBinaryMessage(QByteArray(R"({"type":"reset"})"));
    const qint64 t0 = clock.nowMs();
    // Sends 201 messages, 10 ms apart over two seconds, yet 200 samples are counted below: the
    // first one does not count.
    for (int i = 0; i <= 200; ++i) {
        phone.sendTextMessage(
            QStringLiteral(R"({"type":"sample","t":%1,"n":1,"e":0,"u":0})").arg(t0 + 10 * i));
    }
    // Messages on one socket arrive in order, so once this latitude shows, everything sent before
    // it has been handled. It is given as a string and must still replace the 35.5 from the hello.
    phone.sendTextMessage(QStringLiteral(R"({"type":"gps","latitude":"36.25"})"));
    ASSERT_TRUE(eventually([&] { return server->snapshot().metadata.latitude == 36.25; }));
    EXPECT_EQ(server->snapshot().metadata.name, "我的手机测站");
    EXPECT_EQ(server->snapshot().samples, 200) << "binary is not read";
    EXPECT_NEAR(server->snapshot().pgaGal, 100, 1e-9) << "1 m/s² is 100 gal";
    EXPECT_EQ(changed.size(), 0) << "nothing told before the delay";
    // The notice is due 50 ms after the first change: nothing at 49, then a single signal at 50,
    // however many messages came in between. Real time spent waiting above does not count, as the
    // clock stands still.
    clock.advance(49);
    EXPECT_EQ(changed.size(), 0);
    clock.advance(1);
    EXPECT_EQ(changed.size(), 1) << "one notice for the connection and every message";

    const Answer status = get(port, "/api/status?token=" + QByteArray(kToken));
    const QJsonObject read = QJsonDocument::fromJson(status.body).object();
    // Exactly the seven keys of the idle answer, now with the phone's data.
    EXPECT_EQ(read.keys().size(), 7);
    EXPECT_EQ(read.value("clients").toInt(), 1);
    EXPECT_EQ(read.value("station").toString(), "我的手机测站");
    EXPECT_EQ(read.value("samples").toInt(), 200);
    EXPECT_TRUE(read.value("lastPacketAt").toString().contains('T'));

    phone.close();
    ASSERT_TRUE(eventually([&] { return server->clients() == 0; }));
    // A phone that leaves is a change too and is told after the same delay.
    clock.advance(50);
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(LanLocalStationServerTest, KeepsItsIdentityAndTheStationAcrossStops) {
    startServer();
    const QByteArray made = fingerprint();
    // Qt permission flags are hex digits, hence the hex mask. Qt reports the rights of the owner
    // and of the current user separately, so both sets are expected. The folder is open to its
    // owner alone, and nothing is granted to group or others.
    EXPECT_EQ(QFile::permissions(folder()) & 0x7777, QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::ReadUser |
                                                         QFile::WriteUser | QFile::ExeUser);
    // The private key may be read and written by its owner only, with no execute bit.
    EXPECT_EQ(
        QFile::permissions(QDir(folder()).filePath(QLatin1String(LocalStationIdentity::kKeyFile))) &
            0x7777,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    QWebSocket phone;
    phone.setSslConfiguration(trustingAnything());
    phone.open(QUrl(QStringLiteral("wss://127.0.0.1:%1/ws?token=%2").arg(port).arg(kToken)));
    ASSERT_TRUE(eventually([&] {
        return server->clients() == 1 && phone.state() == QAbstractSocket::ConnectedState;
    }));
    // 21 messages make 20 samples, as the first one is not counted.
    for (int i = 0; i <= 20; ++i) {
        phone.sendTextMessage(QStringLiteral(R"({"type":"sample","t":%1,"n":1,"e":0,"u":0})")
                                  .arg(1'700'000'000'000 + 10 * i));
    }
    ASSERT_TRUE(eventually([&] { return server->snapshot().samples == 20; }));

    // The clock is not advanced from here on, so the delayed notice cannot fire. The one signal
    // counted after stop() comes from stop() itself.
    QSignalSpy changed(server.get(), &LocalStationServer::changed);
    server->stop();
    EXPECT_EQ(changed.size(), 1) << "told at once";
    EXPECT_FALSE(server->isRunning());
    EXPECT_EQ(server->url(), QString());
    EXPECT_EQ(server->clients(), 0);
    EXPECT_EQ(server->error(), std::nullopt);
    // Stopping drops the connections and the URL but keeps what the station has measured.
    EXPECT_EQ(server->snapshot().samples, 20);
    ASSERT_TRUE(eventually([&] { return phone.state() == QAbstractSocket::UnconnectedState; }));

    // A new server of the same installation serves the same certificate.
    server.reset();
    startServer();
    EXPECT_EQ(fingerprint(), made);
}

TEST(LocalStationAddress, PrefersTheNamedInterfacesThenTheFirstAddress) {
    const auto ip = [](const char* text) { return QHostAddress(QString::fromLatin1(text)); };
    struct Case {
        const char* what;
        QList<NetworkInterfaceAddresses> interfaces;
        QString expected;
    };
    const Case cases[] = {
        {"nothing", {}, "127.0.0.1"},
        {"any first", {{"enp3s0", {ip("10.0.0.7")}}, {"wlp2s0", {ip("192.168.1.9")}}}, "10.0.0.7"},
        {"wlan0 before others",
         {{"enp3s0", {ip("10.0.0.7")}}, {"wlan0", {ip("192.168.1.9"), ip("192.168.1.10")}}},
         "192.168.1.9"},
        {"en0 before wlan0",
         {{"wlan0", {ip("192.168.1.9")}}, {"en0", {ip("172.16.0.2")}}},
         "172.16.0.2"},
        {"eth0 with loopback only",
         {{"eth0", {ip("127.0.0.2")}}, {"enp3s0", {ip("10.0.0.7")}}},
         "10.0.0.7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(local_station_address::choose(c.interfaces), c.expected);
    }
}

}  // namespace
}  // namespace varnek
