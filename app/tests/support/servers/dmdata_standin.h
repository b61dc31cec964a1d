#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWebSocketServer>

#include <map>
#include <memory>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "support/feed/gzip_bytes.h"
#include "support/servers/local_http_server.h"
#include "support/servers/tls_identity.h"

class QWebSocket;

namespace varnek::testing {

// A local stand-in of DMDATA for one test: the OAuth2 authorisation host
// (authorisation page, token endpoint with PKCE S256, revocation), the REST
// API host (contracts, socket start and close) and the realtime WebSocket
// ("dmdata.v2"), each on its own TLS port of 127.0.0.1 under one throw-away
// certificate. It checks what clients send and lists what it found wrong in
// findings(); the test drives the socket's messages itself.
class DmdataStandin : public QObject {
    Q_OBJECT
public:
    DmdataStandin();
    ~DmdataStandin() override;

    QUrl authBase() const { return m_authHost.baseUrl(); }
    QUrl apiBase() const { return m_apiHost.baseUrl(); }
    // TLS settings that trust the stand-in's certificate and nothing else.
    QSslConfiguration clientTrust() const { return m_identity.clientTrust(); }

    // Accounts: a registered public OAuth client and the API keys accepted.
    void addClient(const QString& clientId) { m_clients.insert(clientId); }
    void addApiKey(const QString& key) { m_apiKeys.insert(key); }
    // The items of GET /v2/contract.
    nlohmann::json contracts = nlohmann::json::array();

    // How the authorisation page answers: a code, or this OAuth error.
    std::optional<QString> refuseAuthorization{};
    // Leaves "expires_in" / "refresh_token" out of token answers.
    bool omitExpiresIn = false;
    bool omitRefreshToken = false;
    // Every access token issued so far stops being accepted (answers 401).
    void expireAccessTokens();
    // Every refresh token issued so far is refused from now on.
    void forgetRefreshTokens() { m_refreshTokens.clear(); }
    // The next count API requests are answered 401 whatever their token.
    int rejectNextApiRequests = 0;
    // API requests get no answer while set.
    bool holdApiRequests = false;
    // The next API request is answered with this status and body.
    std::optional<HttpResponse> nextApiAnswer{};

    // Requests each host received.
    const std::vector<HttpRequest>& authRequests() const { return m_authHost.requests(); }
    const std::vector<HttpRequest>& apiRequests() const { return m_apiHost.requests(); }
    // Revoked tokens, in order.
    QStringList revoked;
    // Server-side sockets open now.
    std::set<qint64> openSockets;
    // Requests the stand-in judged wrong, one line each.
    QStringList findings;

    // Realtime channels connected now, oldest first.
    QList<QWebSocket*> channels() const;
    // Text messages received from clients, in order.
    QStringList received;
    void sendToAll(const nlohmann::json& message);
    // Ends every channel from the server's side.
    void closeChannels();

    void setAuthDown(bool down) { m_authDown = down; }

private:
    // The redirect the authorisation page gives for an authorisation address.
    QUrl authorize(const QUrl& authorizationUri);
    std::optional<HttpResponse> answerAuth(const HttpRequest& request);
    std::optional<HttpResponse> answerApi(const HttpRequest& request);
    HttpResponse answerToken(const std::map<QString, QString>& form);
    bool authorised(const HttpRequest& request);
    HttpResponse issueTokens(const QString& clientId, const QString& previousRefresh);
    void acceptChannel();

    struct Grant {
        QString clientId;
        QString redirectUri;
        QString challenge;
    };

    TlsIdentity m_identity;
    LocalHttpServer m_authHost;
    LocalHttpServer m_apiHost;
    QWebSocketServer m_sockets;
    std::set<QString> m_clients;
    std::set<QString> m_apiKeys;
    std::map<QString, Grant> m_grants;
    std::set<QString> m_accessTokens;
    std::map<QString, QString> m_refreshTokens;  // token -> client id
    std::map<QString, qint64> m_tickets;         // ticket -> socket id
    QList<QPointer<QWebSocket>> m_channels;
    qint64 m_nextSocketId = 100;
    int m_issued = 0;
    bool m_authDown = false;
};

// A DMDATA "data" message carrying a JMA telegram, encoded as DMDATA sends it.
struct DmdataEnvelope {
    enum class Packing { Base64Gzip, Base64Zip, PlainText };
    static nlohmann::json data(const QString& id, const QString& type, const QByteArray& xml,
                               Packing packing = Packing::Base64Gzip, bool test = false);
};

// A ZIP archive in memory holding the given entries (name, data) in order.
QByteArray zipBytes(const QList<QPair<QString, QByteArray>>& entries);

}  // namespace varnek::testing
