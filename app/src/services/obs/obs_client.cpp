/*
 * Speaks the client side of obs-websocket over one QWebSocket. connect opens the socket and waits
 * for two deferred results in turn, the open socket and the confirmed identification, while
 * handleFrame answers the greeting and settles the second. Each request then registers a deferred
 * under its id in m_pending, and the matching response, its time-out or the teardown settles it.
 * Every ending goes through tearDown, which fails whatever still waits, sets m_done and emits done
 * once.
 */
#include "services/obs/obs_client.h"

#include <QCryptographicHash>
#include <QUrl>
#include <QWebSocket>

#include <exception>
#include <utility>

#include "async/alive_guard.h"
#include "async/timed_wait.h"
#include "clock/clock.h"
#include "services/obs/obs_exception.h"

namespace varnek {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Opcodes of the two kinds of message sent from here; incoming ones are sorted by ObsMessage.
constexpr int kOpIdentify = 1;
constexpr int kOpRequest = 6;
constexpr int kRpcVersion = 1;
// The Outputs category: record state and replay buffer events.
constexpr int kEventSubscriptions = 64;
constexpr int kAuthenticationFailedCloseCode = 4009;

QByteArray sha256Base64(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toBase64();
}

// obs-websocket's proof: base64(sha256(base64(sha256(password + salt)) + challenge)).
// An empty password takes part like any other.
QString authenticationProof(const QString& password, const QString& salt,
                            const QString& challenge) {
    // Latin-1 is enough for the digests, since base64 is plain ASCII; password and salt are hashed
    // as UTF-8.
    const QString secret = QString::fromLatin1(sha256Base64(password + salt));
    return QString::fromLatin1(sha256Base64(secret + challenge));
}

std::exception_ptr obsFailure(QString message, std::optional<int> code = std::nullopt) {
    return std::make_exception_ptr(ObsException(std::move(message), code));
}

}  // namespace

ObsClient::ObsClient(QString host, int port, QString password, Clock& clock)
    : m_host(std::move(host)), m_port(port), m_password(std::move(password)), m_clock(clock) {}

ObsClient::~ObsClient() {
    tearDown();
}

QCoro::Task<void> ObsClient::connect() {
    if (m_socket) {
        throw ObsException(QStringLiteral("already connected"));
    }
    if (m_done) {
        // A spent client: its event stream is closed for good.
        throw ObsException(QStringLiteral("closed"));
    }
    // Both exist before the socket opens, so an identification confirmed before this coroutine
    // gets to wait for it is not lost. The locals keep them alive even if the client is destroyed
    // meanwhile.
    const auto opened = Deferred<void>::create();
    const auto identified = Deferred<void>::create();
    m_opened = opened;
    m_identified = identified;

    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket = socket;
    QObject::connect(socket, &QWebSocket::connected, this, [opened] { opened->resolve(); });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, &ObsClient::handleFrame);
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, opened] {
        // Settled before endConnection, whose teardown would otherwise fail it first with a bare
        // "closed". The error handler below keeps the same order to save the socket's own text.
        if (!opened->isSettled()) {
            opened->fail(obsFailure(QStringLiteral("closed")));
        }
        endConnection(QStringLiteral("closed"));
    });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, socket, opened] {
                         const QString reason = socket->errorString();
                         if (!opened->isSettled()) {
                             opened->fail(obsFailure(reason));
                         }
                         endConnection(reason);
                     });

    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(m_host);
    url.setPort(m_port);
    socket->open(url);

    const AliveGuard alive(this);
    std::exception_ptr failure;
    try {
        const std::function<void()> openTimedOut = [opened] {
            opened->fail(obsFailure(QStringLiteral("timeout")));
        };
        // The two limits run one after the other, so connecting can take up to 10 s in all.
        co_await waitAtMost<void>(m_clock, opened, kOpenTimeoutMs, openTimedOut);
        const std::function<void()> identifyTimedOut = [identified] {
            identified->fail(obsFailure(QStringLiteral("timeout")));
        };
        // The client may have been destroyed during the first wait, and the second one needs its
        // m_clock.
        if (alive) {
            co_await waitAtMost<void>(m_clock, identified, kIdentifyTimeoutMs, identifyTimedOut);
        }
    } catch (const ObsException&) {
        failure = std::current_exception();
    } catch (const std::exception& error) {
        // Callers are promised ObsException alone, so any other standard exception is turned into
        // one with the same text.
        failure = obsFailure(QString::fromUtf8(error.what()));
    }
    if (!alive) {
        // Destroyed while connecting: its teardown already ended every wait.
        std::rethrow_exception(failure ? failure : obsFailure(QStringLiteral("closed")));
    }
    if (!failure && m_done) {
        // Torn down between the confirmation and this continuation.
        failure = obsFailure(QStringLiteral("closed"));
    }
    if (failure) {
        // A failed attempt spends the client too: after a time-out, a second connect throws
        // "closed".
        tearDown();
        std::rethrow_exception(failure);
    }
    m_connected = true;
}

QCoro::Task<json> ObsClient::request(QString requestType, std::optional<json> requestData) {
    if (!m_socket || !m_connected) {
        throw ObsException(QStringLiteral("not connected"));
    }
    // Ids run vk1, vk2 and so on and are not reused within a client, so a late answer cannot be
    // taken for that of a newer request.
    const QString requestId = QStringLiteral("vk") + QString::number(++m_requestCounter);
    const auto pending = Deferred<json>::create();
    // Registered before sending, so that the answer finds its entry.
    m_pending.emplace(requestId, pending);

    ordered_json d;
    d["requestType"] = requestType.toStdString();
    d["requestId"] = requestId.toStdString();
    if (requestData) {
        d["requestData"] = *requestData;
    }
    ordered_json message;
    message["op"] = kOpRequest;
    message["d"] = std::move(d);
    // The replace handler turns invalid UTF-8 in the data into replacement characters, where the
    // default one would throw and leave the entry pending.
    m_socket->sendTextMessage(QString::fromStdString(
        message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));

    const QPointer<ObsClient> self(this);
    // Holds the client weakly, as it may be gone when the time runs out. Forgetting the id makes a
    // later answer an unknown one, which handleFrame drops.
    const std::function<void()> timedOut = [self, requestId, requestType, pending] {
        if (ObsClient* const client = self.data(); client != nullptr) {
            client->forgetPending(requestId);
        }
        pending->fail(obsFailure(requestType + QStringLiteral(": timeout")));
    };
    json response = co_await waitAtMost<json>(m_clock, pending, kRequestTimeoutMs, timedOut);
    co_return response;
}

void ObsClient::forgetPending(const QString& requestId) {
    m_pending.erase(requestId);
}

void ObsClient::close() {
    tearDown();
}

void ObsClient::handleFrame(const QString& text) {
    const std::optional<ObsMessage> message = ObsMessage::read(text);
    if (!message) {
        return;
    }
    switch (message->kind) {
        case ObsMessage::Kind::Hello:
            sendIdentify(message->authentication);
            break;
        case ObsMessage::Kind::Identified:
            if (m_identified) {
                m_identified->resolve();
            }
            break;
        case ObsMessage::Kind::Event:
            if (!m_done) {
                Q_EMIT serverEvent(message->event);
            }
            break;
        case ObsMessage::Kind::RequestResponse: {
            const ObsMessage::Response& response = message->response;
            const auto entry = m_pending.find(response.requestId);
            if (entry == m_pending.end()) {
                return;
            }
            const std::shared_ptr<Deferred<json>> pending = entry->second;
            // Removed before it is settled, so whatever the waiting caller does next finds the map
            // without this request.
            m_pending.erase(entry);
            if (response.succeeded) {
                pending->resolve(response.responseData);
            } else {
                pending->fail(obsFailure(response.failure, response.code));
            }
            break;
        }
    }
}

void ObsClient::sendIdentify(const std::optional<ObsMessage::Authentication>& authentication) {
    ordered_json d;
    d["rpcVersion"] = kRpcVersion;
    d["eventSubscriptions"] = kEventSubscriptions;
    // The field is left out altogether when the greeting asked for no proof, even if a password is
    // configured.
    if (authentication) {
        d["authentication"] =
            authenticationProof(m_password, authentication->salt, authentication->challenge)
                .toStdString();
    }
    ordered_json message;
    message["op"] = kOpIdentify;
    message["d"] = std::move(d);
    if (m_socket) {
        m_socket->sendTextMessage(QString::fromStdString(message.dump()));
    }
}

void ObsClient::endConnection(const QString& reason) {
    // Only a connection lost before identification reports its close code. It must be read here,
    // because tearDown lets go of the socket, and failed here, because tearDown would say just
    // "closed".
    if (m_identified && !m_identified->isSettled() && m_socket) {
        const int closeCode = static_cast<int>(m_socket->closeCode());
        m_identified->fail(obsFailure(closeCode == kAuthenticationFailedCloseCode
                                          ? QStringLiteral("authentication failed")
                                          : reason,
                                      closeCode));
    }
    tearDown();
}

void ObsClient::tearDown() {
    if (m_done) {
        return;
    }
    m_connected = false;
    // The map is emptied before the first wait is failed, so nothing a caller does in response can
    // disturb the loop.
    for (auto& [id, pending] : std::exchange(m_pending, {})) {
        pending->fail(obsFailure(QStringLiteral("connection lost")));
    }
    if (QWebSocket* socket = m_socket.data()) {
        m_socket = nullptr;
        // Without this, close() could raise disconnected and lead back into endConnection. The
        // socket is deleted later because this may run inside one of its own signals.
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
    }
    // A close during connect ends its waits now rather than at their time-outs.
    for (const auto& signal : {m_opened, m_identified}) {
        if (signal && !signal->isSettled()) {
            signal->fail(obsFailure(QStringLiteral("closed")));
        }
    }
    m_done = true;
    Q_EMIT done();
}

}  // namespace varnek
