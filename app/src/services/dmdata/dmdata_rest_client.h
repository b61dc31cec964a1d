#pragma once

#include <QUrl>

#include <functional>
#include <memory>

#include "async/alive_guard.h"
#include "services/dmdata/dmdata_api.h"
#include "services/dmdata/dmdata_http.h"

namespace varnek {

class Clock;
class DmdataAuth;
class HttpClient;

// The DMDATA REST client (API version 2) over HTTPS, authorised by DmdataAuth.
// An OAuth request answered 401 is sent once more after a token refresh.
class DmdataRestClient final : public DmdataApi {
public:
    static constexpr qint64 kRequestLimitMs = 20'000;
    static constexpr qint64 kCloseLimitMs = 15'000;

    // apiBase: origin of the API host. The client is the one the auth uses.
    DmdataRestClient(Clock& clock, DmdataAuth& auth, std::shared_ptr<HttpClient> client,
                     QUrl apiBase);

    QCoro::Task<QList<DmdataContract>> fetchContracts() override;
    QCoro::Task<DmdataSocketTicket> startSocket(DmdataCapabilities capabilities) override;
    QCoro::Task<void> closeSocket(qint64 socketId) override;

private:
    // Sends a request to the API host with the given Authorization value.
    using Builder = std::function<QCoro::Task<DmdataAnswer>(QString authorization)>;

    QCoro::Task<DmdataAnswer> send(Builder builder);
    QCoro::Task<DmdataAnswer> request(QByteArray method, QString path, QByteArray body,
                                      QString authorization, qint64 limitMs);
    QCoro::Task<void> closeQuietly(qint64 socketId);

    Clock& m_clock;
    DmdataAuth& m_auth;
    std::shared_ptr<HttpClient> m_client;
    QUrl m_apiBase;
    Lifetime m_lifetime;
};

}  // namespace varnek
