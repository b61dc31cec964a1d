/*
 * Checks the settings panel as a whole: its sub-pages and their policy gates, saving, layout in
 * wide, compact and embedded windows, texts and keyboard use. The tests press the panel's own
 * buttons and then look at the page shown, the fixture's counters and the settings file. Edits
 * take effect at once through the change action, while the file changes only through a save, which
 * ends later and so has to be waited for. Layout tests resize the page stack and look the widgets
 * up again, because sections come and go with the width.
 */
#include <QAccessible>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>

#include "settings_panel_fixture.h"
#include "support/eventually.h"
#include "ui/dmdata/dmdata_settings_page.h"
#include "ui/pages/plugin_page.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/settings/sections/settings_entries.h"
#include "ui/settings/sections/settings_group.h"
#include "ui/source_status/source_status_page.h"
#include "ui/widgets/view_theme.h"

namespace varnek::testing {
namespace {

using namespace Qt::StringLiterals;
using Page = SettingsPanel::Page;

class SettingsPanelTest : public SettingsPanelFixture {};

// Builds a policy that closes the named features and, if given, sources; whatever is not named
// stays open.
CloudPolicy closing(std::initializer_list<const char*> features,
                    std::initializer_list<const char*> sources = {}) {
    CloudPolicy policy;
    for (const char* feature : features) {
        policy.disabledFeatures.insert(QString::fromLatin1(feature));
    }
    for (const char* source : sources) {
        policy.disabledSources.insert(QString::fromLatin1(source));
    }
    return policy;
}

TEST_F(SettingsPanelTest, ASubPageFlagOutlivesItsClosedGate) {
    open();
    press("plugins");
    EXPECT_EQ(panel->shownPage(), Page::plugins);
    ASSERT_NE(panel->findChild<PluginPage*>(), nullptr);

    // Closing the gate takes the user back to the main page and disables the entry, but the
    // request for the sub-page is kept underneath.
    panel->setPolicy(closing({"plugins"}), {});
    EXPECT_EQ(panel->shownPage(), Page::main);
    ASSERT_NE(entry("plugins"), nullptr);
    EXPECT_FALSE(entry("plugins")->isEnabled());
    // The accessible state is checked separately, since a screen reader relies on it rather than
    // on the look of the row.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(entry("plugins"))->state().disabled);

    // An empty policy opens the gate again and the page returns without a press. Only "back"
    // clears the request.
    panel->setPolicy({}, {});
    EXPECT_EQ(panel->shownPage(), Page::plugins) << "the flag was still set";
    press("back");
    EXPECT_EQ(panel->shownPage(), Page::main);

    press("sourceStatus");
    EXPECT_EQ(panel->shownPage(), Page::sourceStatus);
    ASSERT_NE(panel->findChild<SourceStatusPage*>(), nullptr);
}

TEST_F(SettingsPanelTest, TheDmdataEntryIsGatedByFeatureAndSourceWhileItsSubtitleFollowsTheSwitch) {
    struct Case {
        const char* name;
        CloudPolicy policy;
        bool enabled;
    };
    // Closing either the feature or the source is enough to disable the entry; both have to be
    // open for it to work.
    const Case cases[] = {
        {"open", {}, true},
        {"feature closed", closing({"dmdata"}), false},
        {"source closed", closing({}, {"dmdata"}), false},
    };
    for (const Case& item : cases) {
        // Every policy is tried with the switch off and on, which gives six panels. The subtitle
        // depends on the switch alone, so it still says enabled when the policy has closed the
        // entry.
        for (const bool on : {false, true}) {
            SCOPED_TRACE(std::string(item.name) + (on ? " on" : " off"));
            Settings settings;
            settings.dmdataEnabled = on;
            open({.settings = settings, .policy = item.policy});
            SettingsEntryRow* dmdata = entry("dmdata");
            ASSERT_NE(dmdata, nullptr);
            EXPECT_EQ(dmdata->title(), u"DMDATA 付费数据源"_s);
            EXPECT_EQ(dmdata->isEnabled(), item.enabled);
            EXPECT_EQ(dmdata->subtitle(), on ? u"已启用 · 按契约接管 JMA 免费源"_s
                                             : u"绑定账号后按契约取代内置免费 JMA 源"_s);
            // A click on the disabled row has no effect, so the panel stays on the main page.
            dmdata->click();
            EXPECT_EQ(panel->shownPage(), item.enabled ? Page::dmdata : Page::main);
        }
    }
}

TEST_F(SettingsPanelTest, TheSourceStatusSubtitleCountsAllHealthyAndFailingRows) {
    // One row of each kind: the idle one counts towards the total of 3 but is neither healthy nor
    // failing, so the text reads 3, 1 and 1.
    const SourceStatusList rows{{.id = u"a"_s, .health = SourceHealth::ok},
                                {.id = u"b"_s, .health = SourceHealth::error},
                                {.id = u"c"_s, .health = SourceHealth::idle}};
    using settings_entries::Form;
    struct Case {
        TextLanguage language;
        Form form;
        QString rows;
        QString none;
    };
    // The two forms differ only in how they word the total, and in English not even there. Without
    // rows, both fall back to the same description.
    const Case cases[] = {
        {TextLanguage::zh, Form::entries, u"3 个源 · 正常 1 · 异常 1"_s, u"各数据源通断一览"_s},
        {TextLanguage::en, Form::entries, u"3 sources · 1 ok · 1 error"_s,
         u"Connectivity of every data source at a glance"_s},
        {TextLanguage::ja, Form::entries, u"全 3 ソース · 正常 1 · 異常 1"_s,
         u"各データソースの接続状況を一覧表示"_s},
        {TextLanguage::ko, Form::entries, u"총 3개 소스 · 정상 1 · 오류 1"_s,
         u"각 데이터 소스의 연결 상태 한눈에 보기"_s},
        {TextLanguage::zh, Form::quick, u"3 源 · 正常 1 · 异常 1"_s, u"各数据源通断一览"_s},
        {TextLanguage::en, Form::quick, u"3 sources · 1 ok · 1 error"_s,
         u"Connectivity of every data source at a glance"_s},
        {TextLanguage::ja, Form::quick, u"3 ソース · 正常 1 · 異常 1"_s,
         u"各データソースの接続状況を一覧表示"_s},
        {TextLanguage::ko, Form::quick, u"3개 소스 · 정상 1 · 오류 1"_s,
         u"각 데이터 소스의 연결 상태 한눈에 보기"_s},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.rows.toStdString());
        EXPECT_EQ(settings_entries::statusSubtitle(rows, item.language, item.form), item.rows);
        EXPECT_EQ(settings_entries::statusSubtitle({}, item.language, item.form), item.none);
    }

    open();
    EXPECT_EQ(entry("sourceStatus")->subtitle(), u"各数据源通断一览"_s);
    // New rows have to reach an entry that is already on screen, without opening the panel again.
    panel->setRows(rows);
    EXPECT_EQ(entry("sourceStatus")->subtitle(), u"3 个源 · 正常 1 · 异常 1"_s);
}

TEST_F(SettingsPanelTest, AnEditIsPublishedAtOnceAndWrittenOnlyBySaving) {
    open();
    auto* ranking = child<SwitchRow>("showShindoRanking");
    SwitchRow* crash = child<SwitchRow>("crashReporting");
    ASSERT_NE(crash, nullptr);
    crash->click();
    ASSERT_EQ(changes.size(), 1u);
    // Compared with the defaults the panel was opened with, the published copy differs in the
    // clicked key alone.
    EXPECT_EQ(differingKeys(changes[0], Settings{}), QStringList{u"crashReporting"_s});
    EXPECT_TRUE(crash->isChecked());
    (void)ranking;

    // Closing is not a cancel: the edit stays published, and it also does not save by itself.
    press("close");
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(published.crashReporting) << "closing keeps the edit in effect";
    EXPECT_FALSE(file().has_value()) << "nothing is written before a save";

    press("save");
    // The save is a coroutine and may end after the press returns, so the test waits for the
    // success counter before it reads the file.
    ASSERT_TRUE(testing::eventually([this] { return hidden == 1; }));
    ASSERT_TRUE(file().has_value());
    EXPECT_TRUE(file()->value(u"crashReporting"_s).toBool());
    EXPECT_TRUE(panel->saveError().isEmpty());
}

TEST_F(SettingsPanelTest, TheSubPagesCloseActionsSaveLikeSaveAndClose) {
    for (const char* sub : {"plugins", "dmdata"}) {
        SCOPED_TRACE(sub);
        // The file and the counter are cleared so that the second pass cannot succeed on what the
        // first one wrote.
        QFile::remove(settingsPath());
        hidden = 0;
        open();
        // Each pass opens with default settings, where autoZoom is on, so this click turns it off
        // both times.
        child<SwitchRow>("autoZoom")->click();
        press(sub);
        ASSERT_NE(panel->shownPage(), Page::main);
        if (QLatin1String(sub) == u"plugins") {
            press("saveAndClose");
        } else {
            // The DMDATA page has a button named "save" of its own. Searching within the page
            // makes sure that this one is pressed and not the panel's.
            auto* page = panel->findChild<DmdataSettingsPage*>();
            ASSERT_NE(page, nullptr);
            page->findChild<QAbstractButton*>(u"save"_s)->click();
        }
        ASSERT_TRUE(testing::eventually([this] { return hidden == 1; }));
        // The fallback is true, so a key missing from the file fails the check instead of passing
        // as false.
        EXPECT_FALSE(file()->value(u"autoZoom"_s).toBool(true));
        // Saving from a sub-page also leaves it, so the panel is back on its main page.
        EXPECT_EQ(panel->shownPage(), Page::main);
    }
}

// settings.json cannot be replaced while a folder holds its name.
TEST_F(SettingsPanelTest, AFailedWriteKeepsThePanelOpenWithTheReasonAndANewPressRetries) {
    open();
    child<SwitchRow>("raiseOnAlert")->click();
    // Creates a folder named settings.json with another folder inside it, so the name is taken by
    // something that a file cannot replace.
    ASSERT_TRUE(QDir().mkpath(settingsPath() + u"/blocker"_s));
    press("save");
    ASSERT_TRUE(testing::eventually([this] { return !panel->saveError().isEmpty(); }));
    // Only the fixed start and the closing full stop are compared, because the reason between them
    // depends on the system.
    EXPECT_TRUE(panel->saveError().startsWith(u"设置未能保存："_s))
        << panel->saveError().toStdString();
    EXPECT_TRUE(panel->saveError().endsWith(u"。"_s));
    // The failed save must not count as done, as that is what would close the panel.
    EXPECT_EQ(hidden, 0);
    EXPECT_FALSE(published.raiseOnAlert) << "the edit stays in effect";
    auto* message = child<QLabel>("saveError");
    EXPECT_EQ(message->palette().color(QPalette::WindowText), viewTheme(*panel)->colors.error);
    EXPECT_TRUE(message->isVisible());

    // With the folder gone, the same button works again. The edit made before the failure is what
    // gets written, and the old message disappears.
    QDir(settingsPath()).removeRecursively();
    press("save");
    ASSERT_TRUE(testing::eventually([this] { return hidden == 1; }));
    EXPECT_FALSE(file()->value(u"raiseOnAlert"_s).toBool(true));
    EXPECT_TRUE(panel->saveError().isEmpty());
}

TEST_F(SettingsPanelTest, TheFrameHugsTheRightEdgeOrCoversACompactWindow) {
    open({.window = QSize(1100, 700)});
    QWidget* host = stack->findChild<QWidget*>(u"host"_s);
    // In a wide window the panel keeps its fixed width at the right edge over the full height, so
    // its left edge lies at 1100 minus kWidth.
    EXPECT_EQ(panel->geometry(),
              QRect(1100 - SettingsPanel::kWidth, 0, SettingsPanel::kWidth, 700));
    EXPECT_NE(child("minimizeToTray"), nullptr);
    // At 700 the window is compact and the panel covers all of it. The host keeps its full width,
    // since a panel that is not embedded lies over it.
    stack->resize(700, 700);
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 700, 700));
    EXPECT_EQ(host->width(), 700);
    EXPECT_EQ(child("minimizeToTray"), nullptr) << "no Window section in a compact window";
    EXPECT_EQ(child("raiseOnAlert"), nullptr);
    EXPECT_FALSE(panel->grouped()) << "only an embedded panel folds";
    EXPECT_EQ(panel->findChildren<SettingsGroup*>().size(), 0);
    EXPECT_TRUE(published.minimizeToTray);
    EXPECT_TRUE(changes.empty()) << "leaving a section out writes nothing";
}

TEST_F(SettingsPanelTest, EmbeddedInACompactWindowTheSectionsFoldIntoGroupsThatKeepTheirState) {
    open({.embedded = true, .window = QSize(700, 900)});
    // Folding takes both conditions, an embedded panel and a compact window; the test above has
    // only the second and the resize below leaves only the first.
    ASSERT_TRUE(panel->grouped());
    const QList<SettingsGroup*> groups = panel->findChildren<SettingsGroup*>();
    ASSERT_GE(groups.size(), 6);
    EXPECT_EQ(groups[0]->objectName(), u"settings-group-界面语言"_s);
    EXPECT_TRUE(groups[0]->expanded());
    // Apart from the language group at the top, every group starts closed.
    for (qsizetype index = 1; index < groups.size(); ++index) {
        EXPECT_FALSE(groups[index]->expanded()) << groups[index]->objectName().toStdString();
    }
    // In this form the entries for the sub-pages appear as quick entries, whose object names carry
    // the "quick:" prefix.
    EXPECT_NE(child("quick:sourceStatus"), nullptr);
    EXPECT_NE(child("quick:plugins"), nullptr);
    EXPECT_NE(child("quick:dmdata"), nullptr);
    EXPECT_EQ(child("startWizard"), nullptr) << "no wizard among the quick entries";
    EXPECT_EQ(labelText("versionTrack"), u"LTS"_s);
    EXPECT_TRUE(groups[0]->isAncestorOf(child("appLanguage")));

    auto* location = child<SettingsGroup>(u"settings-group-所在地"_s);
    ASSERT_NE(location, nullptr);
    location->findChild<QAbstractButton*>(u"groupHeader"_s)->click();
    EXPECT_TRUE(location->expanded());
    // The group widgets may be replaced here, so the lines below find them by name again instead
    // of using the earlier pointers. What was open has to stay open.
    panel->setPolicy({}, {});  // a rebuild
    EXPECT_TRUE(child<SettingsGroup>(u"settings-group-所在地"_s)->expanded());
    EXPECT_TRUE(child<SettingsGroup>(u"settings-group-界面语言"_s)->expanded());

    // At 900 the window is no longer compact, so the groups dissolve into plain sections and the
    // wizard entry comes back.
    stack->resize(900, 900);
    EXPECT_FALSE(panel->grouped());
    EXPECT_EQ(panel->findChildren<SettingsGroup*>().size(), 0);
    EXPECT_NE(child("startWizard"), nullptr);
    EXPECT_EQ(panel->width(), 900) << "embedded, it fills what its parent gives";
}

TEST_F(SettingsPanelTest, TheHeaderBannerAndEntriesReadAsPrintedAndOpenTheirPages) {
    open();
    EXPECT_EQ(labelText("panelTitle"), u"设置"_s);
    EXPECT_EQ(labelText("versionTitle"), u"Dovran防灾 2.5.47+86"_s);
    EXPECT_EQ(labelText("versionTrack"), u"长期支持版（LTS）· 仅接收必要修复与安全更新"_s);
    EXPECT_EQ(labelText("ltsBadge"), u"LTS"_s);
    EXPECT_EQ(entry("about")->title(), u"关于Dovran防灾"_s);
    EXPECT_EQ(entry("account")->title(), u"账户与更新"_s);
    EXPECT_EQ(entry("plugins")->subtitle(), u"用 .vke 扩展数据、地图叠加、信息卡与自动化"_s);
    EXPECT_EQ(entry("startWizard")->subtitle(), u"所在地 / 语言与语音 / 提示音阈值 / 数据源"_s);
    EXPECT_EQ(child<QAbstractButton>("save")->text(), u"保存并关闭"_s);
    EXPECT_EQ(child("close")->toolTip(), u"关闭"_s);

    // The entry has to react to the Return key just as it does to a click.
    entry("startWizard")->setFocus();
    QTest::keyClick(entry("startWizard"), Qt::Key_Return);
    EXPECT_EQ(wizards, 1);
    press("about");
    // These two entries push a page onto the window's stack instead of switching the panel's own
    // page. Each is popped again so that the next count starts from zero.
    ASSERT_EQ(stack->pushedCount(), 1);
    EXPECT_NE(stack->findChild<QWidget*>(u"aboutRoute"_s), nullptr);
    stack->pop();
    press("account");
    ASSERT_EQ(stack->pushedCount(), 1);
    EXPECT_NE(stack->findChild<QWidget*>(u"cloudCenterRoute"_s), nullptr);
    stack->pop();

    // The two missing actions show differently: without a wizard its entry is left out, while the
    // button for picking a location stays but is disabled.
    open({.wizard = false, .picking = false});
    EXPECT_EQ(entry("startWizard"), nullptr);
    EXPECT_FALSE(child<QAbstractButton>("pickLocation")->isEnabled());
}

TEST_F(SettingsPanelTest, EscapeClosesAndTabFollowsTheVisualOrder) {
    open();
    // Escape is pressed while a text field has the focus, to show that the field does not keep the
    // key from the panel.
    auto* field = child<QLineEdit>("localLat");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(closes, 1);

    QStringList order;
    QWidget* at = child("close");
    at->setFocus();
    // Only some stops along the way are named, in their order from top to bottom, so controls
    // between them can change without breaking the test.
    const QStringList wanted{u"close"_s,          u"about"_s,        u"appLanguage"_s,
                             u"swatch0"_s,        u"localName"_s,    u"localLat"_s,
                             u"localLon"_s,       u"pickLocation"_s, u"terms"_s,
                             u"crashReporting"_s, u"save"_s};
    // Walks the real focus chain from the close button and notes each wanted name on its first
    // visit. The limit of 80 steps ends the walk if the focus gets stuck or goes round without
    // meeting them all, and the comparison then shows which are missing.
    for (int step = 0; step < 80 && order.size() < wanted.size(); ++step) {
        const QString name = QApplication::focusWidget()->objectName();
        if (wanted.contains(name) && !order.contains(name)) {
            order.append(name);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, wanted);
}

}  // namespace
}  // namespace varnek::testing
