#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

class QWebSocket;
class QWebSocketServer;

namespace varnek::testing {

// A small obs-websocket version 5 server on 127.0.0.1, written from the protocol:
// greeting (with an authentication challenge when it has a password), checking the
// proof (close 4009 when wrong), and an OBS model answering the recording requests.
class FakeObsServer final : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString type;
        QString id;
        nlohmann::json data;  // null when the request carried none
    };
    struct Failure {
        std::optional<int> code;
        std::optional<QString> comment;
    };

    // With a password the greeting asks for the proof; without, it asks for nothing.
    explicit FakeObsServer(std::optional<QString> password = std::nullopt);
    ~FakeObsServer() override;

    quint16 port() const;

    // The OBS being stood in for.
    bool recording = false;
    bool replayActive = true;
    bool replayStartable = true;
    QString outputMode = QStringLiteral("Simple");
    nlohmann::json replayLength = "10";  // RecRBTime's parameterValue (null: unset)
    QString nextRecordingPath = QStringLiteral("/rec/2026-01-01 00-00-00.mkv");
    std::optional<QString> replaySavedPath = QStringLiteral("/rec/Replay 2026-01-01.mkv");
    bool sendStopEvent = true;
    bool sendHello = true;
    std::map<QString, Failure> failures;  // request type -> refused with this status
    QStringList silentTypes;              // request types never answered

    // What arrived: every text frame, and the requests in order.
    std::vector<nlohmann::json> frames;
    QStringList rawFrames;
    std::vector<Request> requests;
    QStringList requestTypes() const;
    int connectionCount() const { return m_connectionCount; }
    int openConnections() const;

    void sendToAll(const QString& text);
    void sendEvent(const QString& type, const nlohmann::json& data);
    void respond(const Request& request, bool result, const nlohmann::json& responseData,
                 const Failure& failure = {});
    // Drops every connection without a close handshake.
    void abortAll();
    // Closes every connection with a close frame.
    void closeAll(int code);

private:
    void onConnection();
    void onFrame(QWebSocket* socket, const QString& text);
    void answer(QWebSocket* socket, const Request& request);

    std::optional<QString> m_password;
    std::unique_ptr<QWebSocketServer> m_server;
    std::vector<QWebSocket*> m_sockets;
    int m_connectionCount = 0;
};

// obs-websocket's proof for a password, salt and challenge.
QString expectedObsProof(const QString& password, const QString& salt, const QString& challenge);

}  // namespace varnek::testing
