/*
 * Drives the account page through its update card, its notices, its error texts and the changes
 * that a new policy brings. A test sets the service's state or client config first, opens the page
 * with showPage and reads the widgets by object name. showPage(true) opens the screen where
 * signing in is required, showPage(false) the ordinary page, and several expectations differ
 * between the two. After the page is open, refreshPolicy brings a changed config to it without
 * reopening.
 */
#include <gtest/gtest.h>

#include "account_page/account_page_fixture.h"
#include "ui/account/cloud_error_text.h"
#include "ui/account/cloud_medals_panel.h"

using namespace Qt::StringLiterals;

namespace varnek::testing {
namespace {

// The same build as the running program, whose version the page gives as v2.5.47+86, so this entry
// must never be offered as an update.
const nlohmann::json kUpdate86 = {
    {"version", "2.5.47"},
    {"build", 86},
    {"url", "https://github.com/tervalin/open-varnek2/releases/download/v2.5.47/varnek.zip"},
    {"sha256", std::string(64, 'a')},
    {"summary", "same build"}};

// Only version, build and summary change in the copy. The checksum of 64 letters "a" stays, and
// the card's SHA-256 line is compared with it.
nlohmann::json update87(const char* summary) {
    nlohmann::json update = kUpdate86;
    update["version"] = "2.6.0";
    update["build"] = 87;
    update["summary"] = summary;
    return update;
}

using CloudCenterPageTest = AccountPageFixture;

TEST_F(CloudCenterPageTest, RequiredAndUnreachableWithoutACachedUpdate) {
    // The service goes down before the page opens, so the very first policy request fails and
    // nothing has been cached.
    standin->setDown(true);
    showPage(true);
    // checked is true after a failed request too: it tells that an answer or a failure is in, not
    // that the service was reached.
    ASSERT_TRUE(cloud().checked);
    EXPECT_FALSE(shown(u"updateCard"_s));
    EXPECT_EQ(textOf(u"pageTitle"_s), u"Account & updates"_s);
    EXPECT_EQ(textOf(u"requiredHint"_s), u"Sign in or create an account to continue."_s);
    EXPECT_EQ(textOf(u"noticeText"_s), u"Unable to reach the service. Try again later."_s);
    EXPECT_TRUE(shown(u"retry"_s));
    EXPECT_FALSE(shown(u"signInForm"_s));

    // Retry asks again; the answer brings the form and its first captcha by itself.
    standin->setDown(false);
    click(u"retry"_s);
    ASSERT_TRUE(waitForCaptcha());
    EXPECT_TRUE(shown(u"signInForm"_s));
    EXPECT_FALSE(shown(u"accountNotice"_s));
}

TEST_F(CloudCenterPageTest, ACachedUpdateStaysOfferedWhileTheServiceIsUnreachable) {
    // The order makes the cache: the config is fetched while the service is up, and only then does
    // the service go down. Reversed, there would be no update to keep offering.
    writeClientConfig({{"update", update87("newer")}});
    refreshPolicy();
    standin->setDown(true);
    showPage(true);
    ASSERT_FALSE(cloud().online);
    EXPECT_TRUE(shown(u"updateCard"_s));
    EXPECT_EQ(textOf(u"currentVersion"_s), u"Current version v2.5.47+86 LTS"_s);
    EXPECT_EQ(textOf(u"updateStatus"_s), u"Update available: 2.6.0+87"_s);
    EXPECT_EQ(textOf(u"updateSummary"_s), u"newer"_s);
    EXPECT_TRUE(shown(u"openDownload"_s));
    EXPECT_EQ(textOf(u"updateSha256"_s), u"SHA-256  "_s + QString(64, u'a'));
    // standin is static, as the captureless lambda further down shows, so the service is brought
    // up again and not left down behind this test.
    standin->setDown(false);
}

// Build 86 against 86 is no update, while 87 is one. The ordinary page still shows the card and
// says so; the required screen leaves the card out unless there is something to download.
TEST_F(CloudCenterPageTest, AnUpdateOfThisBuildIsNoUpdate) {
    writeClientConfig({{"update", kUpdate86}});
    showPage(false);
    EXPECT_TRUE(shown(u"updateCard"_s));
    EXPECT_EQ(textOf(u"updateStatus"_s), u"No update available"_s);
    EXPECT_FALSE(shown(u"openDownload"_s));
    EXPECT_FALSE(shown(u"updateSha256"_s));

    // The old page goes before the next one is opened, so that the lookups by object name find the
    // new page's widgets.
    stack.reset();
    showPage(true);
    EXPECT_FALSE(shown(u"updateCard"_s));

    // A newer one without a summary: no paragraph for it.
    stack.reset();
    // No refreshPolicy is called here; the checks below rely on the newly opened page picking up
    // this config.
    writeClientConfig({{"update", update87("")}});
    showPage(true);
    EXPECT_TRUE(shown(u"updateCard"_s));
    EXPECT_FALSE(shown(u"updateSummary"_s));
    EXPECT_TRUE(shown(u"openDownload"_s));
}

TEST_F(CloudCenterPageTest, AccountsPausedOrInMaintenance) {
    writeClientConfig({{"disabledFeatures", {"account"}}});
    showPage(false);
    EXPECT_EQ(textOf(u"noticeText"_s), u"Accounts are currently unavailable."_s);
    EXPECT_FALSE(shown(u"retry"_s)) << "only the gate's screen retries";
    EXPECT_FALSE(shown(u"signInForm"_s));
    // With accounts paused, not even a captcha may be requested.
    EXPECT_EQ(requestCount(u"GET /v1/accounts/captcha 200"_s), 0);

    // Maintenance keeps a signed-in user's panel and shuts the door to everybody else.
    // The ordinary page fetches no captcha by itself once accounts come back: the user asks.
    writeClientConfig(nlohmann::json::object());
    // An empty config lifts the pause while the page stays open.
    refreshPolicy();
    EXPECT_FALSE(captchaShown());
    click(u"reloadCaptcha"_s);
    ASSERT_TRUE(waitForCaptcha());
    submitCredentials(demoAccount().user, demoAccount().password);
    ASSERT_TRUE(eventually([this] { return shown(u"accountPanel"_s); }));
    writeClientConfig({{"accountMaintenance", true}});
    refreshPolicy();
    // The user signed in before maintenance began, so the panel stays. Only signing out leads to
    // the notice, since the form is not offered again.
    EXPECT_TRUE(shown(u"accountPanel"_s));
    click(u"signOut"_s);
    ASSERT_TRUE(eventually([this] { return shown(u"accountNotice"_s); }));
    EXPECT_EQ(textOf(u"noticeText"_s), u"Accounts are currently unavailable."_s);
    EXPECT_FALSE(shown(u"pageError"_s)) << "no error line beside the row";
}

TEST_F(CloudCenterPageTest, ErrorTextsOfTheTableAndOfUnknownCodes) {
    struct Case {
        QStringView code;
        TextLanguage language;
        QStringView text;
    };
    // Rows are spread over the four languages instead of covering each code in each.
    // "quota_exceeded" and the empty code have no text of their own and get the one used for
    // "network".
    const Case cases[] = {
        {u"invalid_captcha", TextLanguage::en,
         u"The verification code was incorrect or expired. Use a new code."},
        {u"account_disabled", TextLanguage::zh, u"账户服务暂不可用。"},
        {u"ip_blocked", TextLanguage::ja,
         u"このデバイスまたはネットワークからのアクセスは制限されています。"},
        {u"avatar_invalid", TextLanguage::ko,
         u"이미지 크기, 닉네임, 소개 및 색상 형식을 확인하세요."},
        {u"session_storage_failed", TextLanguage::en,
         u"You\u2019re signed in, but this device couldn\u2019t save your session."},
        {u"update_required", TextLanguage::zh, u"需要更新才能继续"},
        {u"network", TextLanguage::en, u"Unable to reach the service. Try again later."},
        {u"quota_exceeded", TextLanguage::ko,
         u"서비스에 연결할 수 없습니다. 나중에 다시 시도하세요."},
        {u"", TextLanguage::en, u"Unable to reach the service. Try again later."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toString().toStdString());
        EXPECT_EQ(cloudErrorText(c.code, c.language), c.text);
    }
}

TEST_F(CloudCenterPageTest, ASecondActionWhileOneRunsIsIgnored) {
    showPage(false);
    ASSERT_TRUE(waitForCaptcha());
    // Counted after the opening captcha has arrived, so the final before + 1 stands for the held
    // request alone.
    const int before = requestCount(u"GET /v1/accounts/captcha 200"_s);
    // The service holds its answer to the captcha request until release(), which keeps the action
    // running for as long as the test needs.
    standin->arm({{"on", "api"}, {"path", "/v1/accounts/captcha"}, {"hold", true}});
    click(u"reloadCaptcha"_s);
    // Waiting for the held request proves that the action has reached the service before the other
    // clicks are tried.
    ASSERT_TRUE(eventually([] { return standin->state().value("heldRequests", 0) == 1; }));
    EXPECT_FALSE(find<QPushButton>(u"reloadCaptcha"_s)->isEnabled());
    // Neither a click on a disabled control nor a call behind its back starts another action.
    click(u"checkForUpdates"_s);
    click(u"reloadCaptcha"_s);
    find<QLineEdit>(u"captchaCode"_s)->setFocus();
    QTest::keyClick(find<QLineEdit>(u"captchaCode"_s), Qt::Key_Return);
    standin->release();
    ASSERT_TRUE(waitForCaptcha());
    ASSERT_TRUE(waitIdle());
    // One captcha request more and no second policy request: the clicks made meanwhile were
    // dropped, not queued to run after the release.
    EXPECT_EQ(requestCount(u"GET /v1/accounts/captcha 200"_s), before + 1);
    EXPECT_EQ(requestCount(u"GET /v1/client-config 200"_s), 1) << "the first policy request only";
}

TEST_F(CloudCenterPageTest, UpdateRequiredAlsoRefreshesThePolicy) {
    showPage(false);
    ASSERT_TRUE(waitForCaptcha());
    const int policies = requestCount(u"GET /v1/client-config 200"_s);
    // The captcha request is answered with HTTP 426 and the code update_required. The page must
    // show the error and also ask for the policy again.
    standin->arm({{"on", "api"},
                  {"path", "/v1/accounts/captcha"},
                  {"status", 426},
                  {"code", "update_required"}});
    click(u"reloadCaptcha"_s);
    ASSERT_TRUE(eventually([this] { return textOf(u"formError"_s) == u"Update required"_s; }));
    // The policy request follows on its own time after the error text, so its count is waited for
    // rather than read once.
    EXPECT_TRUE(eventuallyEquals([&] { return requestCount(u"GET /v1/client-config 200"_s); },
                                 policies + 1));
}

TEST_F(CloudCenterPageTest, MedalsFollowThePolicyWithoutReopening) {
    showPage(false);
    ASSERT_TRUE(waitForCaptcha());
    submitCredentials(demoAccount().user, demoAccount().password);
    ASSERT_TRUE(eventually([this] { return shown(u"accountPanel"_s); }));
    EXPECT_NE(page->findChild<CloudMedalsPanel*>(), nullptr);
    EXPECT_EQ(textOf(u"profileTitle"_s), u"Demo"_s);
    EXPECT_EQ(textOf(u"profileSubtitle"_s), u"@demo"_s);

    // findChild searches the object tree, so a panel that was merely hidden would still be found
    // and fail the next check. The panel has to be gone, and it has to be built anew once the
    // feature returns.
    writeClientConfig({{"disabledFeatures", {"achievements"}}});
    refreshPolicy();
    EXPECT_EQ(page->findChild<CloudMedalsPanel*>(), nullptr);
    writeClientConfig(nlohmann::json::object());
    refreshPolicy();
    EXPECT_NE(page->findChild<CloudMedalsPanel*>(), nullptr);
}

}  // namespace
}  // namespace varnek::testing
