#include <gtest/gtest.h>

#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>

#include <memory>

#include "cloud_gate_fixture.h"
#include "state/sources/cloud_automation.h"
#include "support/eventually.h"
#include "ui/account/cloud_error_text.h"
#include "ui/gate/cloud_banners.h"
#include "ui/gate/cloud_feature_gate.h"
#include "ui/gate/required_update.h"
#include "ui/language/view_language.h"

namespace varnek {
namespace {

using Page = CloudGate::Page;

// Records the addresses the desktop is asked to open in a browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Qt keeps one handler per scheme for the whole process, so while a recorder lives, https
    // addresses opened through QDesktopServices land here and not in a browser. The slot is
    // invoked by its name, so renaming open means changing this string too.
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    // Ends the process-wide registration together with the object, so that later tests do not
    // reach a recorder that is gone.
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    // Keeps repeats and their order, so comparing the whole list also proves how often an address
    // was opened.
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// The sign-in helpers return void because gtest's ASSERT macros leave a function with a plain
// return. Such a failure ends the helper alone; the test that called it goes on.
class CloudGateTest : public testing::CloudGateFixture {
protected:
    // Searches all descendants of the gate by object name and type, and yields null when there is
    // no match. The tests rely on that null to show that a banner or prompt is absent, so a
    // renamed widget has to be renamed here as well.
    template <class W>
    W* find(const char* name) const {
        return gate->findChild<W*>(QString::fromLatin1(name));
    }

    // Signs in with the demo account through the form, as a user would.
    void signInThroughTheForm(int rememberDays) {
        ASSERT_TRUE(waitForPage(Page::signIn));
        auto* signIn = find<QPushButton>("submit");
        ASSERT_NE(signIn, nullptr);
        ASSERT_TRUE(testing::eventually([&] { return signIn->isEnabled(); }))
            << "the captcha must load before a sign-in can be sent";
        const DemoAccount account = demoAccount();
        // The two leading blanks belong to the test: the sign-in has to succeed although the name
        // was typed with them.
        QTest::keyClicks(find<QLineEdit>("user"), QStringLiteral("  ") + account.user);
        QTest::keyClicks(find<QLineEdit>("password"), account.password);
        QTest::keyClicks(find<QLineEdit>("captchaCode"), account.captcha);
        auto* remember = find<QComboBox>("rememberDays");
        // Picks the entry by the number of days stored as its data, so neither the order nor the
        // translated labels matter. If no entry holds that number, findData gives -1 and nothing
        // is selected.
        remember->setCurrentIndex(remember->findData(rememberDays));
        QTest::mouseClick(signIn, Qt::LeftButton);
        ASSERT_TRUE(waitForPage(Page::home));
    }

    // Hands the account to showGate and types nothing, for tests whose subject begins at the home
    // page.
    void signInAsDemo() {
        showGate(demoAccount());
        ASSERT_TRUE(waitForPage(Page::home));
    }
};

TEST_F(CloudGateTest, WithoutTheServiceItLoadsThenAsksForASignIn) {
    // Set before showGate, so that the gate's first check already goes to an address where the
    // test runs no service.
    serviceBase = QUrl(QStringLiteral("https://127.0.0.1:9"));
    showGate();
    // Checked without waiting: as long as there is no answer, the gate must not show the sign-in
    // page yet.
    EXPECT_EQ(gate->page(), Page::loading);
    ASSERT_TRUE(waitForPage(Page::signIn));
    // A check that failed still counts as checked. The two flags together tell "asked and got no
    // answer" from "not asked yet".
    EXPECT_TRUE(cloud().checked);
    EXPECT_FALSE(cloud().online);
    // Without the service no captcha is even asked for, so nothing can be sent.
    QCoreApplication::processEvents();
    EXPECT_FALSE(find<QPushButton>("submit")->isEnabled());
    EXPECT_EQ(homesMade, 0);
}

TEST_F(CloudGateTest, AServiceWhoseCertificateIsRefusedIsNamedOnTheSignInPageNotTheCaptcha) {
    trust = QSslConfiguration::defaultConfiguration();
    showGate();
    ASSERT_TRUE(waitForPage(Page::signIn));
    // A refused certificate counts as offline too; insecure adds the reason, and the notice text
    // below depends on it.
    EXPECT_FALSE(cloud().online);
    EXPECT_TRUE(cloud().insecure);
    QCoreApplication::processEvents();
    const auto* notice = find<QLabel>("noticeText");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    // Looks the text up by its error code in the gate's own language, so the test does not depend
    // on the language in use.
    EXPECT_EQ(notice->text(), cloudErrorText(u"insecure_connection", viewLanguage(*gate)));
    EXPECT_FALSE(find<QWidget>("signInForm")->isVisible());
    EXPECT_EQ(requestCount(QStringLiteral("GET /v1/client-config 200")), 0)
        << "nothing may pass a refused handshake";
}

TEST_F(CloudGateTest, SignsInThroughTheFormAndOutAgainClosingPushedPages) {
    showGate();
    signInThroughTheForm(30);
    EXPECT_EQ(homesMade, 1);
    // Choosing 30 days leaves a session key in the store; the demo sign-in further down must leave
    // none.
    EXPECT_TRUE(store->contains(QString::fromLatin1(CloudAccount::kSessionKey)));
    const QString login = QStringLiteral("POST /v1/accounts/login 200");
    // The stand-in logs a request once it has answered, so its line may come after the answer.
    EXPECT_TRUE(testing::eventuallyEquals([&] { return requestCount(login); }, 1));

    // Two bare widgets act as pages opened above the home screen. If signing out left them on the
    // stack, they would still cover the sign-in page.
    stack->push(std::make_unique<QWidget>());
    stack->push(std::make_unique<QWidget>());
    ASSERT_EQ(stack->pushedCount(), 2);
    // Logs out through the account and not through a button, so the gate has to react to the
    // change of state by itself.
    scope.read(cloudAccountProvider).logout();
    ASSERT_TRUE(waitForPage(Page::signIn));
    // The tracked pointer turns null when the widget is destroyed, so this proves more than that
    // the home screen is hidden.
    EXPECT_TRUE(lastHome.isNull()) << "signing out removes the home screen";
    EXPECT_TRUE(testing::eventually([&] { return stack->pushedCount() == 0; }));
    EXPECT_TRUE(standin->findings().empty()) << standin->findings().dump();
}

TEST_F(CloudGateTest, ARefusedCaptchaBringsANewOneAndShowsTheCode) {
    showGate();
    ASSERT_TRUE(waitForPage(Page::signIn));
    auto* signIn = find<QPushButton>("submit");
    ASSERT_TRUE(testing::eventually([&] { return signIn->isEnabled(); }));
    const DemoAccount account = demoAccount();
    QTest::keyClicks(find<QLineEdit>("user"), account.user);
    QTest::keyClicks(find<QLineEdit>("password"), account.password);
    // The x is dropped, so "1x3" leaves "13", and the "000" typed afterwards makes it "13000".
    // That is the code the service is sent and refuses.
    QTest::keyClicks(find<QLineEdit>("captchaCode"), QStringLiteral("1x3"));
    EXPECT_EQ(find<QLineEdit>("captchaCode")->text(), QStringLiteral("13"))
        << "only digits can be typed";
    QTest::keyClicks(find<QLineEdit>("captchaCode"), QStringLiteral("000"));
    // Taken before the click because the first captcha is already in the log. The check afterwards
    // asks for more than this number, not for an exact total.
    const int captchas = requestCount(QStringLiteral("GET /v1/accounts/captcha 200"));
    QTest::mouseClick(signIn, Qt::LeftButton);
    auto* error = find<QLabel>("formError");
    const QString refused = cloudErrorText(u"invalid_captcha", viewLanguage(*gate)).toString();
    ASSERT_TRUE(testing::eventually([&] { return error->isVisible() && error->text() == refused; }))
        << error->text().toStdString() << " visible " << error->isVisible() << "\n"
        << standin->log().mid(logStart).toStdString();
    EXPECT_TRUE(testing::eventually(
        [&] { return requestCount(QStringLiteral("GET /v1/accounts/captcha 200")) > captchas; }));
    EXPECT_EQ(gate->page(), Page::signIn);
}

TEST_F(CloudGateTest, DemoSignsInThroughCaptchaAndSignInForThisRunOnly) {
    signInAsDemo();
    EXPECT_TRUE(testing::eventuallyEquals(
        [&] { return requestCount(QStringLiteral("POST /v1/accounts/login 200")); }, 1));
    EXPECT_FALSE(store->contains(QString::fromLatin1(CloudAccount::kSessionKey)))
        << "a demo session is never remembered";
}

TEST_F(CloudGateTest, ARestrictedDeviceLosesTheHomeScreenAndGetsItBackWithoutSigningIn) {
    signInAsDemo();
    // Keeps hold of the first home screen, because lastHome moves on to the second one once the
    // restriction ends.
    const QPointer<QWidget> firstHome = lastHome;
    stack->push(std::make_unique<QWidget>());

    // Nothing disarms this later, yet the check started by the button below has to succeed, so the
    // refusal must not outlast the refresh.
    standin->arm({{"on", "api"}, {"status", 403}, {"code", "device_blocked"}});
    ASSERT_TRUE(refreshAndWait([&] { return gate->page() == Page::restricted; }));
    EXPECT_TRUE(firstHome.isNull());
    EXPECT_EQ(stack->pushedCount(), 0);
    EXPECT_TRUE(find<QLabel>("restrictedText")->text().contains(u"此设备"));

    QTest::mouseClick(find<QPushButton>("checkForUpdates"), Qt::LeftButton);
    ASSERT_TRUE(waitForPage(Page::home));
    // One home screen after the sign-in and one after the restriction: the first was destroyed, so
    // it cannot simply be shown again.
    EXPECT_EQ(homesMade, 2);
    EXPECT_EQ(requestCount(QStringLiteral("POST /v1/accounts/login 200")), 1)
        << "the session survives the restriction";
}

TEST_F(CloudGateTest, MinimumBuildAndOfferedUpdateChooseThePageAndTheBanner) {
    // Build 86 is the one the version line below names as current, so this offer is not newer. The
    // second offer, with 87, lies one above it, and the pair covers both sides of that limit.
    const nlohmann::json update86 = {
        {"version", "2.5.47"},
        {"build", 86},
        {"url", "https://github.com/tervalin/open-varnek2/releases/download/v2.5.47/varnek.zip"},
        {"sha256", std::string(64, 'a')},
        {"summary", "same build"}};
    nlohmann::json update87 = update86;
    update87["version"] = "2.6.0";
    update87["build"] = 87;
    update87["summary"] = "newer";
    // A null update means that no offer is published. A null updateLine means that the
    // required-update page must not have that line; the field is read for that page alone.
    struct Case {
        const char* name;
        int minimumBuild;
        nlohmann::json update;
        Page page;
        bool banner;
        const char* updateLine;
    };
    // The rows run in order on one signed-in gate, each starting from the state the row before
    // left. A minimum of 86 admits build 86 and a minimum of 87 does not, so the limit is
    // inclusive. The last row proves that the way back from the required-update page is open.
    const Case cases[] = {
        {"build 86 admitted", 86, nullptr, Page::home, false, nullptr},
        {"same build offered", 86, update86, Page::home, false, nullptr},
        {"newer build offered", 86, update87, Page::home, true, nullptr},
        {"build 87 required", 87, nullptr, Page::requiredUpdate, false, nullptr},
        {"required, same build listed", 87, update86, Page::requiredUpdate, false,
         "2.5.47+86  same build"},
        {"back to admitted", 0, nullptr, Page::home, false, nullptr},
    };
    signInAsDemo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json changes = {{"minimumBuild", c.minimumBuild}};
        if (!c.update.is_null()) {
            changes["update"] = c.update;
        }
        writeClientConfig(changes);
        // -1 means "no offer" here and in the wait below, so a single comparison covers both
        // whether an offer exists and which build it has.
        const qint64 updateBuild = c.update.is_null() ? -1 : c.update.at("build").get<qint64>();
        // Waits for the policy as well as the page. The first three rows all show the home page,
        // so the page alone would match before the new config has arrived, and the banner would be
        // judged on the old one.
        ASSERT_TRUE(refreshAndWait([&] {
            const CloudPolicy policy = cloud().policy;
            return policy.minimumBuild == c.minimumBuild &&
                   (policy.update ? policy.update->build : -1) == updateBuild &&
                   gate->page() == c.page;
        }));
        EXPECT_EQ(find<UpdateBanner>("updateBanner") != nullptr, c.banner);
        if (c.page == Page::requiredUpdate) {
            EXPECT_EQ(find<QLabel>("versionLine")->text(),
                      QStringLiteral("当前版本 v2.5.47+86 LTS，最低构建号 87。"));
            // The line joins version, build and summary, as in "2.5.47+86  same build". EXPECT
            // does not stop the test, so the condition below keeps a missing label from being
            // dereferenced.
            auto* updateLine = find<QLabel>("updateLine");
            EXPECT_EQ(updateLine != nullptr, c.updateLine != nullptr);
            if (updateLine && c.updateLine) {
                EXPECT_EQ(updateLine->text(), QString::fromUtf8(c.updateLine));
            }
        }
    }
    // One login for all rows: going to the required-update page and back keeps the session.
    EXPECT_TRUE(testing::eventuallyEquals(
        [&] { return requestCount(QStringLiteral("POST /v1/accounts/login 200")); }, 1));
}

TEST_F(CloudGateTest, RequiredUpdateWithoutAnOfferOpensTheDownloadPage) {
    // Written before the gate is shown and without any sign-in, so the minimum build has to take
    // effect ahead of the sign-in page.
    writeClientConfig({{"minimumBuild", 87}});
    showGate();
    ASSERT_TRUE(waitForPage(Page::requiredUpdate));
    // Must exist before the click, or the address would go to the real browser.
    UrlRecorder recorder;
    QTest::mouseClick(find<QPushButton>("openDownload"), Qt::LeftButton);
    EXPECT_EQ(recorder.opened, QList<QUrl>{ServiceEndpoints::current().downloadPage});
}

TEST_F(CloudGateTest, AnAnnouncementShowsAtMostThreeLines) {
    writeClientConfig({{"announcement", "one\ntwo\nthree\nfour"}});
    signInAsDemo();
    auto* banner = find<AnnouncementBanner>("announcementBanner");
    ASSERT_NE(banner, nullptr);
    // Of four lines three remain, and the last of them gains an ellipsis although "three" itself
    // is complete, since "four" was cut.
    EXPECT_EQ(banner->shownLines(), (QStringList{"one", "two", "three…"}));

    writeClientConfig({{"announcement", ""}});
    ASSERT_TRUE(refreshAndWait([&] { return cloud().policy.announcement.isEmpty(); }));
    EXPECT_EQ(find<AnnouncementBanner>("announcementBanner"), nullptr);
    EXPECT_EQ(homesMade, 1) << "a banner change keeps the home screen";
}

TEST_F(CloudGateTest, APausedFeatureOrSourceTurnsAnOpenPageIntoThePausedPage) {
    struct Case {
        const char* feature;
        std::optional<QString> source;
        nlohmann::json changes;
        bool paused;
    };
    // The second row names "notifications" as a source, but that gate was given no source, so its
    // page stays. The fourth pauses "typhoon", a feature this gate does not ask about.
    const Case cases[] = {
        {"notifications", std::nullopt, {{"disabledFeatures", {"notifications"}}}, true},
        {"notifications", std::nullopt, {{"disabledSources", {"notifications"}}}, false},
        {"dmdata", QStringLiteral("dmdata"), {{"disabledSources", {"dmdata"}}}, true},
        {"dmdata", QStringLiteral("dmdata"), {{"disabledFeatures", {"typhoon"}}}, false},
    };
    signInAsDemo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feature + c.changes.dump());
        // Clears the pause of the row before. Otherwise the new gate could start out paused, and
        // its page would never be made.
        writeClientConfig({});
        ASSERT_TRUE(refreshAndWait([&] {
            return cloud().policy.disabledFeatures.isEmpty() &&
                   cloud().policy.disabledSources.isEmpty();
        }));
        // Shared with the factory: a gate of an earlier case, popped but not yet deleted, may
        // still answer the next policy change by making its page.
        const auto pagesMade = std::make_shared<int>(0);
        auto featureGate = std::make_unique<CloudFeatureGate>(
            scope, QString::fromLatin1(c.feature), c.source, [pagesMade] {
                ++*pagesMade;
                return std::make_unique<QWidget>();
            });
        // The stack takes ownership on push, so this pointer holds only while the gate exists.
        // Nothing reads it after the back click.
        CloudFeatureGate* shown = featureGate.get();
        stack->push(std::move(featureGate));
        ASSERT_NE(shown->page(), nullptr);

        writeClientConfig(c.changes);
        // Waits on the policy because two of the rows change nothing visible that could be waited
        // for. Either list may be the one that fills.
        ASSERT_TRUE(refreshAndWait([&] {
            return !cloud().policy.disabledFeatures.isEmpty() ||
                   !cloud().policy.disabledSources.isEmpty();
        }));
        EXPECT_EQ(shown->page() == nullptr, c.paused);
        EXPECT_EQ(*pagesMade, 1) << "the page is made again only when the answer changes";
        if (c.paused) {
            EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("pausedText"))->text(),
                      QStringLiteral("此功能已暂停。"));
            QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("back")),
                              Qt::LeftButton);
            EXPECT_EQ(stack->pushedCount(), 0);
        }
        // After a paused row the back click has already emptied the stack; for the other rows this
        // removes the gate before the next one is pushed.
        stack->popToFirst();
    }
}

TEST_F(CloudGateTest, ASettingsDifferenceAsksTheUserAndPassesTheAnswerOn) {
    // Stored before the sign-in, so that the comparison with the local settings finds a
    // difference.
    standin->storeSettings(demoAccount().user, {{"showKnet", false}});
    signInAsDemo();
    QDialog* prompt = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        prompt = find<QDialog>("settingsPrompt");
        return prompt != nullptr;
    }));
    EXPECT_NE(prompt->findChild<QPushButton*>(QStringLiteral("upload")), nullptr);
    EXPECT_NE(prompt->findChild<QPushButton*>(QStringLiteral("download")), nullptr)
        << "the cloud holds settings: they may replace the local ones";
    // A copy taken before the click, to prove afterwards that "later" leaves the difference as it
    // was and merely marks it deferred.
    const CloudSettingsConflict shown = *scope.watch(cloudAutomationProvider)->difference;
    QTest::mouseClick(prompt->findChild<QPushButton*>(QStringLiteral("later")), Qt::LeftButton);
    ASSERT_TRUE(
        testing::eventually([&] { return scope.watch(cloudAutomationProvider)->deferred; }));
    EXPECT_EQ(scope.watch(cloudAutomationProvider)->difference, shown);
    ASSERT_TRUE(testing::eventually([&] { return find<QDialog>("settingsPrompt") == nullptr; }));
    // Gives a second prompt the chance to appear; without this the check below could pass too
    // early.
    QCoreApplication::processEvents();
    EXPECT_EQ(find<QDialog>("settingsPrompt"), nullptr) << "a postponed difference asks no more";
}

}  // namespace
}  // namespace varnek

#include "cloud_gate_test.moc"
