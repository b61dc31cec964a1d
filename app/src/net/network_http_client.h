#pragma once

#include <QObject>
#include <QSslConfiguration>

#include "net/http_client.h"

class QNetworkAccessManager;

namespace varnek {

// HTTP/1.1 over QNetworkAccessManager: HTTP/2 off, redirects never followed,
// the given TLS trust on every request.
class NetworkHttpClient final : public QObject, public HttpClient {
    Q_OBJECT
public:
    explicit NetworkHttpClient(QSslConfiguration tls, QObject* parent = nullptr);
    ~NetworkHttpClient() override;

    QCoro::Task<StreamedResponse> send(PreparedRequest request, QObject* scope = nullptr) override;
    void close() override;

private:
    QSslConfiguration m_tls;
    QNetworkAccessManager* m_network;
    bool m_closed = false;
};

}  // namespace varnek
