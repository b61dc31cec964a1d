/*
 * Holds the one DMDATA credential record in memory, changes it by binding, renewal and unbinding,
 * and turns it into the Authorization header. An OAuth binding takes two steps: beginOAuth opens
 * the loopback server and builds the browser address, then exchangeAuthorizationCode trades the
 * code for tokens, using the same session. Later authorizationHeader renews the token on demand
 * before handing it out. New credentials are put in memory first and then written to the store, so
 * a failing save throws while the new record already serves this run. Methods that write members
 * after a wait check a guard on m_lifetime first.
 */
#include "services/dmdata/auth/dmdata_auth.h"

#include <QTcpServer>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include "clock/clock.h"
#include "net/http_client.h"
#include "services/dmdata/auth/dmdata_callback_request.h"
#include "services/dmdata/auth/dmdata_token_answer.h"
#include "services/dmdata/dmdata_exception.h"
#include "services/dmdata/dmdata_http.h"
#include "services/dmdata/dmdata_protocol.h"

namespace varnek {

namespace {

constexpr int kStateBytes = 24;
constexpr int kVerifierBytes = 48;

const QString kNotBound = QStringLiteral("尚未绑定 DMDATA 账号");

// Replaces whatever path the base has rather than extending it; the base itself stays unchanged
// because a copy is edited.
QUrl dmdataAuthUrl(const QUrl& base, const char* path) {
    QUrl url = base;
    url.setPath(QString::fromLatin1(path));
    return url;
}

}  // namespace

DmdataAuth::DmdataAuth(Clock& clock, std::shared_ptr<HttpClient> client, QUrl authBase,
                       DmdataCredentialStore store)
    : m_clock(clock),
      m_client(std::move(client)),
      m_authBase(std::move(authBase)),
      m_store(std::move(store)) {}

QCoro::Task<void> DmdataAuth::load() {
    const AliveGuard alive(m_lifetime);
    // Awaited into a local, so the member is not written when this object went during the read.
    DmdataCredentials loaded = co_await m_store.load();
    if (alive) {
        m_credentials = std::move(loaded);
    }
}

QCoro::Task<void> DmdataAuth::bindApiKey(QString key) {
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty()) {
        throw DmdataException(QStringLiteral("API Key 不能为空"));
    }
    // Starts from an empty record, so tokens and client data of an earlier OAuth binding do not
    // survive the change to a key.
    DmdataCredentials record;
    record.mode = DmdataAuthMode::apiKey;
    record.apiKey = trimmed;
    record.boundAtMs = m_clock.nowMs();
    m_credentials = record;
    co_await m_store.save(record);
}

// Static, as it changes no binding: everything the second step needs travels in the returned
// session. Throws DmdataException for a blank client id or when no port can be opened.
DmdataOAuthStart DmdataAuth::beginOAuth(const QString& clientId, Clock& clock,
                                        const QUrl& authBase) {
    const QString trimmedId = clientId.trimmed();
    if (trimmedId.isEmpty()) {
        throw DmdataException(QStringLiteral("需要先填写 OAuth Client ID（CId.…）"));
    }
    DmdataOAuthSession session;
    session.clientId = trimmedId;
    session.state = dmdata_oauth::randomToken(kStateBytes);
    // The verifier stays in the session and only its challenge goes into the browser address. The
    // token request later sends the verifier itself, which ties the code to this session.
    session.codeVerifier = dmdata_oauth::randomToken(kVerifierBytes);

    auto server = std::make_unique<QTcpServer>();
    // Port 0 lets the system choose, so the server must be listening before the redirect address
    // can be written.
    if (!server->listen(QHostAddress::LocalHost, 0)) {
        throw DmdataException(QStringLiteral("等待授权回调失败：") + server->errorString());
    }
    session.redirectUri = QStringLiteral("http://127.0.0.1:%1").arg(server->serverPort()) +
                          QLatin1String(dmdata_callback_request::kPath);

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), trimmedId);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("redirect_uri"), session.redirectUri);
    query.addQueryItem(QStringLiteral("response_mode"), QStringLiteral("query"));
    query.addQueryItem(QStringLiteral("scope"), dmdata_protocol::scopeString());
    query.addQueryItem(QStringLiteral("state"), session.state);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("code_challenge"),
                       dmdata_oauth::codeChallenge(session.codeVerifier));
    QUrl authorization = dmdataAuthUrl(authBase, dmdata_protocol::kAuthorizePath);
    authorization.setQuery(query);
    // Fully encoded, so that a space in a value leaves as %20 and the address can be opened as it
    // stands.
    session.authorizationUri = authorization.toString(QUrl::FullyEncoded);

    // The callback owns the listening server from here on; dropping it gives up the port that the
    // redirect address names.
    return {std::make_unique<DmdataOAuthCallback>(clock, std::move(server)), std::move(session)};
}

// Shared by the code exchange and the renewal, which differ only in their fields. Failures of the
// exchange or of the decoding pass through to the caller, before it has changed any credentials.
QCoro::Task<nlohmann::json> DmdataAuth::postToken(QList<QPair<QString, QString>> fields) {
    PreparedRequest request;
    request.method = "POST";
    request.url = dmdataAuthUrl(m_authBase, dmdata_protocol::kTokenPath);
    request.headers.append(
        qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    request.body = dmdata_http::formBody(fields);
    const DmdataAnswer answer =
        co_await dmdata_http::exchange(*m_client, m_clock, std::move(request), kTokenLimitMs);
    co_return dmdata_token::decode(answer);
}

// The session and the code are taken by value, since they are needed in the coroutine's own frame:
// the redirect address and client id are used again after the wait.
QCoro::Task<void> DmdataAuth::exchangeAuthorizationCode(DmdataOAuthSession session, QString code) {
    QList<QPair<QString, QString>> fields;
    fields.append({QStringLiteral("client_id"), session.clientId});
    fields.append({QStringLiteral("grant_type"), QStringLiteral("authorization_code")});
    fields.append({QStringLiteral("code"), code});
    fields.append({QStringLiteral("redirect_uri"), session.redirectUri});
    fields.append({QStringLiteral("code_verifier"), session.codeVerifier});
    const AliveGuard alive(m_lifetime);
    const nlohmann::json response = co_await postToken(std::move(fields));
    if (!alive) {
        co_return;
    }
    // The empty second argument clears the client secret, so renewals of this binding send none.
    // The client id must be set here because refreshAccessToken reads it from the record.
    m_credentials = m_credentials.copyWith(session.clientId, QString(), session.redirectUri);
    m_credentials = m_credentials.withTokenAnswer(response, QString(), m_clock.nowMs());
    co_await m_store.save(m_credentials);
}

// Works from a copy of the record, so the token sent and the fallback given below are the same
// one, whatever happens to the member during the wait.
QCoro::Task<void> DmdataAuth::refreshAccessToken() {
    const DmdataCredentials held = m_credentials;
    if (held.refreshToken.isEmpty()) {
        throw DmdataException(QStringLiteral("没有 refresh token，请重新绑定账号"));
    }
    QList<QPair<QString, QString>> fields;
    fields.append({QStringLiteral("client_id"), held.clientId});
    fields.append({QStringLiteral("grant_type"), QStringLiteral("refresh_token")});
    fields.append({QStringLiteral("refresh_token"), held.refreshToken});
    // A binding made by exchangeAuthorizationCode has no secret; the field is sent only for a
    // record that carries one.
    if (!held.clientSecret.isEmpty()) {
        fields.append({QStringLiteral("client_secret"), held.clientSecret});
    }
    const AliveGuard alive(m_lifetime);
    const nlohmann::json response = co_await postToken(std::move(fields));
    if (!alive) {
        co_return;
    }
    // An answer that leaves out the refresh token keeps the one just used, so the next renewal
    // still has something to send.
    m_credentials = m_credentials.withTokenAnswer(response, held.refreshToken, m_clock.nowMs());
    co_await m_store.save(m_credentials);
}

QCoro::Task<QString> DmdataAuth::authorizationHeader() {
    if (!m_credentials.isBound()) {
        throw DmdataException(kNotBound);
    }
    if (m_credentials.mode == DmdataAuthMode::apiKey) {
        // The key is the user name of Basic authentication and the password is empty, hence the
        // trailing colon: "abc" becomes "abc:" and then "Basic YWJjOg==".
        co_return QStringLiteral("Basic ") +
            QString::fromLatin1((m_credentials.apiKey.toUtf8() + ':').toBase64());
    }
    // Without a refresh token this is false and the held access token goes out as it is. A renewal
    // that fails throws from here, so the caller gets no header.
    if (m_credentials.needsRefresh(m_clock.nowMs())) {
        const AliveGuard alive(m_lifetime);
        co_await refreshAccessToken();
        if (!alive) {
            // A header must be returned or an exception thrown, and the member it would be built
            // from is gone.
            throw ObjectGone();
        }
    }
    // Reached with an empty token when a renewal's answer brought no access token.
    if (m_credentials.accessToken.isEmpty()) {
        throw DmdataException(QStringLiteral("OAuth2 凭证已失效，请重新绑定账号"));
    }
    co_return QStringLiteral("Bearer ") + m_credentials.accessToken;
}

// The host is asked first, while the tokens are still known; memory and store follow. Until the
// revocation ends, the record in memory stays in use.
QCoro::Task<void> DmdataAuth::unbind() {
    const DmdataCredentials held = m_credentials;
    // The binding is forgotten in the store even when this goes meanwhile.
    DmdataCredentialStore store = m_store;
    const AliveGuard alive(m_lifetime);
    // Failures of the request are swallowed in revoke, so the two steps below also run when the
    // host cannot be reached.
    co_await revoke(held);
    if (alive) {
        m_credentials = DmdataCredentials{};
    }
    co_await store.clear();
}

QCoro::Task<void> DmdataAuth::revoke(DmdataCredentials record) {
    // The refresh token is preferred, being the one that can obtain further access tokens.
    const QString token = record.refreshToken.isEmpty() ? record.accessToken : record.refreshToken;
    // An API key has nothing to revoke here, so unbinding it sends no request.
    if (record.mode != DmdataAuthMode::oauth2 || token.isEmpty()) {
        co_return;
    }
    QList<QPair<QString, QString>> fields;
    fields.append({QStringLiteral("client_id"), record.clientId});
    if (!record.clientSecret.isEmpty()) {
        fields.append({QStringLiteral("client_secret"), record.clientSecret});
    }
    fields.append({QStringLiteral("token"), token});
    PreparedRequest request;
    request.method = "POST";
    request.url = dmdataAuthUrl(m_authBase, dmdata_protocol::kRevokePath);
    request.headers.append(
        qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    request.body = dmdata_http::formBody(fields);
    try {
        // The answer is not looked at: a refusal by the host counts the same as a success.
        co_await dmdata_http::exchange(*m_client, m_clock, std::move(request), kRevokeLimitMs);
    } catch (const std::exception&) {
        // The binding is forgotten whatever became of the revocation.
    }
}

}  // namespace varnek
