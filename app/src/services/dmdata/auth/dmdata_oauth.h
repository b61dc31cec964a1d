#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

#include <qcoro/qcorotask.h>

#include "async/deferred.h"

class QTcpServer;
class QTcpSocket;

namespace varnek {

class Clock;

// One pending OAuth2 authorisation with PKCE.
struct DmdataOAuthSession {
    QString clientId{};
    QString redirectUri{};
    QString state{};
    QString codeVerifier{};
    QString authorizationUri{};
};

// The loopback end of the browser redirect: a server on 127.0.0.1 that waits
// for the redirect of its own binding and then closes. Other requests, from
// whatever program reaches the port, are answered and change nothing.
class DmdataOAuthCallback : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kWaitLimitMs = 300'000;

    // Takes a server already listening.
    DmdataOAuthCallback(Clock& clock, std::unique_ptr<QTcpServer> server);
    ~DmdataOAuthCallback() override;

    quint16 port() const { return m_port; }
    bool isListening() const;

    // The code of the redirect to the callback path with the expected state,
    // within 300 s of the clock. The browser gets a short page with the
    // outcome. Fails with DmdataException: the service's refusal, a redirect
    // without a usable code, or, for any other failure (the time limit
    // included), "等待授权回调失败：" and its reason.
    QCoro::Task<QString> waitForCode(QString expectedState);
    // Stops listening at once; a wait under way fails.
    void close();

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& target);
    void closeServer();

    Clock& m_clock;
    std::unique_ptr<QTcpServer> m_server;
    quint16 m_port = 0;
    QString m_expectedState;
    // Holds the judged request: the code, or the refusal.
    std::shared_ptr<Deferred<QString>> m_outcome;
};

namespace dmdata_oauth {

// The code challenge of a verifier: base64url of its SHA-256, without padding.
QString codeChallenge(const QString& verifier);
// byteCount bytes of the system's secure random source as base64url without padding.
QString randomToken(int byteCount);

}  // namespace dmdata_oauth
}  // namespace varnek
