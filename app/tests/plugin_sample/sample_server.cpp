#include "sample_server.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <cstdio>
#include <memory>
#include <string>

namespace {

QByteArray readAll(const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray httpAnswer(const QByteArray& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/x-ndjson\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Answers once the request's head is in, then closes.
void answerRequests(QSslServer& server, const QByteArray& messages) {
    QObject::connect(
        &server, &QTcpServer::pendingConnectionAvailable, &server, [&server, messages] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // Shared, because connect() stores a copy of take: that copy and the direct call
                // below must add to the same buffer.
                auto request = std::make_shared<QByteArray>();
                const auto take = [socket, request, messages] {
                    *request += socket->readAll();
                    if (request->contains("\r\n\r\n")) {
                        // Cleared, so that further bytes do not find the same head again and bring
                        // a second answer.
                        request->clear();
                        socket->write(httpAnswer(messages));
                        // Closes only after the queued answer has been written.
                        socket->disconnectFromHost();
                    }
                };
                QObject::connect(socket, &QTcpSocket::readyRead, socket, take);
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                take();  // what arrived during the handshake
            }
        });
}

void sendLines(QWebSocketServer& server, const QByteArray& messages) {
    QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&server, messages] {
        while (QWebSocket* channel = server.nextPendingConnection()) {
            QObject::connect(channel, &QWebSocket::disconnected, channel, &QObject::deleteLater);
            for (const QByteArray& line : messages.split('\n')) {
                // Blank lines and comments are dropped, so a final newline yields no empty
                // message.
                if (!line.trimmed().isEmpty() && !line.startsWith('#')) {
                    channel->sendTextMessage(QString::fromUtf8(line));
                }
            }
        }
    });
}

}  // namespace

int serveSample(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("serve needs: certificate key messages\n", stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(readAll(argv[2]), QSsl::Pem));
    // Read as an elliptic-curve key; a PEM key of another kind would give a null key.
    tls.setPrivateKey(QSslKey(readAll(argv[3]), QSsl::Ec, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    const QByteArray messages = readAll(argv[4]);

    QSslServer http;
    http.setSslConfiguration(tls);
    answerRequests(http, messages);
    QWebSocketServer webSocket(QStringLiteral("sample"), QWebSocketServer::SecureMode);
    webSocket.setSslConfiguration(tls);
    sendLines(webSocket, messages);
    // No ports are given, so the system picks them and they are known only after this.
    if (!http.listen(QHostAddress::LocalHost) || !webSocket.listen(QHostAddress::LocalHost)) {
        std::fputs("cannot listen on 127.0.0.1\n", stderr);
        return 1;
    }
    const std::string ports = R"({"https": )" + std::to_string(http.serverPort()) + R"(, "wss": )" +
                              std::to_string(webSocket.serverPort()) + "}\n";
    std::fputs(ports.c_str(), stdout);
    // Standard output to a pipe is buffered in blocks; without the flush the line would stay here
    // while exec() runs.
    std::fflush(stdout);
    return app.exec();
}
