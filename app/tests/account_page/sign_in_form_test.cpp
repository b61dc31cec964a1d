/*
 * Exercises the sign-in form: its rules for user name, password and captcha, its switch between
 * signing in and creating an account, the second-factor step, and keyboard use. Tests fill the
 * fields, submit, and look at the notes under the fields, the focus and the requests that the
 * service logged. Input that breaks a rule must be stopped in the form, which the request counts
 * prove. A captcha serves one attempt, so tests that submit more than once wait for a new one or
 * reload it in between.
 */
#include <gtest/gtest.h>

#include <QAction>

#include "account_page/account_page_fixture.h"
#include "ui/detail/segmented_control.h"
#include "ui/widgets/view_theme.h"

using namespace Qt::StringLiterals;

namespace varnek::testing {
namespace {

const QString kUsernameRule = u"Use 3–32 letters, numbers or underscores."_s;
const QString kPasswordRule = u"Use at least 12 characters, up to 256 UTF-8 bytes."_s;
const QString kLogin = u"POST /v1/accounts/login"_s;

class SignInFormTest : public AccountPageFixture {
protected:
    // Reads the service's log from logStart on, so earlier entries do not count. The pattern has
    // no status, so refused sign-ins are counted as well; the space ends the path.
    int logins() {
        const QString log = standin->log().mid(logStart);
        return int(log.count(kLogin + u" "_s));
    }
    // Empty for a missing label as well as for a hidden one. isVisibleTo asks about the label
    // relative to the page, whether or not the page itself is on screen.
    QString note(const QString& field) {
        const auto* label = page->findChild<QLabel*>(field + u"Note"_s);
        return label != nullptr && label->isVisibleTo(page) ? label->text() : QString();
    }
    // The note under a field is in the error colour: its rule failed.
    bool noteFailed(const QString& field) {
        // A hint and a broken rule can have the same wording, as with the password rule, so the
        // colour is what tells them apart.
        const auto* label = page->findChild<QLabel*>(field + u"Note"_s);
        return label != nullptr && label->isVisibleTo(page) &&
               label->palette().color(QPalette::WindowText) == viewTheme(*page)->colors.error;
    }
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    void chooseRegistration() {
        click(u"registerMode"_s);
        ASSERT_EQ(textOf(u"formTitle"_s), u"Create account"_s);
    }
};

TEST_F(SignInFormTest, UserNamesAreCheckedBeforeAnythingIsSentAndSentTrimmed) {
    standin->addAccount({{"username", "good_name"}, {"password", "long-enough-pw"}});
    showPage(true);
    ASSERT_TRUE(waitForCaptcha());
    // Too short at 2, too long at 33, and one with a character outside the allowed set. The
    // password is a valid one, so the user name's rule is what each round tests.
    for (const QString& name : {u"ab"_s, QString(33, u'a'), u"a-b"_s}) {
        SCOPED_TRACE(name.toStdString());
        paste(u"user"_s, name);
        paste(u"password"_s, u"long-enough-pw"_s);
        click(u"submit"_s);
        EXPECT_EQ(note(u"user"_s), kUsernameRule);
    }
    EXPECT_EQ(logins(), 0);

    // From the first submit on, the rule follows the typing.
    paste(u"user"_s, u" good_name "_s);
    // The note goes without another submit. The spaces around the name are no fault because the
    // rule looks at the trimmed text.
    EXPECT_EQ(note(u"user"_s), QString());
    type(u"captchaCode"_s, captchaCode);
    click(u"submit"_s);
    ASSERT_TRUE(eventually([this] { return shown(u"accountPanel"_s); }));
    EXPECT_EQ(textOf(u"profileSubtitle"_s), u"@good_name"_s);
}

TEST_F(SignInFormTest, PasswordsOfTwelveCodePointsAndAtMost256BytesInBothModes) {
    const QString outsideBmp = u"\U0001F600"_s;
    struct Case {
        const char* name;
        QString password;
        bool passes;
    };
    // Length is counted in code points, size in UTF-8 bytes. Twelve emoji are 24 UTF-16 units and
    // 48 bytes and pass; 65 of them are 260 bytes and fail. "  ten-chars " has 12 characters only
    // with its spaces, so trimming it to 9 would refuse it.
    const Case cases[] = {
        {"12 characters outside the BMP", outsideBmp.repeated(12), true},
        {"11 characters", u"eleven-char"_s, false},
        {"256 ASCII", QString(256, u'x'), true},
        {"257 ASCII", QString(257, u'x'), false},
        {"65 four-byte characters", outsideBmp.repeated(65), false},
        {"never trimmed", u"  ten-chars "_s, true},
    };
    showPage(false);
    ASSERT_TRUE(waitForCaptcha());
    paste(u"user"_s, u"demo"_s);
    // Registration comes second on purpose of the ending: the form is still in that mode after the
    // loop, and the last submit creates new_user.
    for (const bool registration : {false, true}) {
        if (registration) {
            chooseRegistration();
            ASSERT_TRUE(waitForCaptcha());
            EXPECT_EQ(note(u"password"_s), kPasswordRule) << "the hint of account creation";
            EXPECT_FALSE(noteFailed(u"password"_s));
        } else {
            EXPECT_EQ(note(u"password"_s), QString()) << "no hint for signing in";
        }
        // Without a captcha code nothing is sent, so each password's check stands alone.
        find<QLineEdit>(u"captchaCode"_s)->clear();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (registration ? " (register)" : " (sign in)"));
            paste(u"password"_s, c.password);
            click(u"submit"_s);
            EXPECT_EQ(noteFailed(u"password"_s), !c.passes);
            // The condition groups as (registration || !c.passes). While registering, the text is
            // there in either case and only its colour changes; while signing in, it appears only
            // on failure.
            EXPECT_EQ(note(u"password"_s), registration || !c.passes ? kPasswordRule : QString());
        }
        // With everything else valid, a refused password still keeps the request at home.
        type(u"captchaCode"_s, captchaCode);
        // Passing passwords are left out here, because with the captcha filled in they would
        // really be sent.
        for (const Case& c : cases) {
            if (!c.passes) {
                paste(u"password"_s, c.password);
                click(u"submit"_s);
            }
        }
        EXPECT_EQ(find<QLineEdit>(u"captchaCode"_s)->text(), captchaCode) << "no captcha used up";
    }
    EXPECT_EQ(logins(), 0);
    // Neither mode has sent anything: no sign-in of any status, and no registration refused by the
    // service.
    EXPECT_EQ(requestCount(u"POST /v1/accounts/register 400"_s), 0);

    // A passing password leaves the program only with the rest valid too: the stand-in's rules
    // agree with the form's.
    paste(u"user"_s, u"new_user"_s);
    paste(u"password"_s, outsideBmp.repeated(12));
    click(u"submit"_s);
    // On failure, the form's error and all its notes are printed, since any one of them could have
    // stopped the submit.
    ASSERT_TRUE(eventually([this] { return shown(u"accountPanel"_s); }))
        << textOf(u"formError"_s).toStdString() << " / " << note(u"captchaCode"_s).toStdString()
        << " / " << note(u"user"_s).toStdString() << " / " << note(u"password"_s).toStdString();
    EXPECT_EQ(textOf(u"profileSubtitle"_s), u"@new_user"_s);
}

TEST_F(SignInFormTest, CaptchaOfSixDigitsAndOnlyDigitsTyped) {
    // Set before the page opens, so that its first captcha already has six digits and the field's
    // limit and note follow.
    standin->setCaptchaCode(u"135790"_s);
    showPage(true);
    ASSERT_TRUE(waitForCaptcha());
    EXPECT_EQ(note(u"captchaCode"_s), u"Enter the 6 digits shown in the image."_s);
    // Without the letters this is 1357908. The field takes six digits, so the 8 is dropped and
    // 135790 remains.
    type(u"captchaCode"_s, u"1a3b5c7d9e0f8"_s);
    EXPECT_EQ(find<QLineEdit>(u"captchaCode"_s)->text(), u"135790"_s)
        << "letters do not appear, and six digits at most";
    paste(u"user"_s, demoAccount().user);
    paste(u"password"_s, demoAccount().password);
    click(u"submit"_s);
    EXPECT_TRUE(eventually([this] { return scope.watch(cloudAccountProvider)->has_value(); }));

    // Five digits again: a sixth cannot be typed.
    standin->setCaptchaCode(std::nullopt);
    stack.reset();
    // Runs the pending deleteLater calls now, so nothing of the old page is left to react when the
    // account is signed out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With no page open there is no button to press, so the sign-out goes directly through the
    // provider.
    scope.read(cloudAccountProvider).logout();
    ASSERT_TRUE(eventually([this] { return !scope.watch(cloudAccountProvider)->has_value(); }));
    showPage(true);
    ASSERT_TRUE(waitForCaptcha());
    type(u"captchaCode"_s, u"123456"_s);
    EXPECT_EQ(find<QLineEdit>(u"captchaCode"_s)->text(), u"12345"_s);
}

TEST_F(SignInFormTest, ARefusedCaptchaBringsANewOneAndTheFocus) {
    showPage(true);
    ASSERT_TRUE(waitForCaptcha());
    const int captchas = requestCount(u"GET /v1/accounts/captcha 200"_s);
    paste(u"user"_s, demoAccount().user);
    paste(u"password"_s, demoAccount().password);
    type(u"captchaCode"_s, u"00000"_s);
    click(u"submit"_s);
    ASSERT_TRUE(eventually([this] {
        return textOf(u"formError"_s) ==
               u"The verification code was incorrect or expired. Use a new code."_s;
    }));
    ASSERT_TRUE(waitIdle());
    // Exactly one new captcha is fetched after the refusal, without the user asking.
    EXPECT_EQ(requestCount(u"GET /v1/accounts/captcha 200"_s), captchas + 1);
    EXPECT_TRUE(captchaShown());
    EXPECT_EQ(find<QLineEdit>(u"captchaCode"_s)->text(), QString());
    // focusWidget() on the window gives the widget that would have the focus, even if the test's
    // window is not the active one.
    EXPECT_EQ(page->window()->focusWidget(), find<QLineEdit>(u"captchaCode"_s));
    EXPECT_EQ(find<QLineEdit>(u"user"_s)->text(), demoAccount().user);
}

TEST_F(SignInFormTest, SessionStorageFailedSignsInWithoutANewCaptcha) {
    // The installation key is made and kept by the first sign-in; the store fails after it.
    showPage(false);
    ASSERT_TRUE(waitForCaptcha());
    submitCredentials(demoAccount().user, demoAccount().password);
    ASSERT_TRUE(eventually([this] { return shown(u"accountPanel"_s) && idle(); }));
    click(u"signOut"_s);
    ASSERT_TRUE(eventually([this] { return shown(u"signInForm"_s) && idle(); }));
    // The store fails only from here on. Failing earlier would also hit the installation key,
    // which the first sign-in has already stored.
    secrets->setAvailable(false);
    // The captcha left from the first sign-in is used up, so another is loaded before the count
    // below is taken.
    click(u"reloadCaptcha"_s);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(waitForCaptcha());

    const int captchas = requestCount(u"GET /v1/accounts/captcha 200"_s);
    submitCredentials(demoAccount().user, demoAccount().password);
    ASSERT_TRUE(eventually([this] { return shown(u"accountPanel"_s) && idle(); }));
    // The sign-in itself holds, so the error stands on the page beside the account panel and not
    // in the form.
    EXPECT_TRUE(shown(u"pageError"_s));
    EXPECT_EQ(textOf(u"pageError"_s),
              u"You\u2019re signed in, but this device couldn\u2019t save your session."_s);
    // The failure came after the captcha had done its work, so none is fetched in its place.
    EXPECT_EQ(requestCount(u"GET /v1/accounts/captcha 200"_s), captchas);
}

TEST_F(SignInFormTest, SecondFactorAndBackToSignIn) {
    standin->addAccount(
        {{"username", "two_step"}, {"password", "long-enough-pw"}, {"twoStepCode", "123456"}});
    showPage(true);
    ASSERT_TRUE(waitForCaptcha());
    submitCredentials(u"two_step"_s, u"long-enough-pw"_s);
    ASSERT_TRUE(
        eventually([this] { return textOf(u"formTitle"_s) == u"Two-step verification"_s; }));
    ASSERT_TRUE(waitIdle());
    // The second step reuses the submit button under another text. The password and the captcha
    // code are cleared, and the modes cannot be switched until the step is over.
    EXPECT_EQ(find<QPushButton>(u"submit"_s)->text(), u"Verify"_s);
    EXPECT_EQ(find<QLineEdit>(u"password"_s)->text(), QString());
    EXPECT_EQ(find<QLineEdit>(u"captchaCode"_s)->text(), QString());
    EXPECT_EQ(page->window()->focusWidget(), find<QLineEdit>(u"secondFactorCode"_s));
    EXPECT_FALSE(shown(u"registerMode"_s));

    // An empty code is refused here; a wrong one there, and the step stays.
    click(u"submit"_s);
    EXPECT_EQ(note(u"secondFactorCode"_s),
              u"Verification failed or expired. Check the code or recovery code."_s);
    type(u"secondFactorCode"_s, u"000000"_s);
    // Return submits from this field, unlike in the user and password fields, where it moves the
    // focus on.
    QTest::keyClick(find<QLineEdit>(u"secondFactorCode"_s), Qt::Key_Return);
    ASSERT_TRUE(eventually([this] { return shown(u"formError"_s) && idle(); }));
    EXPECT_EQ(textOf(u"formTitle"_s), u"Two-step verification"_s);

    const int captchas = requestCount(u"GET /v1/accounts/captcha 200"_s);
    click(u"backToSignIn"_s);
    EXPECT_EQ(textOf(u"formTitle"_s), u"Sign in"_s);
    EXPECT_FALSE(shown(u"formError"_s));
    ASSERT_TRUE(waitForCaptcha());
    // Going back fetches one fresh captcha, because the one shown before was spent on the first
    // step. The user name is kept and the password has to be typed again.
    EXPECT_EQ(requestCount(u"GET /v1/accounts/captcha 200"_s), captchas + 1);
    EXPECT_EQ(find<QLineEdit>(u"user"_s)->text(), u"two_step"_s);
    EXPECT_EQ(find<QLineEdit>(u"password"_s)->text(), QString());
    EXPECT_EQ(find<QLineEdit>(u"secondFactorCode"_s)->text(), QString());

    submitCredentials(u"two_step"_s, u"long-enough-pw"_s);
    ASSERT_TRUE(eventually([this] { return shown(u"secondFactorCode"_s) && idle(); }));
    // The spaces around the right code must not make it fail.
    type(u"secondFactorCode"_s, u" 123456 "_s);
    click(u"submit"_s);
    EXPECT_TRUE(eventually([this] { return scope.watch(cloudAccountProvider)->has_value(); }));
}

TEST_F(SignInFormTest, AfterSigningOutTheOrdinaryPageShowsTheUsedCaptcha) {
    showPage(false);
    ASSERT_TRUE(waitForCaptcha());
    submitCredentials(demoAccount().user, demoAccount().password);
    ASSERT_TRUE(eventually([this] { return shown(u"accountPanel"_s) && idle(); }));
    const int captchas = requestCount(u"GET /v1/accounts/captcha 200"_s);
    click(u"signOut"_s);
    ASSERT_TRUE(eventually([this] { return shown(u"signInForm"_s) && idle(); }));
    EXPECT_TRUE(captchaShown());
    // Gives a late request the chance to show up before the count is compared; without this the
    // check could pass too early.
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(requestCount(u"GET /v1/accounts/captcha 200"_s), captchas);
    EXPECT_EQ(find<QLineEdit>(u"password"_s)->text(), QString());
}

TEST_F(SignInFormTest, TabFollowsTheColumnAndEnterMovesOn) {
    showPage(false);
    ASSERT_TRUE(waitForCaptcha());
    const auto focused = [this] { return page->window()->focusWidget(); };
    find(u"signInMode"_s)->setFocus();
    QStringList order{focused()->objectName()};
    // Eight stops are expected. The limit of ten ends the walk if submit is never reached, and
    // leaves room for a stray stop to show up in the comparison.
    while (order.size() < 10 && order.last() != u"submit"_s) {
        ASSERT_NE(focused(), nullptr) << "the focus left the window after " << order.size();
        QTest::keyClick(focused(), Qt::Key_Tab);
        order.append(focused()->objectName());
    }
    EXPECT_EQ(order,
              (QStringList{u"signInMode"_s, u"registerMode"_s, u"user"_s, u"password"_s,
                           u"reloadCaptcha"_s, u"captchaCode"_s, u"rememberDays"_s, u"submit"_s}));

    // Enter on a segment picks it; in the fields it moves down the column.
    auto* modes = find<SegmentedControl>(u"modeSelector"_s);
    EXPECT_EQ(modes->selected(), 0);
    find(u"registerMode"_s)->setFocus();
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(textOf(u"formTitle"_s), u"Create account"_s);
    EXPECT_EQ(modes->selected(), 1);
    // The switch to account creation sets off work of its own, which is let finish before the
    // focus is moved.
    ASSERT_TRUE(waitIdle());
    find(u"user"_s)->setFocus();
    QTest::keyClick(focused(), Qt::Key_Return);
    // Return moves from the user name to the password and from there to the captcha, without
    // submitting the half-filled form.
    EXPECT_EQ(focused(), find(u"password"_s));
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(focused(), find(u"captchaCode"_s));
}

TEST_F(SignInFormTest, ModesChoicesAndTheUnreachableService) {
    showPage(false);
    ASSERT_TRUE(waitForCaptcha());
    auto* remember = find<QComboBox>(u"rememberDays"_s);
    EXPECT_EQ(remember->currentText(), u"30 days"_s);
    EXPECT_EQ(remember->itemText(0), u"This session only"_s);
    EXPECT_EQ(remember->itemText(1), u"1 days"_s);

    // The eye is an action inside the password field, not a button, so it is triggered instead of
    // clicked.
    QAction* eye = find<QAction>(u"showPassword"_s);
    auto* password = find<QLineEdit>(u"password"_s);
    EXPECT_EQ(eye->toolTip(), u"Show password"_s);
    eye->trigger();
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(eye->toolTip(), u"Hide password"_s);

    // Choosing account creation and then losing registration: signing in all the same.
    chooseRegistration();
    EXPECT_EQ(password->echoMode(), QLineEdit::Password) << "a mode change hides it again";
    // The mode just chosen disappears under the user. The form must fall back to signing in, not
    // stay on a page that can no longer be sent.
    writeClientConfig({{"registrationEnabled", false}});
    refreshPolicy();
    EXPECT_FALSE(shown(u"registerMode"_s));
    EXPECT_EQ(textOf(u"formTitle"_s), u"Sign in"_s);

    // Without the service the ordinary page keeps its form, but nothing can be sent.
    stack.reset();
    standin->setDown(true);
    showPage(false);
    // The required screen hides the form when the service is unreachable; the ordinary page keeps
    // it, disables submit and says in the captcha box that there is no image.
    EXPECT_TRUE(shown(u"signInForm"_s));
    EXPECT_FALSE(find<QPushButton>(u"submit"_s)->isEnabled());
    EXPECT_EQ(find<CaptchaBox>(u"captchaPicture"_s)->unavailableText(), u"Image unavailable"_s);
    standin->setDown(false);
}

}  // namespace
}  // namespace varnek::testing
