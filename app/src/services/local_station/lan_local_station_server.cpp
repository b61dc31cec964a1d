/*
 * Runs an HTTPS server for the phone and turns its /ws requests into WebSockets that feed
 * m_processor. Starting collects the private addresses, loads the TLS identity on a worker, makes
 * the token and then binds, in that order, because the URL built in bind contains the token. Each
 * request goes through serve to answer, which either responds or hands the raw socket to
 * m_upgrades; adopt then takes the finished WebSocket. Messages, arrivals and departures reach
 * listeners as one delayed changed signal, while start, stop and server errors emit it at once.
 */
#include "services/local_station/lan_local_station_server.h"

#include <QDebug>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QUrlQuery>
#include <QWebSocket>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <utility>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <nlohmann/json.hpp>

#include "async/unawaited_task.h"
#include "async/worker_outcome.h"
#include "clock/clock.h"
#include "net/bounded_http_server.h"
#include "services/local_station/local_station_identity.h"
#include "services/local_station/local_station_messages.h"
#include "services/peers/peer_network.h"

namespace varnek {
namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// The ":/" prefix is a Qt resource path, so the page is built into the program and not read from
// disk.
constexpr char kPagePath[] = ":/varnek/local_station/phone_page.html";

// What only the page and the status answer carry.
const Headers& privateAnswerHeaders() {
    static const Headers headers{{"cache-control", "no-store"},
                                 {"x-content-type-options", "nosniff"}};
    return headers;
}

// Made outside the coroutine's co_await: GCC 12 refuses a braced list of string literals there
// ("array used as initializer").
Headers withContentType(QByteArray contentType) {
    return {{"content-type", std::move(contentType)}};
}

Headers withPrivateHeaders(QByteArray contentType) {
    Headers headers = withContentType(std::move(contentType));
    headers.append(privateAnswerHeaders());
    return headers;
}

// The body is empty when the resource cannot be opened.
QByteArray phonePage() {
    QFile page(QString::fromLatin1(kPagePath));
    return page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray();
}

// The request target split into its path segments (after the leading slash) and its token.
struct Target {
    QByteArray path;
    QList<QByteArray> segments;
    QByteArray token;
};

// For "/s/ab12?token=xy" the path is "/s/ab12", the segments are "s" and "ab12", and the token is
// "xy". Without a query the token stays empty, which isToken refuses.
Target targetOf(const QByteArray& target) {
    const qsizetype question = target.indexOf('?');
    Target parsed{question < 0 ? target : target.left(question), {}, {}};
    parsed.segments = parsed.path.mid(1).split('/');
    if (question >= 0) {
        parsed.token = QUrlQuery(QString::fromUtf8(target.mid(question + 1)))
                           .queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded)
                           .toUtf8();
    }
    return parsed;
}

QString localIsoTime(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

}  // namespace

// m_upgrades never listens itself; it only gets sockets from answer. Their TLS is already handled
// by the HTTPS listener, hence the non-secure mode.
LanLocalStationServer::LanLocalStationServer(Clock& clock, Setup setup)
    : m_clock(clock),
      m_setup(std::move(setup)),
      m_processor(clock),
      m_upgrades(QStringLiteral("Varnek"), QWebSocketServer::NonSecureMode) {
    connect(&m_upgrades, &QWebSocketServer::newConnection, this, &LanLocalStationServer::adopt);
}

// The timer goes first and closeAll cuts the sockets' signals, so no callback reaches a
// half-destroyed server.
LanLocalStationServer::~LanLocalStationServer() {
    m_notifyTimer.reset();
    closeAll();
}

// Throws rather than hand out bytes that RAND_bytes did not fill, since the buffer begins
// uninitialised.
QByteArray LanLocalStationServer::secureRandomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1) {
        throw std::runtime_error("no secure random source");
    }
    return bytes;
}

QCoro::Task<void> LanLocalStationServer::start() {
    if (m_http) {
        co_return;
    }
    // A second caller waits for the attempt under way instead of starting its own. It gets no
    // result from the signal and has to look at isRunning and error.
    if (m_starting) {
        co_await qCoro(this, &LanLocalStationServer::startSettled);
        co_return;
    }
    m_starting = true;
    co_await attemptStart();
    m_starting = false;
    Q_EMIT startSettled();
}

// A std::exception ends up as text in m_error and does not leave this coroutine, so start gets to
// clear m_starting and wake its waiters. Success and failure both emit changed.
QCoro::Task<void> LanLocalStationServer::attemptStart() {
    std::optional<QString> failure;
    try {
        QStringList addresses;
        for (const NetworkInterfaceAddresses& entry : m_setup.interfaces()) {
            for (const QHostAddress& address : entry.addresses) {
                if (peer_network::privateSubnet(address.toString())) {
                    addresses.append(address.toString());
                }
            }
        }
        // The lambda owns copies of the folder, the time and the addresses, so the worker touches
        // no member of the server.
        auto made = co_await worker::run(
            [folder = m_setup.identityFolder, nowMs = m_clock.nowMs(), addresses] {
                return LocalStationIdentity::loadOrCreate(folder, nowMs, addresses);
            });
        const LocalStationIdentity identity = made.take();
        // /ca.cer serves the certificate in this binary form.
        m_certificateDer = QSslCertificate(identity.certificatePem).toDer();
        m_token = m_setup.randomBytes(kTokenBytes).toHex();
        // Setup may bring its own random source, so the length is checked: 6 bytes must give 12
        // hex digits.
        if (m_token.size() != 2 * kTokenBytes) {
            throw std::runtime_error("the random source gave too few bytes");
        }
        // An empty result does not mean that the server runs: when all ports are in use, bind has
        // put its own text into m_error.
        failure = bind(identity.certificatePem, identity.keyPem);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        m_http.reset();
        m_error = QStringLiteral("局域网服务启动失败：") + *failure;
    }
    Q_EMIT changed();
}

std::optional<QString> LanLocalStationServer::bind(const QByteArray& certificatePem,
                                                   const QByteArray& keyPem) {
    // The algorithm must match the key that LocalStationIdentity makes, which is an elliptic curve
    // one.
    const QSslKey key(keyPem, QSsl::Ec);
    const QSslCertificate certificate(certificatePem);
    if (key.isNull() || certificate.isNull()) {
        return QStringLiteral("the certificate or its key cannot be read");
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    // Phones are not asked for a certificate of their own; the token decides who is served.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    // The counter is wider than a port so that the loop ends even with a last port of 65535, where
    // a quint16 would wrap to 0.
    for (quint32 port = m_setup.firstPort; port <= m_setup.lastPort; ++port) {
        auto listener = std::make_unique<QSslServer>();
        listener->setSslConfiguration(tls);
        // The raw pointer is taken before the listener moves into the HTTP server, because the
        // error signals are connected later.
        QSslServer* tlsServer = listener.get();
        auto http = std::make_unique<BoundedHttpServer>(
            m_clock,
            [this](std::shared_ptr<HttpServerRequest> request) { serve(std::move(request)); },
            std::move(listener));
        // Only a port in use leads on to the next one. Any other error ends the search and is
        // returned as the failure.
        if (!http->listen(QHostAddress::AnyIPv4, quint16(port))) {
            if (http->listenError() == QAbstractSocket::AddressInUseError) {
                continue;
            }
            return http->listenErrorText();
        }
        // The listener drops a connection whose handshake failed itself and keeps listening. It
        // also passes on the errors of connections it has already handed over (a phone hanging
        // up, say): those are the request's own end, not the server's trouble.
        const auto failed = [this](QSslSocket* socket, auto...) {
            if (!socket->isEncrypted()) {
                serverFailed(socket->errorString());
            }
        };
        connect(tlsServer, &QSslServer::errorOccurred, this, failed);
        connect(tlsServer, &QSslServer::handshakeInterruptedOnError, this, failed);
        // isRunning looks at m_http, so it is set only once the port is really listening.
        m_http = std::move(http);
        m_url = QStringLiteral("https://%1:%2/s/%3")
                    .arg(local_station_address::choose(m_setup.interfaces()))
                    .arg(port)
                    .arg(QString::fromLatin1(m_token));
        m_error.reset();
        return std::nullopt;
    }
    // Returns no failure so that attemptStart keeps this text instead of putting its own in its
    // place.
    m_error = QStringLiteral("端口 %1–%2 均被占用").arg(m_setup.firstPort).arg(m_setup.lastPort);
    return std::nullopt;
}

// The list is emptied before any socket is closed, so clients() is already 0 and nothing can
// change the list during the loop.
void LanLocalStationServer::closeAll() {
    const QList<QWebSocket*> sockets = std::exchange(m_sockets, {});
    for (QWebSocket* socket : sockets) {
        // Must come before close, or the disconnected signal would run forget and schedule a
        // notification.
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
    }
    // Cuts the HTTP connections still open.
    m_http.reset();
}

// The processor is not reset, so snapshot still gives the last readings after a stop.
void LanLocalStationServer::stop() {
    closeAll();
    m_url.clear();
    m_error.reset();
    Q_EMIT changed();
}

// Drops a pending notification, then stops, which still emits changed once.
void LanLocalStationServer::dispose() {
    m_notifyTimer.reset();
    stop();
}

// The HTTP server's callback cannot await, so the answer runs on its own. The coroutine holds the
// shared pointer and keeps the request alive until it ends.
void LanLocalStationServer::serve(std::shared_ptr<HttpServerRequest> request) {
    startUnawaited(QStringLiteral("LAN station server: answer"), answer(std::move(request)));
}

// An empty m_token, as before the first start, matches nothing. The sizes are compared first
// because CRYPTO_memcmp reads m_token.size() bytes from both sides.
bool LanLocalStationServer::isToken(QByteArrayView candidate) const {
    // In constant time: how much of a guess matched must not show in how long it took.
    return !m_token.isEmpty() && candidate.size() == m_token.size() &&
           CRYPTO_memcmp(candidate.data(), m_token.constData(), size_t(m_token.size())) == 0;
}

QCoro::Task<void> LanLocalStationServer::answer(std::shared_ptr<HttpServerRequest> request) {
    const Target target = targetOf(request->target());
    // These three paths carry the token in the query and are checked here once for all; the page
    // carries it in its path and is checked in its own branch.
    const bool tokenPath =
        target.path == "/ws" || target.path == "/ca.cer" || target.path == "/api/status";
    if (tokenPath && !isToken(target.token)) {
        co_await request->respond(403);
    } else if (target.path == "/ws") {
        // Qt closes a request that is no upgrade without a word.
        if (request->header("upgrade")
                .value_or(QByteArray())
                .compare("websocket", Qt::CaseInsensitive) != 0) {
            co_await request->respond(400);
        } else if (QTcpSocket* socket = request->release()) {
            // The upgrade reads the head, still unread in the socket, itself.
            m_upgrades.handleConnection(socket);
            // Returns without the close at the end, because the connection now belongs to the
            // WebSocket server.
            co_return;
        } else {
            co_return;
        }
    } else if (target.path == "/ca.cer") {
        co_await request->respond(200, withContentType("application/x-x509-ca-cert"),
                                  m_certificateDer);
    } else if (target.path == "/api/status") {
        co_await request->respond(200, withPrivateHeaders("application/json; charset=utf-8"),
                                  statusJson());
    } else if (target.segments.size() == 2 && target.segments[0] == "s" &&
               isToken(target.segments[1])) {
        co_await request->respond(200, withPrivateHeaders("text/html; charset=utf-8"), phonePage());
    } else {
        co_await request->respond(
            403, withContentType("text/plain; charset=utf-8"),
            QStringLiteral("请从应用内显示的一次性局域网地址进入。").toUtf8());
    }
    co_await request->close();
}

// The ordered JSON type keeps the fields in the order they are set here. lastPacketAt is null
// until a packet has arrived.
QByteArray LanLocalStationServer::statusJson() const {
    const LocalStationSnapshot snapshot = m_processor.snapshot();
    nlohmann::ordered_json status;
    status["running"] = isRunning();
    status["clients"] = clients();
    status["station"] = snapshot.metadata.name.toStdString();
    status["shindo"] = snapshot.shindo;
    status["pgaGal"] = snapshot.pgaGal;
    status["samples"] = snapshot.samples;
    status["lastPacketAt"] =
        snapshot.lastPacketAt
            ? nlohmann::ordered_json(localIsoTime(*snapshot.lastPacketAt).toStdString())
            : nlohmann::ordered_json(nullptr);
    return QByteArray::fromStdString(status.dump());
}

// Takes every connection that is waiting, until nextPendingConnection gives null.
void LanLocalStationServer::adopt() {
    while (QWebSocket* socket = m_upgrades.nextPendingConnection()) {
        socket->setParent(this);
        socket->setMaxAllowedIncomingMessageSize(quint64(kLargestFrameBytes));
        m_sockets.append(socket);
        // A message that apply turns down causes no notification.
        connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
            if (local_station_messages::apply(m_processor, text)) {
                scheduleNotify();
            }
        });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { forget(socket); });
        // One broken connection can raise both error and disconnected; forget copes with either
        // order. The overload is named because error is also a getter.
        connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                [this, socket] { forget(socket); });
        scheduleNotify();
    }
}

// Runs inside a signal of the socket, so deletion is left to the event loop. removeOne makes sure
// that a socket is deleted and reported only once.
void LanLocalStationServer::forget(QWebSocket* socket) {
    socket->disconnect(this);
    if (m_sockets.removeOne(socket)) {
        socket->deleteLater();
        scheduleNotify();
    }
}

// The server keeps running; the text stays until a stop, a later error or a new start replaces it.
void LanLocalStationServer::serverFailed(const QString& text) {
    m_error = QStringLiteral("局域网服务错误：") + text;
    Q_EMIT changed();
}

// The first change starts the timer and later ones join it: changes at 0, 20 and 40 ms give a
// single changed at 50 ms.
void LanLocalStationServer::scheduleNotify() {
    if (m_notifyTimer) {
        return;
    }
    m_notifyTimer = m_clock.createTimer();
    m_notifyTimer->setSingleShot(true);
    connect(m_notifyTimer.get(), &ClockTimer::timeout, this, [this] {
        // Released before the signal, so a change made by a listener can start a new timer. The
        // old one is still emitting and must not be deleted on the spot.
        m_notifyTimer.release()->deleteLater();
        Q_EMIT changed();
    });
    m_notifyTimer->start(kNotifyDelayMs);
}

}  // namespace varnek
