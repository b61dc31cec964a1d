#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace varnek {

// One pending OAuth2 authorisation with PKCE.
struct DmdataOAuthSession {
    QString clientId{};
    QString redirectUri{};
    QString state{};
    QString codeVerifier{};
    QString authorizationUri{};
};

// The DMDATA credentials holder: an API key or an OAuth2 authorisation.
class DmdataAuth {
public:
    virtual ~DmdataAuth() = default;

    virtual QCoro::Task<DmdataOAuthSession> beginOAuth() = 0;
};

}  // namespace varnek
