#include "dmdata_fixture.h"
#include "support/eventually.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace varnek::testing {

// Members are built in the order of their declaration, so http exists before auth and api share
// it, and auth before api refers to it.
DmdataFixture::DmdataFixture()
    : http(std::make_shared<NetworkHttpClient>(standin.clientTrust())),
      auth(clock, http, standin.authBase(),
           DmdataCredentialStore(secrets,
                                 dataDir.filePath(QStringLiteral("dmdata_credentials.json")))),
      api(clock, auth, http, standin.apiBase()) {}

DmdataFixture::BrowserAnswer DmdataFixture::browse(const QUrl& url) {
    QNetworkAccessManager browser;
    QNetworkRequest request(url);
    request.setSslConfiguration(standin.clientTrust());
    // The redirect must stay unfollowed, as bindByOAuth checks the 302 and visits its Location
    // itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = browser.get(request);
    EXPECT_TRUE(testing::eventually([reply] { return reply->isFinished(); }));
    BrowserAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                         QUrl::fromEncoded(reply->rawHeader("Location")), reply->readAll()};
    reply->deleteLater();
    return answer;
}

void DmdataFixture::bindByOAuth(const QString& clientId) {
    standin.addClient(clientId);
    DmdataOAuthStart start = DmdataAuth::beginOAuth(clientId, clock, standin.authBase());
    // The wait begins before the browser moves; the second visit below brings the code to the
    // callback, and only then is the task awaited.
    QCoro::Task<QString> code = start.callback->waitForCode(start.session.state);
    const BrowserAnswer page = browse(QUrl(start.session.authorizationUri));
    ASSERT_EQ(page.status, 302);
    EXPECT_EQ(browse(page.location).status, 200);
    await(auth.exchangeAuthorizationCode(start.session, await(std::move(code))));
}

}  // namespace varnek::testing
