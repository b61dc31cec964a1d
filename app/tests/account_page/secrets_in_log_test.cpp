/*
 * Captures the log while the page registers a user, signs out, fails a sign-in and completes one
 * with a second factor. The passwords, the captcha, the second-factor code and both session tokens
 * are collected on the way. Afterwards none of them may occur in the captured text.
 */
#include <gtest/gtest.h>

#include "account_page/account_page_fixture.h"
#include "support/log_capture.h"
#include "support/task_wait.h"

using namespace Qt::StringLiterals;

namespace varnek::testing {
namespace {

using SecretsInLogTest = AccountPageFixture;

// Everything the program logs over a registration, a sign-out, a refused and then a
// two-step sign-in holds none of the secrets typed or received.
TEST_F(SecretsInLogTest, NoPasswordCodeOrTokenIsLogged) {
    const QString password = u"Pässwörd-of-the-new-user"_s;
    const QString secondFactor = u"918273"_s;
    const QString sixDigitCaptcha = u"864209"_s;
    QStringList tokens;
    // Reads the token from the stored session's JSON. at() throws if there is none, so a session
    // without a token fails the test instead of going unnoticed.
    const auto storedToken = [this] {
        const QString stored =
            settle(secrets->read(QString::fromLatin1(CloudAccount::kSessionKey))).value;
        return QString::fromStdString(
            nlohmann::json::parse(stored.toStdString()).at("token").get<std::string>());
    };
    LogCapture log;
    {
        standin->setCaptchaCode(sixDigitCaptcha);
        showPage(false);
        ASSERT_TRUE(waitForCaptcha());
        click(u"registerMode"_s);
        // submitCredentials takes no captcha argument, so the fixture's code has to match the one
        // the service was just given.
        captchaCode = sixDigitCaptcha;
        submitCredentials(u"fresh_user"_s, password);
        // Waiting for idle as well as for the panel lets the session be stored before storedToken
        // reads it.
        ASSERT_TRUE(eventually([this] { return shown(u"accountPanel"_s) && idle(); }));
        tokens.append(storedToken());
        click(u"signOut"_s);
        ASSERT_TRUE(eventually([this] { return shown(u"signInForm"_s) && idle(); }));

        click(u"signInMode"_s);
        standin->addAccount({{"username", "guarded"},
                             {"password", password.toStdString()},
                             {"twoStepCode", secondFactor.toStdString()}});
        // The captcha on show was spent by the registration, so the next attempt needs a new one.
        click(u"reloadCaptcha"_s);
        ASSERT_TRUE(waitIdle());
        submitCredentials(u"guarded"_s, u"wrong-password-typed"_s);
        ASSERT_TRUE(eventually([this] { return shown(u"formError"_s) && idle(); }));
        submitCredentials(u"guarded"_s, password);
        ASSERT_TRUE(eventually([this] { return shown(u"secondFactorCode"_s) && idle(); }));
        type(u"secondFactorCode"_s, secondFactor);
        click(u"submit"_s);
        ASSERT_TRUE(eventually([this] { return shown(u"accountPanel"_s) && idle(); }));
        tokens.append(storedToken());
    }
    const QStringList typedOrReceived =
        QStringList{password, u"wrong-password-typed"_s, secondFactor, sixDigitCaptcha} + tokens;
    const QString logged = (log.warnings() + log.infos()).join(u'\n');
    // One token from the registration and one from the two-step sign-in; with fewer, the loop
    // would pass without looking for them.
    ASSERT_EQ(tokens.size(), 2);
    for (const QString& secret : typedOrReceived) {
        // contains() is true for an empty string, so an empty secret would be reported as a leak.
        ASSERT_FALSE(secret.isEmpty());
        EXPECT_FALSE(logged.contains(secret)) << secret.toStdString();
    }
}

}  // namespace
}  // namespace varnek::testing
