/*
 * Operates the settings page through its widgets, found by object name, with a DmdataController
 * behind it whose gateway is scripted. A press runs through the controller to the gateway, which
 * records the call, and the outcome comes back as the page's message and status card. Setting
 * changes, opened addresses, back and save leave the page through callbacks that the fixture
 * collects. A page exists only after open(), and an action has to settle before its result is
 * read. The OAuth tests add real HTTP requests to the port on which the page waits for the
 * browser.
 */
#include <QAbstractButton>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "config/settings_service.h"
#include "platform/secrets/memory_secure_store.h"
#include "state/sources/dmdata_controller.h"
#include "support/eventually.h"
#include "support/fakes/scripted_dmdata_gateway.h"
#include "support/interface_language.h"
#include "support/local_time_zone.h"
#include "support/log_capture.h"
#include "support/virtual_clock.h"
#include "ui/dmdata/dmdata_settings_page.h"
#include "ui/dmdata/dmdata_status_card.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/source_status/source_status_colors.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

using namespace Qt::StringLiterals;
using testing::ScriptedDmdataGateway;

// Two valid plans and a lapsed one. The lapsed plan is mixed into the lists to show that it is
// left out of messages and contract lines.
const DmdataContract kEewPlan{u"eew.forecast"_s, u"緊急地震速報（予報）"_s, true};
const DmdataContract kQuakePlan{u"telegram.earthquake"_s, u"地震・津波関連"_s, true};
const DmdataContract kLapsedPlan{u"telegram.volcano"_s, u"火山関連"_s, false};

// Public: the cases of a table reach into it.
class DmdataSettingsPageTest : public ::testing::Test {
public:
    // The factory keeps a raw pointer for the tests and gives the ownership to the controller, so
    // the pointer is good as long as the controller lives.
    DmdataSettingsPageTest()
        : controller([this](DmdataGateway::FeedCallback, DmdataGateway::StatusCallback onStatus) {
              auto made = std::make_unique<ScriptedDmdataGateway>(std::move(onStatus), clock,
                                                                  QUrl(u"https://auth.example"_s));
              gateway = made.get();
              return made;
          }) {}

    // The page uses the controller and the clock by reference, so it has to go before the members
    // are destroyed. A test that has deleted the page itself leaves a null pointer, which delete
    // accepts.
    ~DmdataSettingsPageTest() override { delete page; }

    void open(const QString& language = u"zh"_s) {
        delete page;
        // A named object, so the language holds until the end of open(), through construction and
        // show().
        const testing::InterfaceLanguage shown(language);
        page = new DmdataSettingsPage(
            {.controller = controller,
             .clock = clock,
             .openUrl = [this](const QUrl& url) { opened.append(url); }},
            given, [this](const Settings& next) { changes.append(next); }, [this] { ++backs; },
            [this] { ++saves; });
        page->resize(480, 1400);
        // Without this the isVisible() checks would fail, since a child counts as visible only
        // when its parents are shown.
        page->show();
    }

    template <typename T = QWidget>
    T* child(const char* name) const {
        // Searches the whole tree below the page. A wrong name or a type that does not fit gives
        // null.
        return page->findChild<T*>(QString::fromLatin1(name));
    }
    // click() does nothing on a disabled button, so a press made while the page is busy has no
    // effect.
    void press(const char* name) const { child<QAbstractButton>(name)->click(); }
    QLineEdit* field(const char* name) const { return child<QLineEdit>(name); }
    QString shown(const char* name) const { return child<QLabel>(name)->text(); }
    void settle() const {
        // A failed ASSERT leaves this helper only; the calling test goes on with its next line.
        ASSERT_TRUE(testing::eventually([this] { return !page->isBusy(); }));
    }
    // Bound and enabled as the client reports after a binding.
    void bindDirectly(const QString& key = u"dm-key-1234"_s) {
        open();
        field("apiKey")->setText(key);
        press("bindApiKey");
        settle();
    }
    QColor messageColor() const {
        // WindowText is the palette role a label draws its text with.
        return child<QLabel>("message")->palette().color(QPalette::WindowText);
    }
    const ColorScheme& colors() const { return viewTheme(*page)->colors; }

    testing::VirtualClock clock;
    // Has to stay above the controller. Members are initialised in order of declaration, and
    // further down this nullptr would overwrite what the factory stored.
    ScriptedDmdataGateway* gateway = nullptr;
    DmdataController controller;
    // Handed to the page by open(), so a test changes it before opening.
    Settings given;
    // Collects what the page reports. Nothing is fed back unless a test calls setSettings.
    QList<Settings> changes;
    QList<QUrl> opened;
    int backs = 0;
    int saves = 0;
    DmdataSettingsPage* page = nullptr;
};

TEST_F(DmdataSettingsPageTest, EveryMessageOfTheTableInChineseAndEnglishWithItsColour) {
    struct Case {
        const char* name;
        std::function<void(DmdataSettingsPageTest&)> act;
        QString zh;
        QString en;
        bool error;
    };
    // Settles before returning, because the cases built on it press another button that is
    // disabled while the binding runs.
    const auto bound = [](DmdataSettingsPageTest& t) {
        t.field("apiKey")->setText(u"dm-key"_s);
        t.press("bindApiKey");
        t.settle();
    };
    const Case cases[] = {
        {"bind empty",
         [](auto& t) {
             // Blanks alone count as no key.
             t.field("apiKey")->setText(u"   "_s);
             t.press("bindApiKey");
         },
         u"请先粘贴 API Key"_s, u"Paste an API key first"_s, true},
        {"bound", bound, u"已绑定。正在核对契约…"_s, u"Linked. Verifying contracts…"_s, false},
        {"verify unbound", [](auto& t) { t.press("verify"); }, u"请先绑定账号"_s,
         u"Link an account first"_s, true},
        {"verify contracted",
         [&bound](auto& t) {
             // The lapsed plan comes first and is missing from the message. Of the two valid
             // plans, eew.forecast gives the early warning and telegram.earthquake gives both
             // earthquake and tsunami information, which makes three names.
             bound(t);
             t.gateway->contracts = {kLapsedPlan, kEewPlan, kQuakePlan};
             t.press("verify");
         },
         u"契约有效：地震预警 · 地震情报 · 海啸情报"_s,
         u"Contracts valid: Earthquake early warning · Earthquake information · Tsunami "
         u"information"_s,
         false},
        {"verify nothing usable",
         [&bound](auto& t) {
             // The contract list is not empty, but its one plan has lapsed. The outcome is still a
             // plain message and not an error, hence the primary colour.
             bound(t);
             t.gateway->contracts = {kLapsedPlan};
             t.press("verify");
         },
         u"连接正常，但账号没有可用的地震/海啸配信区分"_s,
         u"Connected, but the account has no usable earthquake/tsunami distribution category"_s,
         false},
        {"oauth without client", [](auto& t) { t.press("beginOAuth"); },
         u"请先填写 OAuth Client ID（CId.…）"_s, u"Enter the OAuth Client ID first (CId.…)"_s,
         true},
        {"submit without session", [](auto& t) { t.press("submitCode"); },
         u"请先发起授权并粘贴 code"_s, u"Start authorization first, then paste the code"_s, true},
        {"unlinked",
         [&bound](auto& t) {
             bound(t);
             t.press("unbind");
         },
         u"已解绑，内置免费数据源继续工作"_s, u"Unlinked; built-in free sources are active again"_s,
         false},
        {"failed action",
         [](auto& t) {
             // Makes the next gateway call fail. The message is built from the code and the
             // server's own text, so it is the same in both languages.
             t.gateway->failNext = DmdataException(u"Unauthorized."_s, 401);
             t.field("apiKey")->setText(u"dm-key"_s);
             t.press("bindApiKey");
         },
         u"DMDATA(401): Unauthorized."_s, u"DMDATA(401): Unauthorized."_s, true},
    };
    for (const Case& item : cases) {
        for (const QString& language : {u"zh"_s, u"en"_s}) {
            SCOPED_TRACE(std::string(item.name) + " " + language.toStdString());
            // The controller outlives the pages, so a binding made by the previous case would
            // carry over. Cases such as "verify unbound" need to start without one.
            if (gateway->arbiter().bound) {
                controller.unbind();
            }
            open(language);
            item.act(*this);
            settle();
            EXPECT_EQ(page->message(), language == u"zh"_s ? item.zh : item.en);
            EXPECT_EQ(shown("message"), page->message());
            EXPECT_TRUE(child("message")->isVisible());
            EXPECT_EQ(messageColor(), item.error ? colors().error : colors().primary);
        }
    }
    // Looks at the page left by the last case, so "failed action" has to stay at the end of the
    // table. A successful binding empties the field.
    EXPECT_EQ(field("apiKey")->text(), u"dm-key"_s) << "a failed binding keeps the key";
}

TEST_F(DmdataSettingsPageTest, TheStatusCardFollowsTheClient) {
    // POSIX notation, where the sign is reversed: JST-9 is nine hours ahead of UTC. The timestamp
    // below is 01:00:00.007 UTC and is therefore shown as 10:00:00.007.
    const testing::LocalTimeZone tokyo("JST-9");
    gateway->arbiter().enabled = true;
    bindDirectly(u"dm-key-abcd"_s);
    gateway->arbiter().connected = true;
    gateway->message = u"已连接（1000）"_s;
    gateway->contracts = {kEewPlan, kLapsedPlan, kQuakePlan};
    // The summary of contracts comes from this record, the lines below it from the contract list.
    // That is why the valid earthquake plan gets a line while the summary names the early warning
    // alone.
    gateway->arbiter().contracted = {.eew = true, .earthquake = false, .tsunami = false};
    gateway->lastTelegramAt = QDateTime::fromMSecsSinceEpoch(1'718'240'400'007, Qt::UTC);
    gateway->telegramCount = 42;
    // The fields above are set behind the controller's back; announcing reports them to it and so
    // to the card.
    gateway->announce();

    // Looks the colour up afresh at each call, as it changes with every announcement below.
    const auto dot = [this] { return child<StatusDot>("statusDot")->color(); };
    EXPECT_EQ(shown("statusText"), u"已连接（1000）"_s);
    EXPECT_EQ(dot(), source_status::kOkGreen);
    EXPECT_EQ(shown("account"), u"账号：API Key ····abcd"_s);
    EXPECT_EQ(shown("contracted"), u"已购契约：地震预警"_s);
    QStringList lines;
    // The lines share one object name. Three plans went in and two lines come out, in the order of
    // the list.
    for (QLabel* line : child("contractLines")->findChildren<QLabel*>(u"contract"_s)) {
        EXPECT_TRUE(line->isVisible());
        lines.append(line->text());
    }
    EXPECT_EQ(lines, (QStringList{u"· 緊急地震速報（予報）（eew.forecast）"_s,
                                  u"· 地震・津波関連（telegram.earthquake）"_s}));
    EXPECT_FALSE(child("lastError")->isVisible());
    EXPECT_EQ(shown("lastTelegram"), u"最近电文：2024-06-13 10:00:00.007 · 累计 42 条"_s);

    gateway->lastError = u"HTTP 503"_s;
    gateway->announce();
    EXPECT_EQ(dot(), colors().error) << "connected with an error";
    EXPECT_EQ(shown("lastError"), u"错误：HTTP 503"_s);
    // Clears the error first, so that the missing connection alone has to turn the dot to the
    // error colour.
    gateway->lastError.reset();
    gateway->arbiter().connected = false;
    gateway->announce();
    EXPECT_EQ(dot(), colors().error) << "not connected";

    // Switched off and re-applied by the opener.
    controller.applySettings(false, true, true, true);
    // Being switched off outranks the gateway's own message and gives the dot a neutral colour,
    // although the connection is still down.
    EXPECT_EQ(shown("statusText"), u"未启用"_s);
    EXPECT_EQ(dot(), colors().outline);
    // A page opened later takes the current state over, here with the time and count of the last
    // telegram while switched off.
    open(u"en"_s);
    EXPECT_EQ(shown("statusText"), u"Not enabled"_s);
    EXPECT_EQ(shown("lastTelegram"),
              u"Latest telegram: 2024-06-13 10:00:00.007 · 42 telegrams total"_s);
}

TEST_F(DmdataSettingsPageTest,
       ATakeoverSwitchWritesThroughAndCarriesTheSuffixUntilAContractIsFound) {
    given.dmdataTakeoverTsunami = true;
    // Unrelated to this page. It shows that a reported change carries the other settings along
    // instead of resetting them to their defaults.
    given.autoZoom = false;
    bindDirectly();
    auto* tsunami = child<SwitchRow>("dmdataTakeoverTsunami");
    const QString plain = u"关闭 JMA XML 海啸 feed（VTSE41/51/52）"_s;
    EXPECT_EQ(tsunami->subtitle(), plain + u"（未购买该项，保持免费源）"_s);
    // A missing contract changes the subtitle but does not lock the switch.
    EXPECT_TRUE(tsunami->isEnabled());

    tsunami->click();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_FALSE(changes[0].dmdataTakeoverTsunami);
    EXPECT_FALSE(changes[0].autoZoom) << "a copy of the given settings";
    EXPECT_TRUE(tsunami->isChecked()) << "no copy of its own: nothing was handed back";
    // The owner's part of the round trip: the switch moves once the changed settings are handed
    // back.
    page->setSettings(changes[0]);
    EXPECT_FALSE(tsunami->isChecked());

    // telegram.earthquake also covers tsunami, so that suffix goes away, while the early warning
    // switch keeps its own.
    gateway->contracts = {kQuakePlan};
    press("verify");
    settle();
    EXPECT_EQ(tsunami->subtitle(), plain);
    EXPECT_EQ(
        child<SwitchRow>("dmdataTakeoverEew")->subtitle(),
        u"关闭 Wolfx / kmoni JMA EEW；付费源只用 VXSE45 地震動予報（未购买该项，保持免费源）"_s);
}

TEST_F(DmdataSettingsPageTest, BindingWhileOffKeepsTheKeySecretAndChecksNothing) {
    QTemporaryDir dataDir;
    SettingsService settings(dataDir.path(), std::make_shared<MemorySecureStore>());
    const QString key = u"dm-TEST-key-9f3a"_s;
    // Has to exist before the key is typed, so that whatever is logged during the binding is
    // captured.
    const testing::LogCapture log;
    given.dmdataEnabled = false;
    open();
    QLineEdit* edit = field("apiKey");
    edit->setFocus();
    QTest::keyClicks(edit, key);
    // The field shows one bullet per character typed and not the key.
    EXPECT_EQ(edit->displayText(), QString(key.size(), QChar(0x2022)));
    QTest::keyClick(edit, Qt::Key_Return);
    settle();

    // The exact list matters: a contract check would appear as a second call.
    EXPECT_EQ(gateway->calls, QStringList{u"bind "_s + key}) << "no contract check while off";
    EXPECT_EQ(page->message(), u"已绑定。正在核对契约…"_s);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(shown("account"), u"账号：API Key ····9f3a"_s);

    // Gives the page a change to report, so that the settings saved next are those it produced
    // after the binding.
    page->findChild<SwitchRow*>(u"dmdataEnabled"_s)->click();
    QCoro::Task<SettingsService::SaveFailure> saving = settings.save(changes.last());
    ASSERT_TRUE(testing::waitUntilReady(saving));
    // Includes hidden files and subdirectories, so that the key would be found wherever the
    // service wrote it.
    QDirIterator files(dataDir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int count = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(key.toUtf8())) << file.fileName().toStdString();
        ++count;
    }
    // Without at least one file the loop above would pass without having checked anything.
    EXPECT_GT(count, 0);
    for (const QString& line : log.infos() + log.warnings()) {
        EXPECT_FALSE(line.contains(key)) << line.toStdString();
    }
}

// The test plays the browser: it follows the redirect the authorisation host would give.
class DmdataOAuthPageTest : public DmdataSettingsPageTest {
protected:
    // Starts an authorisation and returns the query of the address the page wanted to open. The
    // blanks around the client id are there to be trimmed.
    QUrlQuery started() {
        open();
        field("clientId")->setText(u"  CId.demo  "_s);
        press("beginOAuth");
        settle();
        // EXPECT, because ASSERT cannot be used in a function that returns a value. value(0) then
        // gives an empty address instead of reading past the end.
        EXPECT_EQ(opened.size(), 1);
        return QUrlQuery(opened.value(0));
    }
    // The redirect address is percent-encoded inside the query and has to be decoded in full
    // before it can be requested.
    QUrl redirect(const QUrlQuery& authorization) const {
        return QUrl(authorization.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
    }
    // Requests the redirect address with the given answer and returns the HTTP status, or 0 when
    // no HTTP answer came.
    int browse(QUrl target, const QList<QPair<QString, QString>>& answer) {
        QUrlQuery query;
        query.setQueryItems(answer);
        target.setQuery(query);
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(target)));
        // Waiting keeps the event loop running, which the page's own listener needs to answer.
        EXPECT_TRUE(testing::eventually([&] { return reply->isFinished(); }));
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    QNetworkAccessManager network;
};

TEST_F(DmdataOAuthPageTest, TheRightStateBindsAndRemovesTheSection) {
    const QUrlQuery authorization = started();
    EXPECT_EQ(opened[0].host(), u"auth.example"_s);
    EXPECT_EQ(authorization.queryItemValue(u"client_id"_s), u"CId.demo"_s);
    EXPECT_TRUE(page->isWaitingForBrowser());
    EXPECT_TRUE(child("oauthPending")->isVisible());
    // The address is shown in its encoded form, the same as was opened, so that it can be copied
    // into a browser by hand.
    EXPECT_EQ(shown("authorizationUri"), QString::fromLatin1(opened[0].toEncoded()));
    EXPECT_TRUE(child<QLabel>("authorizationUri")->textInteractionFlags() &
                Qt::TextSelectableByKeyboard);
    EXPECT_EQ(child<QAbstractButton>("beginOAuth")->text(), u"等待浏览器授权…"_s);
    EXPECT_FALSE(child("beginOAuth")->isEnabled());

    const QString state = authorization.queryItemValue(u"state"_s);
    EXPECT_EQ(browse(redirect(authorization), {{u"code"_s, u"c-1"_s}, {u"state"_s, state}}), 200);
    // settle() alone could return at once, since the page is not busy until the redirect has been
    // taken up. The message marks the end.
    ASSERT_TRUE(
        testing::eventually([this] { return !page->message().isEmpty() && !page->isBusy(); }));
    EXPECT_EQ(page->message(), u"OAuth2 绑定完成，正在核对契约…"_s);
    EXPECT_EQ(gateway->calls, QStringList{u"oauth "_s + state + u" c-1"_s});
    EXPECT_FALSE(child("oauthPending")->isVisible());
    EXPECT_FALSE(page->isWaitingForBrowser());
    EXPECT_EQ(child<QAbstractButton>("beginOAuth")->text(), u"绑定账号（OAuth2）"_s);
}

TEST_F(DmdataOAuthPageTest, AWrongStateLeavesTheWaitAndAPastedCodeStillBinds) {
    const QUrlQuery authorization = started();
    const QString state = authorization.queryItemValue(u"state"_s);
    // Any program on the machine can reach the port; without the state it changes nothing.
    EXPECT_EQ(browse(redirect(authorization), {{u"code"_s, u"c-1"_s}, {u"state"_s, u"forged"_s}}),
              400);
    settle();
    EXPECT_EQ(page->message(), QString());
    EXPECT_TRUE(page->isWaitingForBrowser());
    EXPECT_TRUE(child("oauthPending")->isVisible());
    EXPECT_FALSE(child("beginOAuth")->isEnabled());
    EXPECT_TRUE(gateway->calls.isEmpty());

    QLineEdit* code = field("code");
    code->setFocus();
    // The blanks are trimmed before the code is sent, as the calls at the end show.
    QTest::keyClicks(code, u" pasted-1 "_s);
    // Enter on the keypad submits just like Return does in the key field.
    QTest::keyClick(code, Qt::Key_Enter);
    settle();
    EXPECT_EQ(page->message(), u"OAuth2 绑定完成，正在核对契约…"_s);
    EXPECT_TRUE(code->text().isEmpty());
    EXPECT_TRUE(child("oauthPending")->isVisible()) << "the session stays for another code";
    code->setText(u"pasted-2"_s);
    press("submitCode");
    settle();
    // Both codes went out with the state of the one session that was started.
    EXPECT_EQ(gateway->calls, (QStringList{u"oauth "_s + state + u" pasted-1"_s,
                                           u"oauth "_s + state + u" pasted-2"_s}));
}

TEST_F(DmdataOAuthPageTest, ARefusalIsSaid) {
    const QUrlQuery authorization = started();
    EXPECT_EQ(
        browse(redirect(authorization), {{u"error"_s, u"access_denied"_s},
                                         {u"error_description"_s, u"user said no"_s},
                                         {u"state"_s, authorization.queryItemValue(u"state"_s)}}),
        400);
    // Nothing is sent to the gateway on a refusal, so the test waits for the message itself.
    ASSERT_TRUE(testing::eventually([this] { return !page->message().isEmpty(); }));
    EXPECT_TRUE(page->message().startsWith(u"授权未完成：DMDATA: 授权失败：access_denied"_s))
        << page->message().toStdString();
    EXPECT_TRUE(gateway->calls.isEmpty());
}

TEST_F(DmdataOAuthPageTest, LeavingWhileWaitingClosesThePortAndBindsNothing) {
    const QUrlQuery authorization = started();
    const QUrl target = redirect(authorization);
    // Pressed inside a text field, where Escape still has to reach the page.
    QTest::keyClick(field("clientId"), Qt::Key_Escape);
    EXPECT_EQ(backs, 1);
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, quint16(target.port()));
    // The attempt leaves the unconnected state as soon as it starts, so being back there means
    // that it has ended.
    ASSERT_TRUE(
        testing::eventually([&] { return probe.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(probe.error(), QAbstractSocket::ConnectionRefusedError);
    // Sets the pointer to null along with the deletion, as the fixture's destructor deletes it
    // again.
    delete std::exchange(page, nullptr);
    // Lets resumptions still in the queue run now that the page is gone; none of them may bind.
    runPostedResumes();
    EXPECT_TRUE(gateway->calls.isEmpty());
}

TEST_F(DmdataSettingsPageTest, OneActionAtATimeAndUnlinkOnlyWhileBound) {
    open();
    EXPECT_FALSE(child("unbind")->isEnabled());
    // Keeps the gateway call pending until it is resolved below, which holds the page in its busy
    // state.
    gateway->hold = Deferred<void>::create();
    field("apiKey")->setText(u"dm-key-5678"_s);
    press("bindApiKey");
    // The first press has disabled the button, so this one must not lead to a second call; the
    // list of calls further down has one entry.
    press("bindApiKey");
    EXPECT_TRUE(page->isBusy());
    for (const char* name :
         {"save", "bindApiKey", "verify", "beginOAuth", "submitCode", "unbind"}) {
        EXPECT_FALSE(child(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(child("dmdataTakeoverEew")->isEnabled()) << "switches stay usable";
    // Takes the hold away before resolving it, so that the unbind later on does not wait for it as
    // well.
    std::exchange(gateway->hold, nullptr)->resolve();
    settle();
    EXPECT_EQ(gateway->calls, QStringList{u"bind dm-key-5678"_s});
    EXPECT_TRUE(child("unbind")->isEnabled());
    EXPECT_TRUE(child("save")->isEnabled());

    press("unbind");
    settle();
    EXPECT_EQ(shown("account"), u"账号：未绑定"_s);
    EXPECT_FALSE(child("unbind")->isEnabled());
}

TEST_F(DmdataSettingsPageTest, TheHeaderNamesItsControlsAndEscapeGoesBack) {
    open(u"en"_s);
    auto* back = child<IconButton>("back");
    // The button shows an icon without text, so its purpose has to come from the tooltip and the
    // accessible name.
    EXPECT_EQ(back->toolTip(), u"Back to settings"_s);
    EXPECT_EQ(back->accessibleName(), u"Back to settings"_s);
    back->click();
    press("save");
    // Saving does not go back by itself: one click on each button gives one call of each callback.
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(saves, 1);
    // Sent to the page itself, with no text field in between.
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_EQ(backs, 2);
    EXPECT_EQ(child<QAbstractButton>("save")->text(), u"Save"_s);
}

}  // namespace
}  // namespace varnek
