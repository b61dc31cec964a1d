/*
 * Plays the server side of the obs-websocket protocol on the local host, so a client can be tested
 * without OBS. A new connection gets a hello, an identify frame is checked against the password,
 * and each request is recorded and then answered from the fake's settings and its small recording
 * and replay state. That state is shared by all connections, and responses and events go to every
 * connected socket. Tests steer it through fields such as failures and silentTypes and read back
 * what arrived.
 */
#include "obs/fake_obs_server.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

#include <stdexcept>

namespace varnek::testing {

namespace {

using nlohmann::json;

// The same salt and challenge serve every connection, so the expected proof depends on the
// password alone.
const char* const kSalt = "lM1GncleQOaCu9lT1yeUZhFYnqhsLLP1G5lAGo3ixaI=";
const char* const kChallenge = "+IxH4CnCiqpX1rM9scsNynZzbOe4KhDeYcTNS3PDaeY=";

// A missing or non-string field becomes an empty string; get on another JSON type would throw
// inside a socket callback.
QString text(const json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

void sendJson(QWebSocket* socket, const json& message) {
    socket->sendTextMessage(QString::fromStdString(message.dump()));
}

}  // namespace

// Hashes twice: the Base64 text of the first digest, not its raw bytes, is joined with the
// challenge and hashed again. Both sides must use the same text form or the proofs differ.
QString expectedObsProof(const QString& password, const QString& salt, const QString& challenge) {
    const QByteArray secret =
        QCryptographicHash::hash((password + salt).toUtf8(), QCryptographicHash::Sha256).toBase64();
    return QString::fromLatin1(
        QCryptographicHash::hash(secret + challenge.toUtf8(), QCryptographicHash::Sha256)
            .toBase64());
}

FakeObsServer::FakeObsServer(std::optional<QString> password)
    : m_password(std::move(password)),
      m_server(std::make_unique<QWebSocketServer>(QStringLiteral("fake obs"),
                                                  QWebSocketServer::NonSecureMode)) {
    // Port 0 lets the system pick a free port, so servers can run side by side; clients learn the
    // number from port().
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("fake OBS server cannot listen: " +
                                 m_server->errorString().toStdString());
    }
    QObject::connect(m_server.get(), &QWebSocketServer::newConnection, this,
                     &FakeObsServer::onConnection);
}

FakeObsServer::~FakeObsServer() {
    for (QWebSocket* socket : m_sockets) {
        // Disconnecting first keeps abort from calling back into an object that is being
        // destroyed. The sockets have no parent, so they must be deleted here.
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

quint16 FakeObsServer::port() const {
    return m_server->serverPort();
}

QStringList FakeObsServer::requestTypes() const {
    QStringList types;
    for (const Request& request : requests) {
        types << request.type;
    }
    return types;
}

// Closed sockets stay in m_sockets until destruction, so the state has to be checked;
// m_connectionCount counts every connection ever accepted.
int FakeObsServer::openConnections() const {
    int open = 0;
    for (QWebSocket* socket : m_sockets) {
        open += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    }
    return open;
}

void FakeObsServer::onConnection() {
    // Drains the whole queue, as more than one connection may be waiting when the signal is
    // handled.
    while (QWebSocket* socket = m_server->nextPendingConnection()) {
        // The socket arrives as a child of the server; dropping the parent leaves the destructor
        // as its only owner and avoids a double delete.
        socket->setParent(nullptr);
        m_sockets.push_back(socket);
        ++m_connectionCount;
        QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                         [this, socket](const QString& message) { onFrame(socket, message); });
        // Only the greeting is skipped: the socket is already registered and its frames are still
        // handled.
        if (!sendHello) {
            continue;
        }
        json hello = {{"op", 0}, {"d", {{"obsWebSocketVersion", "5.1.0"}, {"rpcVersion", 1}}}};
        if (m_password) {
            hello["d"]["authentication"] = {{"challenge", kChallenge}, {"salt", kSalt}};
        }
        sendJson(socket, hello);
    }
}

void FakeObsServer::onFrame(QWebSocket* socket, const QString& message) {
    // With exceptions off, malformed text gives a discarded value. It is still recorded, so frames
    // and rawFrames keep matching indexes, and the object check below then drops it.
    const json frame = json::parse(message.toStdString(), nullptr, false);
    frames.push_back(frame);
    rawFrames << message;
    if (!frame.is_object() || !frame.contains("d") || !frame["d"].is_object()) {
        return;
    }
    const json& d = frame["d"];
    const int op = frame.value("op", -1);
    if (op == 1) {
        // Without a password any identify is accepted. With one, a missing proof reads as empty
        // and fails like a wrong one: the socket is closed and no op 2 is sent.
        if (m_password && text(d.value("authentication", json())) !=
                              expectedObsProof(*m_password, QString::fromLatin1(kSalt),
                                               QString::fromLatin1(kChallenge))) {
            socket->close(static_cast<QWebSocketProtocol::CloseCode>(4009),
                          QStringLiteral("Authentication failed."));
            return;
        }
        sendJson(socket, {{"op", 2}, {"d", {{"negotiatedRpcVersion", 1}}}});
        return;
    }
    if (op == 6) {
        const Request request{text(d.value("requestType", json())),
                              text(d.value("requestId", json())), d.value("requestData", json())};
        // Recorded before the silence check, so a test can see a request that deliberately gets no
        // answer.
        requests.push_back(request);
        if (!silentTypes.contains(request.type)) {
            answer(socket, request);
        }
    }
}

void FakeObsServer::respond(const Request& request, bool result, const json& responseData,
                            const Failure& failure) {
    // A failure without a code gets 0 only for a moment; the key is then erased, so the client
    // sees a status with no code at all.
    json status = {{"result", result}, {"code", result ? 100 : failure.code.value_or(0)}};
    if (!result && !failure.code) {
        status.erase("code");
    }
    if (failure.comment) {
        status["comment"] = failure.comment->toStdString();
    }
    json d = {{"requestType", request.type.toStdString()},
              {"requestId", request.id.toStdString()},
              {"requestStatus", status}};
    if (result) {
        d["responseData"] = responseData;
    }
    // Goes to all connections; the echoed requestId is what lets a client match it to its request.
    sendToAll(QString::fromStdString(json{{"op", 7}, {"d", d}}.dump()));
}

void FakeObsServer::answer(QWebSocket*, const Request& request) {
    // A configured failure wins before any state changes: a failing StartRecord leaves recording
    // as it was.
    const auto failure = failures.find(request.type);
    if (failure != failures.end()) {
        respond(request, false, {}, failure->second);
        return;
    }
    const QString& type = request.type;
    // Request types not listed below succeed with an empty object rather than null.
    json data = json::object();
    if (type == QStringLiteral("GetRecordStatus")) {
        data = {{"outputActive", recording}};
    } else if (type == QStringLiteral("GetReplayBufferStatus")) {
        data = {{"outputActive", replayActive}};
    } else if (type == QStringLiteral("StartReplayBuffer")) {
        if (!replayStartable) {
            respond(request, false, {}, {500, QStringLiteral("replay buffer unavailable")});
            return;
        }
        replayActive = true;
    } else if (type == QStringLiteral("GetProfileParameter")) {
        const QString name = text(request.data.value("parameterName", json()));
        if (name == QStringLiteral("Mode")) {
            data = {{"parameterValue", outputMode.toStdString()},
                    {"defaultParameterValue", "Simple"}};
        } else {
            // Every parameter name other than Mode gets the replay length.
            data = {{"parameterValue", replayLength}, {"defaultParameterValue", "20"}};
        }
    } else if (type == QStringLiteral("StartRecord")) {
        recording = true;
    } else if (type == QStringLiteral("StopRecord")) {
        // The state changes before the response goes out, so a status request sent on receiving it
        // already sees the recording stopped.
        recording = false;
        data = {{"outputPath", nextRecordingPath.toStdString()}};
    } else if (type == QStringLiteral("SaveReplayBuffer")) {
        // The response first, then the event, as OBS does once the file is written.
        respond(request, true, data);
        if (replaySavedPath) {
            sendEvent(QStringLiteral("ReplayBufferSaved"),
                      {{"savedReplayPath", replaySavedPath->toStdString()}});
        }
        // The response has been sent already; falling through would send a second one.
        return;
    }
    respond(request, true, data);
    // Sent after the response and with the same path, so a client may learn the file from either;
    // turning sendStopEvent off leaves only the response.
    if (type == QStringLiteral("StopRecord") && sendStopEvent) {
        sendEvent(QStringLiteral("RecordStateChanged"),
                  {{"outputActive", false},
                   {"outputState", "OBS_WEBSOCKET_OUTPUT_STOPPED"},
                   {"outputPath", nextRecordingPath.toStdString()}});
    }
}

void FakeObsServer::sendToAll(const QString& message) {
    for (QWebSocket* socket : m_sockets) {
        if (socket->state() == QAbstractSocket::ConnectedState) {
            socket->sendTextMessage(message);
        }
    }
}

void FakeObsServer::sendEvent(const QString& type, const json& data) {
    sendToAll(QString::fromStdString(
        json{{"op", 5},
             {"d", {{"eventType", type.toStdString()}, {"eventIntent", 64}, {"eventData", data}}}}
            .dump()));
}

// Drops the connections without a closing handshake, as a lost connection would, whereas closeAll
// sends the client a close code.
void FakeObsServer::abortAll() {
    for (QWebSocket* socket : m_sockets) {
        socket->abort();
    }
}

void FakeObsServer::closeAll(int code) {
    for (QWebSocket* socket : m_sockets) {
        socket->close(static_cast<QWebSocketProtocol::CloseCode>(code));
    }
}

}  // namespace varnek::testing
