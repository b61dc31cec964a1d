/*
 * Drives the plugin page as a user would, over a real plugin runtime whose plugins the tests write
 * to disk. A test writes its plugins, calls open(), then finds widgets by object name, clicks them
 * and answers the dialogs they raise. The actions run asynchronously, so their results are awaited
 * through endsWith() or eventually() before the chips, tiles, status line and the runtime's own
 * state are compared. The expected texts are in Chinese unless a test switches the language. One
 * test builds a tile alone, without a page, to check its log lines.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "plugin_page/plugin_scope_fixture.h"
#include "plugins/package/plugin_package.h"
#include "state/plugin_providers.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/qt_printers.h"
#include "support/task_wait.h"
#include "ui/pages/plugin_page.h"
#include "ui/plugins/plugin_tile.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/pill.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

using testing::eventually;
using testing::settle;

// args is spliced into the JSON list as it stands, so the caller supplies the quotes and commas:
// "normal", "again" gives two arguments ahead of ${env.HOME}. Both placeholders are filled in one
// pass, so a percent sign in args is not expanded.
QByteArray processManifest(const QString& id, const QString& args) {
    return QStringLiteral(R"({"schema": 1, "id": "%1", "name": "Runner", "version": "2",)"
                          R"( "capabilities": ["events"],)"
                          R"( "permissions": {"process": true, "alerts": true},)"
                          R"( "transport": {"type": "process", "command": "varnek_plugin_sample",)"
                          R"( "args": [%2, "${env.HOME}"]}})")
        .arg(id, args)
        .toUtf8();
}

class PluginPageTest : public testing::PluginScopeFixture {
protected:
    // The sample program is found in PATH, as a bare command name is.
    PluginPageTest() : m_path(qgetenv("PATH")) {
        // Put first, so the sample in the test program's own directory wins over another of that
        // name further along PATH.
        qputenv("PATH", QCoreApplication::applicationDirPath().toLocal8Bit() + ':' + m_path);
    }
    // PATH belongs to the whole process, so it is put back for the tests that follow.
    ~PluginPageTest() override { qputenv("PATH", m_path); }

    // The page over the scope, after its runtime started.
    void open(std::function<void()> onSaveAndClose = {}) {
        // Nothing in this fixture calls start(), so making the page has to bring the runtime up.
        // Calling open() again replaces the page but keeps the runtime and its plugins.
        page = std::make_unique<PluginPage>(
            m_scope, [this] { ++backs; }, std::move(onSaveAndClose));
        ASSERT_TRUE(eventually([this] { return runtime().started(); }));
        // The catalogue shows the plugins at the first event: switching on, or a scan.
        settle(runtime().reload());
    }

    template <class W>
    W* child(const QString& name, QWidget* in = nullptr) const {
        // Searches by type and object name at any depth and gives null when there is no match,
        // which tests use to show that a widget is absent.
        return (in != nullptr ? in : page.get())->findChild<W*>(name);
    }
    PluginTile* tile(const QString& id) const { return child<PluginTile>(u"pluginTile_"_s + id); }
    QString chip(const QString& name) const {
        // A missing pill and a hidden one read the same. isHidden() is asked rather than
        // isVisible(), which would also be false while the page itself is not shown.
        Pill* pill = child<Pill>(name);
        return pill != nullptr && !pill->isHidden() ? pill->text() : u"<hidden>"_s;
    }
    QString status() const { return page->status().value_or(u"<none>"_s); }
    void click(QAbstractButton* button) const {
        // A failure ends this helper, not the test. A disabled button ignores click(), so nothing
        // would start.
        ASSERT_NE(button, nullptr);
        button->click();
    }
    // Waits for the dialog, types into its field when given text, and answers it.
    void answer(const QString& dialog, bool confirm, const std::optional<QString>& typed = {}) {
        QDialog* shown = nullptr;
        ASSERT_TRUE(eventually([&] {
            shown = child<QDialog>(dialog);
            return shown != nullptr && shown->isVisible();
        })) << dialog.toStdString();
        if (typed) {
            QTest::keyClicks(child<QLineEdit>(u"path"_s, shown), *typed);
        }
        click(child<QPushButton>(confirm ? u"confirm"_s : u"cancel"_s, shown));
        // The dialog must be gone from the page, or the next answer() with this name could find
        // the old one.
        ASSERT_TRUE(eventually([&] { return child<QDialog>(dialog) == nullptr; }));
    }
    // Waits for the action the last answer or click started to end with that status.
    ::testing::AssertionResult endsWith(const QString& expected) const {
        // Both conditions are needed: the status may still be that of an earlier action while the
        // new one runs.
        return eventually([&] { return !page->isBusy() && status() == expected; });
    }

    // Declared before page, so it is in force while the page is built and until after it is
    // destroyed.
    testing::InterfaceLanguage zh{u"zh"_s};
    QByteArray m_path;
    // Destroyed ahead of the base class, so the page is gone before the runtime is disposed and
    // the scope it was given ends.
    std::unique_ptr<PluginPage> page;
    int backs = 0;
};

TEST_F(PluginPageTest, WithoutPluginsTheEmptyStateAndZeroCountsShow) {
    open();
    EXPECT_FALSE(child<QWidget>(u"emptyState"_s)->isHidden());
    EXPECT_EQ(chip(u"enabledChip"_s), u"已启用 0"_s);
    EXPECT_EQ(chip(u"itemsChip"_s), u"0 条数据"_s);
    EXPECT_EQ(chip(u"errorChip"_s), u"<hidden>"_s);
    EXPECT_TRUE(child<QWidget>(u"pluginData"_s)->isHidden());
    EXPECT_TRUE(child<QLabel>(u"status"_s)->isHidden());
    EXPECT_EQ(child<QPushButton>(u"saveAndClose"_s), nullptr) << "opened from the menu";
    click(child<IconButton>(u"back"_s));
    EXPECT_EQ(backs, 1);
}

TEST_F(PluginPageTest, FromTheSettingsTheBarSavesAndCloses) {
    int saves = 0;
    open([&saves] { ++saves; });
    click(child<QPushButton>(u"saveAndClose"_s));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(child<QPushButton>(u"saveAndClose"_s)->text(), u"保存并关闭"_s);
}

TEST_F(PluginPageTest, TilesShowStatePermissionsAndPluginTextsLiterally) {
    // The backslashes are for the JSON string the markup is placed in; parsing removes them, which
    // gives the literal below.
    const QString markup = uR"(<b>x</b><a href=\"y\">z</a>)"_s;
    writePlugin(u"quiet"_s,
                QStringLiteral(R"({"schema": 1, "id": "quiet", "name": "%1", "version": "3",)"
                               R"( "description": "%1", "capabilities": ["cards", "metrics"],)"
                               R"( "transport": {"type": "file", "file": "data.json"}})")
                    .arg(markup)
                    .toUtf8());
    open();
    PluginTile* quiet = tile(u"quiet"_s);
    ASSERT_NE(quiet, nullptr);
    const QString literal = uR"(<b>x</b><a href="y">z</a>)"_s;
    EXPECT_EQ(child<ClampedText>(u"name"_s, quiet)->text(), literal);
    QLabel* description = child<QLabel>(u"description"_s, quiet);
    EXPECT_EQ(description->text(), literal);
    // A label left to detect the format would take this text for HTML and show it as a link.
    EXPECT_EQ(description->textFormat(), Qt::PlainText);
    // Id, version, transport and last message; the message is empty, which leaves the separator at
    // the end.
    EXPECT_EQ(child<ClampedText>(u"subtitle"_s, quiet)->text(), u"quiet · v3 · file · "_s)
        << "no state yet: no message";
    EXPECT_FALSE(child<SwitchRow>(u"enabled"_s, quiet)->isChecked());
    EXPECT_FALSE(child<QPushButton>(u"refresh"_s, quiet)->isEnabled());
    EXPECT_EQ(child<QLabel>(u"permissions"_s, quiet)->text(),
              u"权限：网络 无 · 子进程 禁止 · 告警 禁止 · 地图 禁止"_s);
    EXPECT_TRUE(child<QWidget>(u"emptyState"_s)->isHidden());
}

TEST_F(PluginPageTest, AFailingPluginIsCountedInEveryLanguageAndItsErrorShown) {
    // Switched on without its data file: every fetch fails.
    writePlugin(u"broken"_s, testing::filePluginManifest(u"broken"_s, R"(["events"])"));
    const struct {
        QString language;
        QString chip;
    } cases[] = {{u"zh"_s, u"异常 1"_s},
                 {u"en"_s, u"1 errors"_s},
                 {u"ja"_s, u"1 件の異常"_s},
                 {u"ko"_s, u"1건 오류"_s}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.language.toStdString());
        // Set before open(), so the page is built in this language; it ends with the pass.
        testing::InterfaceLanguage language(each.language);
        open();
        // The runtime outlives the page, so a later pass finds the plugin already on.
        if (!runtime().stateOf(u"broken"_s).enabled) {
            settle(runtime().setEnabled(u"broken"_s, true));
        }
        EXPECT_TRUE(eventually([&] { return chip(u"errorChip"_s) == each.chip; }))
            << chip(u"errorChip"_s).toStdString();
    }
    // The loop's language has ended and Chinese is back, so the page opened in Korean must have
    // followed the change.
    EXPECT_EQ(child<ClampedText>(u"subtitle"_s, tile(u"broken"_s))->text(),
              u"broken · v1.2 · file · 最近一次拉取失败\n找不到数据文件："_s +
                  inRoot(u"broken/data.json"_s));

    settle(runtime().setEnabled(u"broken"_s, false));
    EXPECT_TRUE(eventually([&] { return chip(u"errorChip"_s) == u"<hidden>"_s; }))
        << "a plugin switched off is no longer counted";
}

TEST_F(PluginPageTest, EventsAndStationsWithoutCardsOrMetricsShowNoDataSection) {
    writePlugin(
        u"quakes"_s, testing::filePluginManifest(u"quakes"_s, R"(["events", "stations"])"),
        R"({"events": [{"id": "e1", "title": "能登半島沖 M5.1", "lat": 37.5, "lon": 137.3}],)"
        R"( "stations": [{"id": "s1", "name": "輪島", "lat": 37.39, "lon": 136.9}]})");
    open();
    settle(runtime().setEnabled(u"quakes"_s, true));
    ASSERT_TRUE(eventually([&] { return chip(u"itemsChip"_s) == u"2 条数据"_s; }))
        << chip(u"itemsChip"_s).toStdString();
    EXPECT_EQ(chip(u"enabledChip"_s), u"已启用 1"_s);
    EXPECT_TRUE(child<QWidget>(u"pluginData"_s)->isHidden());
    EXPECT_EQ(child<QWidget>(u"metricValue"_s), nullptr);
}

TEST(PluginTileLogs, TheNewestEightComeFirstAndMoreAreCounted) {
    QList<PluginLogData> logs;
    // The list runs from oldest to newest. Of 1 to 9 the lines show 9 down to 2, and 1 is left
    // out.
    for (int i = 1; i <= 9; ++i) {
        logs.append({i == 9 ? PluginLogLevel::error : PluginLogLevel::info, QString::number(i)});
    }
    const QStringList shown = plugin_tile::shownLogLines(logs);
    ASSERT_EQ(shown.size(), 8);
    EXPECT_EQ(shown.first(), u"error · 9"_s);
    EXPECT_EQ(shown.last(), u"info · 2"_s);

    testing::InterfaceLanguage en(u"en"_s);
    InstalledPlugin plugin;
    plugin.manifest.id = u"p"_s;
    PluginState state;
    state.logs = logs;
    PluginTile nine(plugin, state, {}, TextLanguage::en);
    EXPECT_EQ(nine.findChildren<QLabel*>(u"logLine"_s).size(), 8);
    EXPECT_EQ(nine.findChild<QLabel*>(u"moreLogs"_s)->text(),
              u"9 entries total, showing the latest 8"_s);
    // Eight logs fit, so the count line has to go, and by the time setRecord() returns, as the
    // check follows without a wait.
    state.logs.removeFirst();
    nine.setRecord(plugin, state);
    EXPECT_EQ(nine.findChild<QLabel*>(u"moreLogs"_s), nullptr);
}

TEST_F(PluginPageTest, ActionsRunOneAtATimeAndReportInTheStatusLine) {
    writePlugin(u"quakes"_s, testing::filePluginManifest(u"quakes"_s, R"(["cards", "metrics"])"),
                R"({"cards": [{"id": "c", "title": "Card"}],)"
                R"( "metrics": [{"id": "m", "label": "Rate", "value": 12, "history": [1, 2]}]})");
    open();
    click(child<QPushButton>(u"scan"_s));
    EXPECT_TRUE(page->isBusy());
    EXPECT_FALSE(child<QPushButton>(u"install"_s)->isEnabled());
    EXPECT_EQ(tile(u"quakes"_s), nullptr) << "no tiles while busy";
    EXPECT_TRUE(endsWith(u"扫描完成"_s));

    // The tile is looked up again for each click, as tiles leave the page during an action and a
    // kept pointer could be stale.
    click(child<SwitchRow>(u"enabled"_s, tile(u"quakes"_s)));
    EXPECT_TRUE(endsWith(u"完成"_s));
    EXPECT_TRUE(runtime().stateOf(u"quakes"_s).enabled);
    EXPECT_EQ(chip(u"enabledChip"_s), u"已启用 1"_s);
    EXPECT_EQ(chip(u"itemsChip"_s), u"2 条数据"_s);
    EXPECT_FALSE(child<QWidget>(u"pluginData"_s)->isHidden());
    EXPECT_EQ(child<QLabel>(u"metricValue"_s)->text(), u"12.0"_s);

    click(child<QPushButton>(u"refresh"_s, tile(u"quakes"_s)));
    EXPECT_TRUE(endsWith(u"Name quakes 已刷新"_s));

    click(child<QPushButton>(u"export"_s, tile(u"quakes"_s)));
    EXPECT_TRUE(endsWith(u"已导出到 "_s + inRoot(u"quakes.vke"_s)));
    EXPECT_TRUE(QFile::exists(inRoot(u"quakes.vke"_s)));

    click(child<QPushButton>(u"uninstall"_s, tile(u"quakes"_s)));
    answer(u"uninstallDialog"_s, false);
    EXPECT_EQ(status(), u"已导出到 "_s + inRoot(u"quakes.vke"_s)) << "cancelled: untouched";
    ASSERT_NE(tile(u"quakes"_s), nullptr);
    click(child<QPushButton>(u"uninstall"_s, tile(u"quakes"_s)));
    answer(u"uninstallDialog"_s, true);
    EXPECT_TRUE(endsWith(u"已卸载 Name quakes"_s));
    // endsWith() has seen the page idle, so the tile is missing because the plugin is gone, not
    // because an action is running.
    EXPECT_EQ(tile(u"quakes"_s), nullptr);
    EXPECT_FALSE(child<QWidget>(u"emptyState"_s)->isHidden());
}

TEST_F(PluginPageTest, InstallTakesTheTrimmedPathAndNamesTheFile) {
    writePlugin(u"packed"_s, testing::filePluginManifest(u"packed"_s, R"(["cards"])"));
    const QString package = m_dir.filePath(u"packed.vke"_s);
    writeFile(package, PluginPackage::packDirectory(inRoot(u"packed"_s), m_clock));
    // With the folder gone, the plugin can only come back from the package, which lies outside the
    // plugin root.
    ASSERT_TRUE(QDir(inRoot(u"packed"_s)).removeRecursively());
    open();

    click(child<QPushButton>(u"install"_s));
    answer(u"packagePathDialog"_s, false, package);
    click(child<QPushButton>(u"install"_s));
    answer(u"packagePathDialog"_s, true, u"   "_s);
    EXPECT_EQ(status(), u"<none>"_s) << "cancelled and empty: nothing ran";

    click(child<QPushButton>(u"install"_s));
    // Unlike blank text, a path to no file does start the action, which then reports the failure.
    answer(u"packagePathDialog"_s, true, u"  C:\\nowhere\\missing.vke "_s);
    EXPECT_TRUE(endsWith(u"失败：文件不存在"_s));

    click(child<QPushButton>(u"install"_s));
    answer(u"packagePathDialog"_s, true, u" "_s + package + u"\t"_s);
    EXPECT_TRUE(endsWith(u"已安装并启用 "_s + package)) << "forward slashes: named whole";
    ASSERT_NE(tile(u"packed"_s), nullptr);
    EXPECT_TRUE(runtime().stateOf(u"packed"_s).enabled);
}

TEST_F(PluginPageTest, ConsentIsAskedBeforeAProgramRunsAndAgainAfterItChanges) {
    writePlugin(u"runner"_s, processManifest(u"runner"_s, uR"("normal")"_s));
    open();
    EXPECT_TRUE(runtime().needsConsent(u"runner"_s));

    click(child<SwitchRow>(u"enabled"_s, tile(u"runner"_s)));
    ASSERT_TRUE(eventually([this] { return child<QDialog>(u"consentDialog"_s) != nullptr; }));
    QDialog* dialog = child<QDialog>(u"consentDialog"_s);
    EXPECT_EQ(child<QLabel>(u"title"_s, dialog)->text(), u"允许插件权限"_s);
    // The variable is shown by name, not filled in, and is listed again as something the program
    // will read.
    EXPECT_EQ(child<QLabel>(u"asks"_s, dialog)->text(),
              u"运行程序：varnek_plugin_sample normal ${env.HOME}\n触发警报\n权限：网络 无\n"
              u"读取环境变量：HOME"_s);
    EXPECT_EQ(child<QPushButton>(u"confirm"_s, dialog)->text(), u"允许并启用"_s);
    answer(u"consentDialog"_s, false);
    EXPECT_FALSE(runtime().stateOf(u"runner"_s).enabled) << "cancel runs nothing";
    EXPECT_FALSE(child<SwitchRow>(u"enabled"_s, tile(u"runner"_s))->isChecked());
    EXPECT_TRUE(runtime().needsConsent(u"runner"_s));
    EXPECT_EQ(status(), u"<none>"_s);

    click(child<SwitchRow>(u"enabled"_s, tile(u"runner"_s)));
    answer(u"consentDialog"_s, true);
    EXPECT_TRUE(endsWith(u"完成"_s));
    EXPECT_TRUE(runtime().stateOf(u"runner"_s).enabled);
    EXPECT_FALSE(runtime().needsConsent(u"runner"_s));

    click(child<SwitchRow>(u"enabled"_s, tile(u"runner"_s)));
    // The status already holds the expected text from switching on, so the runtime's state is
    // awaited first.
    EXPECT_TRUE(eventually([this] { return !runtime().stateOf(u"runner"_s).enabled; }));
    EXPECT_TRUE(endsWith(u"完成"_s));
    EXPECT_FALSE(runtime().stateOf(u"runner"_s).enabled) << "switching off asks nothing";
    // One more argument is enough to make it another command. The reload is what lets the runtime
    // read the new manifest.
    writePlugin(u"runner"_s, processManifest(u"runner"_s, uR"("normal", "again")"_s));
    click(child<IconButton>(u"reload"_s));
    EXPECT_TRUE(endsWith(u"已重新扫描并重载"_s));
    click(child<SwitchRow>(u"enabled"_s, tile(u"runner"_s)));
    // Had the old consent carried over, no dialog would appear and answer() would fail.
    answer(u"consentDialog"_s, false);
    EXPECT_TRUE(runtime().needsConsent(u"runner"_s)) << "a changed command needs agreeing again";
}

}  // namespace
}  // namespace varnek
