#pragma once

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "async/deferred.h"
#include "net/client_pool.h"
#include "net/http_client.h"

namespace varnek {

class Clock;
class Http2Connection;
class PoolLease;

// HTTP/2 over TLS only, many requests multiplexed over few connections: one
// ClientPool per authority, one dial of the whole client at a time. A request
// whose leased connection turns out to be closed is tried once more.
class Http2Client : public QObject, public HttpClient {
    Q_OBJECT
public:
    // Both the TCP and TLS connect, and then the wait for the peer's first
    // SETTINGS frame, are each bounded by this. Only one dial runs at a time,
    // so an unbounded stall would hold up every later request.
    static constexpr qint64 kDialStepLimitMs = 10'000;

    // tls: the trust to check servers against; ALPN is set to "h2" here.
    Http2Client(Clock& clock, QSslConfiguration tls, QObject* parent = nullptr);
    ~Http2Client() override;

    QCoro::Task<StreamedResponse> send(PreparedRequest request, QObject* scope = nullptr) override;
    // Refuses new requests at once and shuts every pool down in the
    // background; the responses still streaming are read to their end first.
    void close() override;
    // Completes when the shutdown started by close() has.
    QCoro::Task<void> whenClosed();

private:
    // scope: the caller's abort scope, null when it gave none; a scope that
    // went away while the request waited for a connection aborts it.
    QCoro::Task<StreamedResponse> attempt(const PreparedRequest& request,
                                          std::optional<QByteArray>& body,
                                          std::optional<QPointer<QObject>> scope);
    QCoro::Task<StreamedResponse> sendOverHttp2(std::shared_ptr<PoolLease> lease,
                                                const PreparedRequest& request,
                                                const QByteArray& body,
                                                std::optional<QPointer<QObject>> scope);
    ClientPool& poolFor(const QUrl& url);
    QCoro::Task<std::unique_ptr<Http2Connection>> dial(QString host, int port);
    QCoro::Task<std::unique_ptr<Http2Connection>> dialNow(const QString& host, int port);
    // Waits for outcome, failing it after the dial step limit with timeoutMessage.
    QCoro::Task<void> waitDialStep(std::shared_ptr<Deferred<void>> outcome,
                                   const QString& timeoutMessage);
    void releaseDialTurn();
    QCoro::Task<void> closeAll(std::shared_ptr<Deferred<void>> result);

    Clock& m_clock;
    QSslConfiguration m_tls;
    std::map<QString, std::unique_ptr<ClientPool>> m_pools;
    std::vector<std::unique_ptr<ClientPool>> m_closingPools;
    bool m_dialing = false;
    std::deque<std::shared_ptr<Deferred<void>>> m_dialTurns;
    std::vector<std::weak_ptr<Deferred<void>>> m_dialSteps;
    bool m_closed = false;
    std::shared_ptr<Deferred<void>> m_closing;
    // The last refusal of a server's certificate logged, empty once a handshake succeeds.
    QString m_lastTlsRefusal;
};

}  // namespace varnek
