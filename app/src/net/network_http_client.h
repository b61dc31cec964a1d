#pragma once

#include <QObject>
#include <QSslConfiguration>

#include "net/http_client.h"

class QNetworkAccessManager;

namespace varnek {

class Clock;

// HTTP/1.1 over QNetworkAccessManager: HTTP/2 off, redirects never followed,
// the given TLS trust on every request.
class NetworkHttpClient final : public QObject, public HttpClient {
    Q_OBJECT
public:
    explicit NetworkHttpClient(QSslConfiguration tls, QObject* parent = nullptr);
    ~NetworkHttpClient() override;

    QCoro::Task<StreamedResponse> send(PreparedRequest request, QObject* scope = nullptr) override;
    void close() override;
    // Aborts every later request whose new connection (TCP and TLS) is not up
    // within ms of the clock's time. A request on a connection already open is
    // not timed. The clock must outlive this client.
    void setConnectTimeout(Clock& clock, qint64 ms);

private:
    QSslConfiguration m_tls;
    QNetworkAccessManager* m_network;
    bool m_closed = false;
    // The last refusal of a server's certificate logged, empty once a server answers.
    QString m_lastTlsRefusal;
    Clock* m_connectClock = nullptr;
    qint64 m_connectTimeoutMs = 0;
};

}  // namespace varnek
