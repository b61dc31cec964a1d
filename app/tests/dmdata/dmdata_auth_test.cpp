/*
 * Walks the account binding from start to end against a local service run by the fixture.
 * beginOAuth() creates the session secrets and a loopback listener, waitForCode() waits for the
 * browser's redirect, and the code is then exchanged for tokens that go to the secure store. Later
 * tests renew, refuse and revoke those tokens. Time comes from the virtual clock, so limits and
 * expiry are reached by advancing it, and a wait has to be started before the browser step or the
 * advance that ends it.
 */
#include <QTcpServer>
#include <QUrlQuery>

#include "dmdata_fixture.h"
#include "services/dmdata/auth/dmdata_callback_request.h"
#include "services/dmdata/dmdata_protocol.h"
#include "support/qt_printers.h"

namespace varnek::testing {
namespace {

using DmdataAuthTest = DmdataFixture;

// Reads a posted form body into a map; if a name is repeated, the last value stays.
std::map<QString, QString> postedForm(const HttpRequest& request) {
    QByteArray text = request.body;
    // QUrlQuery leaves "+" as it is, while form encoding uses it for a space. Replacing it before
    // decoding keeps a real plus, sent as %2B, intact.
    text.replace('+', "%20");
    std::map<QString, QString> form;
    for (const auto& [name, value] :
         QUrlQuery(QString::fromUtf8(text)).queryItems(QUrl::FullyDecoded)) {
        form[name] = value;
    }
    return form;
}

TEST(DmdataOAuth, SessionCarriesFreshStateVerifierAndTheS256Challenge) {
    // RFC 7636, appendix B.
    EXPECT_EQ(
        dmdata_oauth::codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
        QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));

    VirtualClock clock;
    // The spaces around the client id are there to be trimmed; the session must hold "CId.abc".
    const DmdataOAuthStart first = DmdataAuth::beginOAuth(
        QStringLiteral("  CId.abc "), clock, QUrl(QStringLiteral("https://auth.example")));
    const DmdataOAuthStart second = DmdataAuth::beginOAuth(
        QStringLiteral("CId.abc"), clock, QUrl(QStringLiteral("https://auth.example")));
    // State and verifier have fixed lengths and differ between two sessions for the same client.
    // The 64 characters of the verifier lie within the 43 to 128 that PKCE allows.
    EXPECT_EQ(first.session.state.size(), 32);
    EXPECT_EQ(first.session.codeVerifier.size(), 64);
    EXPECT_NE(first.session.state, second.session.state);
    EXPECT_NE(first.session.codeVerifier, second.session.codeVerifier);
    EXPECT_EQ(first.session.clientId, QStringLiteral("CId.abc"));
    // The address carries the port the listener really holds, so the listener must exist before
    // the authorization address is built.
    EXPECT_EQ(first.session.redirectUri,
              QStringLiteral("http://127.0.0.1:%1/code").arg(first.callback->port()));

    const QUrl address(first.session.authorizationUri);
    EXPECT_EQ(address.toString(QUrl::RemoveQuery),
              QStringLiteral("https://auth.example/account/oauth2/v1/auth"));
    QStringList names;
    for (const auto& item : QUrlQuery(address).queryItems(QUrl::FullyDecoded)) {
        names.append(item.first + u'=' + item.second);
    }
    // The list comparison fixes the order of the parameters as well as their values. The challenge
    // is derived from this session's verifier, while the verifier itself does not appear in the
    // address.
    EXPECT_EQ(names, (QStringList{
                         QStringLiteral("client_id=CId.abc"),
                         QStringLiteral("response_type=code"),
                         QStringLiteral("redirect_uri=") + first.session.redirectUri,
                         QStringLiteral("response_mode=query"),
                         QStringLiteral("scope=") + dmdata_protocol::scopeString(),
                         QStringLiteral("state=") + first.session.state,
                         QStringLiteral("code_challenge_method=S256"),
                         QStringLiteral("code_challenge=") +
                             dmdata_oauth::codeChallenge(first.session.codeVerifier),
                     }));
    // An id of spaces is empty after trimming and is refused before any binding starts.
    EXPECT_THROW(DmdataAuth::beginOAuth(QStringLiteral("  "), clock, QUrl()), DmdataException);
}

TEST_F(DmdataAuthTest, LoopbackRedirectOutcomes) {
    standin.addClient(QStringLiteral("CId.test"));
    struct Case {
        std::optional<QString> refusal;
        int browserStatus;
        QString failure;
    };
    const Case cases[] = {
        {std::nullopt, 200, QString()},
        {QStringLiteral("access_denied"), 400,
         QStringLiteral("授权失败：access_denied user <denied> it")},
    };
    for (const Case& c : cases) {
        standin.refuseAuthorization = c.refusal;
        DmdataOAuthStart start =
            DmdataAuth::beginOAuth(QStringLiteral("CId.test"), clock, standin.authBase());
        // The wait begins before the browser moves, so the listener already knows which state to
        // accept.
        QCoro::Task<QString> code = start.callback->waitForCode(start.session.state);
        // The first visit yields only the redirect; the second call plays the browser following it
        // to the loopback listener.
        const BrowserAnswer redirect = browse(QUrl(start.session.authorizationUri));
        const BrowserAnswer page = browse(redirect.location);
        EXPECT_EQ(page.status, c.browserStatus);
        if (c.failure.isEmpty()) {
            EXPECT_TRUE(await(std::move(code)).startsWith(QStringLiteral("code-")));
            EXPECT_TRUE(QString::fromUtf8(page.body).contains(
                QStringLiteral("<h2>已授权，正在完成绑定…</h2>")));
        } else {
            const std::optional<DmdataException> refusal = refusalOf(std::move(code));
            ASSERT_TRUE(refusal);
            EXPECT_EQ(refusal->message(), c.failure);
            // This refusal came through the browser's address, so there is no HTTP status to
            // report as its code.
            EXPECT_EQ(refusal->code(), std::nullopt);
            // What the service says reaches the browser escaped, never as markup.
            EXPECT_FALSE(page.body.contains("<denied>"));
        }
        // The listener closes after a refusal just as after a success.
        EXPECT_FALSE(start.callback->isListening());
    }
    EXPECT_EQ(standin.findings, QStringList());
}

TEST_F(DmdataAuthTest, OnlyTheRedirectOfThisBindingEndsTheWait) {
    standin.addClient(QStringLiteral("CId.test"));
    DmdataOAuthStart start =
        DmdataAuth::beginOAuth(QStringLiteral("CId.test"), clock, standin.authBase());
    QCoro::Task<QString> code = start.callback->waitForCode(start.session.state);
    const QString port = QString::number(start.callback->port());
    const QString state = start.session.state;
    // Another program on the machine, or a stale browser tab: answered, and nothing changes.
    const struct {
        QString url;
        int status;
    } others[] = {
        {QStringLiteral("http://127.0.0.1:%1/").arg(port), 404},
        {QStringLiteral("http://127.0.0.1:%1/favicon.ico").arg(port), 404},
        {QStringLiteral("http://127.0.0.1:%1/other?state=%2&error=access_denied").arg(port, state),
         404},
        {QStringLiteral("http://127.0.0.1:%1/code?state=wrong&error=access_denied").arg(port), 400},
        {QStringLiteral("http://127.0.0.1:%1/code?error=access_denied").arg(port), 400},
        {QStringLiteral("http://127.0.0.1:%1/code?state=wrong&code=forged").arg(port), 400},
    };
    for (const auto& [url, status] : others) {
        EXPECT_EQ(browse(QUrl(url)).status, status) << url.toStdString();
        EXPECT_FALSE(code.isReady()) << url.toStdString();
        EXPECT_TRUE(start.callback->isListening()) << url.toStdString();
    }
    // After all six strays the genuine redirect must still complete the same wait.
    const BrowserAnswer redirect = browse(QUrl(start.session.authorizationUri));
    EXPECT_TRUE(redirect.location.toString().startsWith(start.session.redirectUri));
    EXPECT_EQ(browse(redirect.location).status, 200);
    EXPECT_TRUE(await(std::move(code)).startsWith(QStringLiteral("code-")));
    EXPECT_FALSE(start.callback->isListening());
}

TEST(DmdataCallbackRequest, OnlyAVisibleAsciiCodeWithTheStateIsHandedOn) {
    const struct {
        const char* target;
        std::optional<QString> code;
        bool settles;
    } cases[] = {
        {"/code?state=s1&code=ACd.abc", QStringLiteral("ACd.abc"), true},
        {"/code?code=a+b%2Bc&state=s1#x", QStringLiteral("a b+c"), true},
        {"/code?state=s2&code=ACd.abc", std::nullopt, false},
        {"/callback?state=s1&code=ACd.abc", std::nullopt, false},
        {"/code/?state=s1&code=ACd.abc", std::nullopt, false},
        {"/code?state=s1&code=", std::nullopt, true},
        {"/code?state=s1&code=a%0Ab", std::nullopt, true},
        {"/code?state=s1&code=%EF%BF%BF", std::nullopt, true},
        {"/code?state=s1&code=%C3%A9", std::nullopt, true},
    };
    for (const auto& [target, code, settles] : cases) {
        const dmdata_callback_request::Verdict verdict =
            dmdata_callback_request::judge(target, QStringLiteral("s1"));
        EXPECT_EQ(verdict.code, code) << target;
        EXPECT_EQ(verdict.settles, settles) << target;
    }
}

TEST_F(DmdataAuthTest, NoRedirectWithinFiveMinutesFailsAndFreesThePort) {
    DmdataOAuthStart start =
        DmdataAuth::beginOAuth(QStringLiteral("CId.test"), clock, standin.authBase());
    QCoro::Task<QString> code = start.callback->waitForCode(start.session.state);
    // One millisecond before the limit the listener must still be open; the next millisecond ends
    // the wait.
    clock.advance(DmdataOAuthCallback::kWaitLimitMs - 1);
    EXPECT_TRUE(start.callback->isListening());
    clock.advance(1);
    const std::optional<DmdataException> refusal = refusalOf(std::move(code));
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->message().startsWith(QStringLiteral("等待授权回调失败：")));
    // The message has to go on after the fixed prefix, so that the user is told a reason.
    EXPECT_GT(refusal->message().size(), QStringLiteral("等待授权回调失败：").size());
    // Listening on the same port succeeds only if the callback has let go of it, even though the
    // callback object still exists.
    QTcpServer again;
    EXPECT_TRUE(again.listen(QHostAddress::LocalHost, start.callback->port()));
}

TEST_F(DmdataAuthTest, CodeExchangeStoresTheTokensOnlyInTheSecureStore) {
    bindByOAuth();
    const DmdataCredentials held = auth.credentials();
    EXPECT_EQ(held.mode, DmdataAuthMode::oauth2);
    EXPECT_EQ(held.clientId, QStringLiteral("CId.test"));
    EXPECT_EQ(held.clientSecret, QString());
    // The token lives for one hour. The virtual clock stands still during the binding, so expiry
    // and binding time can be compared exactly.
    EXPECT_EQ(held.expiresAtMs, clock.nowMs() + 3'600'000);
    EXPECT_EQ(held.boundAtMs, clock.nowMs());
    EXPECT_FALSE(held.refreshToken.isEmpty());
    EXPECT_EQ(held.scope, QStringLiteral("contract.list socket.start"));
    EXPECT_EQ(await(auth.authorizationHeader()), QStringLiteral("Bearer ") + held.accessToken);
    const SecureStore::Result stored =
        QCoro::waitFor(secrets->read(QString::fromLatin1(DmdataCredentialStore::kEntry)));
    // The secure entry holds exactly the JSON of the record in memory, and the data directory must
    // stay without files, so no token is written there in plain form.
    EXPECT_EQ(stored.value, QString::fromStdString(held.toJson().dump()));
    EXPECT_EQ(QDir(dataDir.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(standin.findings, QStringList());

    // The loopback address names the redirect the code was bound to: a code is not reused.
    const std::map<QString, QString> form = postedForm(standin.authRequests().back());
    EXPECT_EQ(form.at(QStringLiteral("grant_type")), QStringLiteral("authorization_code"));
    EXPECT_EQ(form.at(QStringLiteral("code_verifier")).size(), 64);
}

TEST_F(DmdataAuthTest, TokensRenewFiveMinutesBeforeExpiryAndKeepWhatTheAnswerLeavesOut) {
    bindByOAuth();
    const DmdataCredentials bound = auth.credentials();
    // This leaves 300,001 ms of the hour, one more than the renewal margin, so the old token is
    // still used. The next millisecond reaches the margin and triggers the renewal.
    clock.advance(3'600'000 - 300'001);
    EXPECT_EQ(await(auth.authorizationHeader()), QStringLiteral("Bearer ") + bound.accessToken);

    standin.omitExpiresIn = true;
    standin.omitRefreshToken = true;
    clock.advance(1);
    const QString header = await(auth.authorizationHeader());
    const DmdataCredentials renewed = auth.credentials();
    EXPECT_NE(renewed.accessToken, bound.accessToken);
    EXPECT_EQ(header, QStringLiteral("Bearer ") + renewed.accessToken);
    // Without a lifetime in the answer, six hours are assumed. The refresh token and the binding
    // time carry over from the old record.
    EXPECT_EQ(renewed.expiresAtMs, clock.nowMs() + 21'600'000);
    EXPECT_EQ(renewed.refreshToken, bound.refreshToken);
    EXPECT_EQ(renewed.boundAtMs, bound.boundAtMs);
    const std::map<QString, QString> form = postedForm(standin.authRequests().back());
    EXPECT_EQ(form.at(QStringLiteral("grant_type")), QStringLiteral("refresh_token"));
    // This binding has no client secret, so the field is left out rather than sent empty.
    EXPECT_EQ(form.count(QStringLiteral("client_secret")), 0U);
}

TEST_F(DmdataAuthTest, RefusalsCarryTheirFixedTexts) {
    EXPECT_EQ(refusalOf(auth.bindApiKey(QStringLiteral(" \n")))->message(),
              QStringLiteral("API Key 不能为空"));
    // These two refusals need an unbound account, so they come before bindByOAuth().
    EXPECT_EQ(refusalOf(auth.authorizationHeader())->message(),
              QStringLiteral("尚未绑定 DMDATA 账号"));
    EXPECT_EQ(refusalOf(auth.refreshAccessToken())->message(),
              QStringLiteral("没有 refresh token，请重新绑定账号"));

    // A revoked refresh token: the token endpoint's answer, with its status.
    bindByOAuth();
    standin.forgetRefreshTokens();
    const std::optional<DmdataException> refresh = refusalOf(auth.refreshAccessToken());
    ASSERT_TRUE(refresh);
    // Here the code is the HTTP status and the message is the raw answer body, unlike the fixed
    // texts above, which are made locally.
    EXPECT_EQ(refresh->code(), 400);
    EXPECT_EQ(refresh->message(), QStringLiteral(R"({"error":"invalid_grant"})"));
}

TEST_F(DmdataAuthTest, ApiKeyIsTrimmedAndSentAsBasicUser) {
    await(auth.bindApiKey(QStringLiteral("  key-1234  ")));
    EXPECT_EQ(auth.credentials().apiKey, QStringLiteral("key-1234"));
    EXPECT_EQ(auth.credentials().boundAtMs, clock.nowMs());
    // The key is the user name of HTTP Basic with an empty password, hence the colon after it
    // before the Base64 step.
    EXPECT_EQ(await(auth.authorizationHeader()),
              QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("key-1234:").toBase64()));
}

TEST_F(DmdataAuthTest, UnbindRevokesAndForgetsEvenWhenTheHostIsGone) {
    bindByOAuth();
    const QString refresh = auth.credentials().refreshToken;
    await(auth.unbind());
    // Only the refresh token is sent for revocation, and it is read beforehand because unbind()
    // empties the record.
    EXPECT_EQ(standin.revoked, QStringList{refresh});
    EXPECT_EQ(auth.credentials(), DmdataCredentials{});

    bindByOAuth();
    standin.setAuthDown(true);
    // The task is started and held, not awaited at once, so the clock can be advanced while the
    // revocation is still pending. Once the limit passes, unbind() gives up on the host and still
    // forgets the local record.
    QCoro::Task<void> unbinding = auth.unbind();
    clock.advance(DmdataAuth::kRevokeLimitMs);
    await(std::move(unbinding));
    EXPECT_FALSE(auth.isBound());
    EXPECT_FALSE(secrets->contains(QString::fromLatin1(DmdataCredentialStore::kEntry)));
}

}  // namespace
}  // namespace varnek::testing
