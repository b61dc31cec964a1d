/*
 * Tests the OBS settings dialog, the tile that opens it and the texts both show. Widgets are found
 * by object name and operated like a user would; an accepted edit hands a whole Settings to the
 * callback, which collects it in changes. The status block instead follows an ObsRecorder that the
 * tests configure themselves, against a fake server or a closed port. Nothing here carries the
 * dialog's changes over to the recorder, so a test can let the two disagree on purpose.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <tuple>

#include "l10n/app_localizations_delegate.h"
#include "obs/fake_obs_server.h"
#include "services/obs/obs_recorder.h"
#include "services/obs/obs_str.h"
#include "support/eventually.h"
#include "support/virtual_clock.h"
#include "ui/obs/obs_settings_dialog.h"
#include "ui/obs/obs_settings_tile.h"

namespace varnek {
namespace {

using testing::FakeObsServer;
using testing::VirtualClock;

// Searches all descendants, so the object names are a contract between the dialog and these tests.
// A missing widget is recorded as a failure under its name, and null is returned.
template <typename T>
T* child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Replaces the whole text as one user edit, the way a paste does.
void typeInto(QLineEdit& field, const QString& text) {
    // Inserting over the selection is a single change; clearing first would pass through an empty
    // text in between. Inserting an empty text just deletes the selection, which is how the empty
    // port is entered.
    field.selectAll();
    field.insert(text);
}

class ObsDialogTest : public ::testing::Test {
protected:
    // A view tree in the given interface language holding the dialog.
    ObsSettingsDialog& open(const Settings& settings,
                            const QString& language = QStringLiteral("en")) {
        // The language has to be in place on the host before the dialog is built as its child.
        provideAppLocalizations(host, AppLocale{language, {}, {}});
        // A second call builds the new dialog and then destroys the previous one, so a reference
        // or child pointer from an earlier call must not be used after it.
        dialog = std::make_unique<ObsSettingsDialog>(
            settings, recorder, [this](const Settings& s) { changes.push_back(s); }, &host);
        dialog->show();
        return *dialog;
    }

    // Drives the recorder to a connected state against the fake server.
    void connectRecorder(FakeObsServer& server, int tailSeconds = 0) {
        ObsConfig config;
        config.enabled = true;
        config.port = server.port();
        config.tailSeconds = tailSeconds;
        config.merge = false;
        recorder.configure(config);
        ASSERT_TRUE(
            testing::eventually([&] { return recorder.status().phase == ObsPhase::ready; }));
    }

    static Settings enabledSettings() {
        Settings settings;
        settings.obsEnabled = true;
        return settings;
    }

    // Order matters: the dialog is also a child of host, so it must be declared after it and be
    // destroyed first. Otherwise host would delete the dialog and the unique_ptr would delete it
    // again. Clock and recorder outlive both.
    VirtualClock clock;
    ObsRecorder recorder{clock};
    QWidget host;
    std::unique_ptr<ObsSettingsDialog> dialog;
    std::vector<Settings> changes;
};

TEST_F(ObsDialogTest, PortTakesOnlyWholeNumbersInRange) {
    Settings settings;
    settings.obsPort = 4455;
    auto& d = open(settings);
    QLineEdit* port = child<QLineEdit>(d, "obsPort");
    EXPECT_EQ(port->text(), QStringLiteral("4455"));

    typeInto(*port, QStringLiteral(" 4460 "));
    // Exactly one change also shows that opening the dialog reported nothing. The spaces around
    // 4460 are accepted and dropped.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.back().obsPort, 4460);
    // One entry for each way to be refused: above the port range, not a number, zero and empty.
    // The count must stay at the 1 from the valid edit.
    for (const QString& bad : {QStringLiteral("70000"), QStringLiteral("abc"), QStringLiteral("0"),
                               QStringLiteral("")}) {
        SCOPED_TRACE(bad.toStdString());
        typeInto(*port, bad);
        EXPECT_EQ(changes.size(), 1u) << "nothing passed on";
    }
    // The next valid edit builds on the last valid port.
    typeInto(*child<QLineEdit>(d, "obsHost"), QStringLiteral("obs.local "));
    EXPECT_EQ(changes.back().obsPort, 4460);
    EXPECT_EQ(changes.back().obsHost, QStringLiteral("obs.local ")) << "the host as typed";
}

// The choices are 0, 10, 20, 30, 60 and 120 s. A stored value between two of them shows the nearer
// one, and a tie goes to the lower: 45 is 15 away from both 30 and 60 and shows 30. Values outside
// the list show its ends, so 1000 gives 120 and -3 gives 0.
TEST_F(ObsDialogTest, TailShowsTheNearestChoiceAndChangesOnlyWhenPicked) {
    struct Case {
        qint64 stored;
        int shown;
    };
    const Case cases[] = {{45, 30}, {5, 0}, {15, 10}, {90, 60}, {1000, 120}, {-3, 0}, {20, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Settings settings;
        settings.obsTailSeconds = c.stored;
        auto& d = open(settings);
        QComboBox* tail = child<QComboBox>(d, "obsTailSeconds");
        EXPECT_EQ(tail->currentData().toInt(), c.shown);
        EXPECT_EQ(tail->currentText(), QStringLiteral("%1 s").arg(c.shown));
        // Showing a nearby choice must not replace the stored value; only a pick by the user is
        // passed on.
        EXPECT_TRUE(changes.empty());
    }
    // The dialog left open by the loop has 20 s stored, so one step down picks 30 s.
    QComboBox* tail = child<QComboBox>(*dialog, "obsTailSeconds");
    EXPECT_EQ(tail->count(), 6);
    tail->setFocus();
    QTest::keyClick(tail, Qt::Key_Down);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.back().obsTailSeconds, 30);
}

TEST_F(ObsDialogTest, PasswordIsMaskedAndPassedAsTyped) {
    Settings settings;
    settings.obsPassword = QStringLiteral("old");
    auto& d = open(settings);
    QLineEdit* password = child<QLineEdit>(d, "obsPassword");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    password->setFocus();
    password->selectAll();
    // The keys arrive one at a time, so the last change is the one that holds the whole password.
    // The space inside it has to survive.
    QTest::keyClicks(password, QStringLiteral("p w"));
    EXPECT_EQ(password->displayText(), QStringLiteral("•••"));
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().obsPassword, QStringLiteral("p w"));
}

// The dialog trims the ffmpeg path before passing it on; ObsConfig::fromSettings takes the path as
// it is, so this is where the spaces go. Hiding the field must not lose its value.
TEST_F(ObsDialogTest, MergeSwitchHidesTheFfmpegFieldAtOnce) {
    Settings settings;
    settings.obsMerge = true;
    auto& d = open(settings);
    QLineEdit* ffmpeg = child<QLineEdit>(d, "obsFfmpegPath");
    EXPECT_TRUE(ffmpeg->isVisible());
    typeInto(*ffmpeg, QStringLiteral("  /opt/ffmpeg  "));
    EXPECT_EQ(changes.back().obsFfmpegPath, QStringLiteral("/opt/ffmpeg"));

    child<QCheckBox>(d, "obsMerge")->click();
    // The surrounding container is checked, since the field shows and hides along with it.
    EXPECT_FALSE(child<QWidget>(d, "mergeFields")->isVisible());
    EXPECT_FALSE(changes.back().obsMerge);
    EXPECT_EQ(changes.back().obsFfmpegPath, QStringLiteral("/opt/ffmpeg"))
        << "edits build on each other";
    child<QCheckBox>(d, "obsMerge")->click();
    EXPECT_TRUE(ffmpeg->isVisible());
}

TEST_F(ObsDialogTest, SwitchingOffShowsOffAtOnceWhileTheRecorderWaitsForItsNewConfig) {
    // Listening on port 0 yields a free port. The number is read before close, after which nothing
    // listens there and the recorder's connection attempt fails.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    ObsConfig unreachable;
    unreachable.enabled = true;
    unreachable.port = probe.serverPort();
    probe.close();
    recorder.configure(unreachable);
    ASSERT_TRUE(testing::eventually([&] { return recorder.status().phase == ObsPhase::offline; }));

    // The offline recorder is shared by both rounds, while each round opens a fresh dialog in its
    // language. The note ends with the recorder's detail and a closing bracket, full-width in
    // Chinese.
    for (const auto& [language, offline, off] :
         {std::tuple{QStringLiteral("zh"), QStringLiteral("未连接"), QStringLiteral("未启用")},
          std::tuple{QStringLiteral("en"), QStringLiteral("Not connected"),
                     QStringLiteral("Off")}}) {
        SCOPED_TRACE(language.toStdString());
        auto& d = open(enabledSettings(), language);
        QLabel* phase = child<QLabel>(d, "phase");
        EXPECT_EQ(phase->text(), offline);
        EXPECT_TRUE(child<QLabel>(d, "note")->text().endsWith(
            recorder.status().detail +
            (language == u"zh" ? QStringLiteral("）") : QStringLiteral(")"))));
        // Only the dialog's own setting changes here. The phase label must follow it at once,
        // although the recorder still reports offline, as the check below confirms.
        child<QCheckBox>(d, "obsEnabled")->click();
        EXPECT_EQ(phase->text(), off);
        EXPECT_FALSE(child<QLabel>(d, "note")->isVisible());
        EXPECT_EQ(recorder.status().phase, ObsPhase::offline);
        EXPECT_FALSE(changes.back().obsEnabled);
    }
}

TEST_F(ObsDialogTest, StatusBlockFollowsTheRecorderAndKeepsTheLastFile) {
    FakeObsServer server;
    // Without a replay buffer there is only the recording, so the outcome is a plain saved. The
    // length of 20 s differs from the recommended 10 s and brings the hint into the text.
    server.replayActive = false;
    server.replayStartable = false;
    server.replayLength = "20";
    // Opened before the recorder connects, so the labels can only be right if they follow its
    // status changes.
    auto& d = open(enabledSettings());
    connectRecorder(server);
    EXPECT_EQ(child<QLabel>(d, "phase")->text(), QStringLiteral("Connected, standing by"));
    EXPECT_EQ(child<QLabel>(d, "replay")->text(),
              QStringLiteral("OBS replay buffer length: 20 s (10 s recommended)"));
    EXPECT_FALSE(child<QLabel>(d, "lastFile")->isVisible());

    recorder.onEewActive(true);
    ASSERT_TRUE(
        testing::eventually([&] { return recorder.status().phase == ObsPhase::recording; }));
    EXPECT_EQ(child<QLabel>(d, "phase")->text(), QStringLiteral("Recording"));
    recorder.onEewActive(false);
    ASSERT_TRUE(testing::eventually([&] { return recorder.status().note == ObsNote::saved; }));
    const QString lastLine =
        QStringLiteral("Last recording：") + QStringLiteral("/rec/2026-01-01 00-00-00.mkv");
    EXPECT_EQ(child<QLabel>(d, "lastFile")->text(), lastLine);
    EXPECT_EQ(child<QLabel>(d, "note")->text(),
              QStringLiteral("Saved: /rec/2026-01-01 00-00-00.mkv"));

    // Switching off hides the replay line but keeps the last file, so the user can still see where
    // the recording went.
    child<QCheckBox>(d, "obsEnabled")->click();
    EXPECT_EQ(child<QLabel>(d, "phase")->text(), QStringLiteral("Off"));
    EXPECT_FALSE(child<QLabel>(d, "replay")->isVisible());
    EXPECT_TRUE(child<QLabel>(d, "lastFile")->isVisible());
    EXPECT_EQ(child<QLabel>(d, "lastFile")->text(), lastLine);
}

// The hint about 10 s appears only when the length differs from it. French stands for a language
// without texts of its own and gets the Chinese ones. Korean puts no space before its unit, which
// is why the expected texts are spelled out in full.
TEST(ObsStrTexts, ReplayRecommendationAndUnitsPerLanguage) {
    struct Case {
        QString lang;
        QString ten;
        QString twenty;
        QString seconds;
    };
    const Case cases[] = {
        {QStringLiteral("zh"), QStringLiteral("OBS 回放缓存时长：10 秒"),
         QStringLiteral("OBS 回放缓存时长：20 秒（建议设为 10 秒）"), QStringLiteral("60 秒")},
        {QStringLiteral("en"), QStringLiteral("OBS replay buffer length: 10 s"),
         QStringLiteral("OBS replay buffer length: 20 s (10 s recommended)"),
         QStringLiteral("60 s")},
        {QStringLiteral("ja"), QStringLiteral("OBS リプレイバッファ長：10 秒"),
         QStringLiteral("OBS リプレイバッファ長：20 秒（10 秒を推奨）"), QStringLiteral("60 秒")},
        {QStringLiteral("ko"), QStringLiteral("OBS 리플레이 버퍼 길이: 10초"),
         QStringLiteral("OBS 리플레이 버퍼 길이: 20초(10초 권장)"), QStringLiteral("60초")},
        {QStringLiteral("fr"), QStringLiteral("OBS 回放缓存时长：10 秒"),
         QStringLiteral("OBS 回放缓存时长：20 秒（建议设为 10 秒）"), QStringLiteral("60 秒")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang.toStdString());
        const ObsStr str{c.lang};
        EXPECT_EQ(str.replay(10), c.ten);
        EXPECT_EQ(str.replay(20), c.twenty);
        EXPECT_EQ(str.seconds(60), c.seconds);
    }
    // A detail is appended in brackets of the language's own style: full-width for Japanese, plain
    // for Korean. ObsNote::none gives no text at all, even with a detail.
    EXPECT_EQ(
        ObsStr{QStringLiteral("ja")}.note(ObsNote::noReplayBuffer, QStringLiteral("x")),
        QStringLiteral("リプレイバッファが動作しておらず、事前録画はありません。OBS の設定 → 出力 "
                       "で有効にしてください。（x）"));
    EXPECT_EQ(
        ObsStr{QStringLiteral("ko")}.note(ObsNote::unreachable, QStringLiteral("refused")),
        QStringLiteral("OBS에 연결할 수 없습니다. OBS 실행, WebSocket 서버 활성화, 주소/포트를 "
                       "확인하세요. (refused)"));
    EXPECT_EQ(ObsStr{QStringLiteral("en")}.note(ObsNote::none, QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(ObsStr{QStringLiteral("zh")}.phase(ObsPhase::disabled), QStringLiteral("未启用"));
}

TEST_F(ObsDialogTest, KeyboardWalksTheFieldsAndEscapeCloses) {
    auto& d = open(Settings{});
    // Tab and focusWidget work only within an active window, so the walk must not start before the
    // dialog has become one.
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    EXPECT_EQ(d.width(), ObsSettingsDialog::kWidth);
    EXPECT_NE(d.findChild<QScrollArea*>(), nullptr);
    QWidget* enable = child<QWidget>(d, "obsEnabled");
    enable->setFocus();
    // The path field can take the focus only while it is visible, so this order relies on merge
    // being on in default Settings.
    const char* order[] = {"obsHost",  "obsPort",       "obsPassword", "obsTailSeconds",
                           "obsMerge", "obsFfmpegPath", "close"};
    for (const char* name : order) {
        SCOPED_TRACE(name);
        // The key goes to whichever widget has the focus, so each step starts from where the
        // previous one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(d, name));
    }
    QSignalSpy rejected(&d, &QDialog::rejected);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(d.isVisible());
    // Walking through the fields and closing are not edits and must pass nothing on.
    EXPECT_TRUE(changes.empty());
}

TEST_F(ObsDialogTest, TileShowsTheLivePhaseAndOpensTheDialog) {
    provideAppLocalizations(host, AppLocale{QStringLiteral("zh"), {}, {}});
    ObsSettingsTile tile(
        Settings{}, recorder, [this](const Settings& s) { changes.push_back(s); }, &host);
    host.show();
    QLabel* subtitle = nullptr;
    // The subtitle is recognised by the text for "off" that it shows with default settings. The
    // pointer is kept, so the later checks follow the same label as its text changes.
    for (QLabel* label : tile.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("未启用")) {
            subtitle = label;
        }
    }
    ASSERT_NE(subtitle, nullptr);

    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    ObsConfig unreachable;
    unreachable.enabled = true;
    unreachable.port = probe.serverPort();
    probe.close();
    // The tile gets enabled settings before the recorder starts, so that it shows the recorder's
    // phase instead of off.
    tile.setSettings(enabledSettings());
    recorder.configure(unreachable);
    // Checked without waiting: configure reports the connecting phase before it returns.
    EXPECT_EQ(subtitle->text(), QStringLiteral("正在连接 OBS…"));
    ASSERT_TRUE(testing::eventually([&] { return subtitle->text() == QStringLiteral("未连接"); }));

    // The click returns while the modal dialog is still open, which lets the test go on and
    // operate it.
    QTest::mouseClick(&tile, Qt::LeftButton);
    auto* opened = tile.findChild<ObsSettingsDialog*>();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isModal());
    EXPECT_EQ(opened->windowTitle(), QStringLiteral("OBS 联动录制"));
    child<QCheckBox>(*opened, "obsEnabled")->click();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FALSE(changes.back().obsEnabled);
    child<QPushButton>(*opened, "close")->click();
    // The tile must not gather closed dialogs. The release may need a turn of the event loop,
    // hence the wait.
    EXPECT_TRUE(testing::eventually([&] {
        return tile.findChild<ObsSettingsDialog*>() == nullptr;
    })) << "closed and released";
}

}  // namespace
}  // namespace varnek
