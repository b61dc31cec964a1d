#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "support/servers/tls_identity.h"

namespace varnek::testing {

struct HttpRequest {
    QByteArray method;
    QByteArray target;
    // Header names in lower case.
    std::map<QByteArray, QByteArray> headers;
    // Every header line as sent, in order, names as written.
    QList<QPair<QByteArray, QByteArray>> headerLines;
    QByteArray body;
};

struct HttpResponse {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// A small HTTP/1.1 server on 127.0.0.1, plain or over TLS, for tests of
// network clients. Each request is answered by the handler; a handler that
// answers nothing holds the request until the test answers it.
class LocalHttpServer : public QTcpServer {
public:
    using Handler = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

    explicit LocalHttpServer(std::optional<TlsIdentity> tls = std::nullopt);

    // scheme://127.0.0.1:port
    QUrl baseUrl() const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const std::vector<HttpRequest>& requests() const { return m_requests; }
    // Connections accepted so far.
    std::size_t connections() const { return m_connections; }
    // Spins the event loop until count requests have arrived (false after a few seconds).
    bool waitForRequests(std::size_t count);
    // Answers every held request.
    void answerHeld(const HttpResponse& response);
    // Held requests whose client is still connected.
    std::size_t heldRequests() const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readFrom(QTcpSocket* socket);
    static void write(QTcpSocket* socket, const HttpResponse& response);

    std::optional<TlsIdentity> m_tls;
    Handler m_handler;
    std::vector<HttpRequest> m_requests;
    std::size_t m_connections = 0;
    std::map<QTcpSocket*, QByteArray> m_buffers;
    std::vector<QPointer<QTcpSocket>> m_held;
};

}  // namespace varnek::testing
