#pragma once

#include <QString>
#include <QUrl>

#include <memory>

#include <qcoro/qcorotask.h>
#include <nlohmann/json_fwd.hpp>

#include "async/alive_guard.h"
#include "services/dmdata/auth/dmdata_credential_store.h"
#include "services/dmdata/auth/dmdata_credentials.h"
#include "services/dmdata/auth/dmdata_oauth.h"

namespace varnek {

class Clock;
class HttpClient;

// The started OAuth authorisation: the loopback server and the session.
struct DmdataOAuthStart {
    std::unique_ptr<DmdataOAuthCallback> callback;
    DmdataOAuthSession session;
};

// The DMDATA binding: an API key or an OAuth2 authorisation, the header of
// every DMDATA request, token renewal and revocation. Every change is saved
// before the operation that made it completes.
class DmdataAuth {
public:
    static constexpr qint64 kTokenLimitMs = 20'000;
    static constexpr qint64 kRevokeLimitMs = 10'000;

    // authBase: origin of the authorisation host. The client is shared with the REST client.
    DmdataAuth(Clock& clock, std::shared_ptr<HttpClient> client, QUrl authBase,
               DmdataCredentialStore store);

    const DmdataCredentials& credentials() const { return m_credentials; }
    bool isBound() const { return m_credentials.isBound(); }
    // Where beginOAuth sends the browser for this binding.
    const QUrl& authBase() const { return m_authBase; }

    QCoro::Task<void> load();
    QCoro::Task<void> bindApiKey(QString key);
    // Opens the loopback server on 127.0.0.1 (a port the system picks) and
    // prepares the authorisation address with a fresh state and PKCE verifier.
    static DmdataOAuthStart beginOAuth(const QString& clientId, Clock& clock, const QUrl& authBase);
    QCoro::Task<void> exchangeAuthorizationCode(DmdataOAuthSession session, QString code);
    QCoro::Task<void> refreshAccessToken();
    // The Authorization value; renews an OAuth token about to expire first.
    QCoro::Task<QString> authorizationHeader();
    // Revokes an OAuth token (whatever the host answers) and forgets the binding.
    QCoro::Task<void> unbind();

private:
    QCoro::Task<nlohmann::json> postToken(QList<QPair<QString, QString>> fields);
    QCoro::Task<void> revoke(DmdataCredentials record);

    Clock& m_clock;
    std::shared_ptr<HttpClient> m_client;
    QUrl m_authBase;
    DmdataCredentialStore m_store;
    DmdataCredentials m_credentials;
    Lifetime m_lifetime;
};

}  // namespace varnek
