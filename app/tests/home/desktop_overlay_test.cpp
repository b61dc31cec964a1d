/*
 * Exercises what opens over the desktop home screen: the settings overlay, the setup wizard,
 * location picking and the pages pushed on the stack. An edit changes settingsProvider at once but
 * reaches settings.json on a later save, so the tests compare the value in memory with the one in
 * the file. Calls to the platform side are read from the log of the fakes, from a noted position
 * when older entries could match too. Closed widgets can outlive the action that closed them,
 * which is why several checks wait with eventually(). The last test follows the keyboard focus
 * through the regions of the window.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTest>

#include "desktop_fixture.h"
#include "platform/window_channel.h"
#include "session/home_screen_state.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_providers.h"
#include "state/view_providers.h"
#include "support/eventually.h"
#include "support/task_wait.h"
#include "ui/home/home_screen.h"
#include "ui/layout/desktop_main_area.h"
#include "ui/layout/desktop_pages.h"
#include "ui/layout/desktop_sidebar.h"
#include "ui/layout/nav_rail.h"
#include "ui/layout/page_stack.h"
#include "ui/settings/settings_panel.h"
#include "ui/settings/setup_wizard.h"
#include "ui/top_bar/desktop_top_bar.h"

namespace varnek {
namespace {

using namespace Qt::StringLiterals;

class DesktopOverlayTest : public testing::DesktopFixture {
protected:
    // Goes through the top bar button as a user would. The result can be null when the overlay did
    // not open, so callers check it before use.
    SettingsPanel* openSettings() {
        auto* settings = qobject_cast<QAbstractButton*>(barAction("settings"));
        // An ASSERT cannot be used in a function that returns a value, so the null case is
        // reported here and then skipped by hand.
        EXPECT_NE(settings, nullptr);
        if (settings != nullptr) {
            settings->click();
        }
        return home->settingsPanel();
    }
    // The assertion leaves just this helper. After a missing button the calling test records a
    // failure and goes on.
    static void press(QWidget* panel, const char* name) {
        auto* button = panel->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    const Settings& current() { return *scope.watch(settingsProvider); }
    // The last monitoring opt-in the controller set.
    QString lastOptIn() const {
        // Runs backwards so that the newest entry wins. The index is signed: an empty log starts
        // it at -1 and the loop ends at once.
        for (qsizetype index = fakes.log->size() - 1; index >= 0; --index) {
            if (fakes.log->at(index).startsWith(u"monitoring.optIn")) {
                return fakes.log->at(index);
            }
        }
        return {};
    }
    bool fileHolds(const char* key, bool value) {
        // The default is the opposite of the value asked for, so a missing key counts as a
        // mismatch: asking for true without the key compares false with true.
        return settingsFile().value(QLatin1String(key)).toBool(!value) == value;
    }
};

TEST_F(DesktopOverlayTest, EditsTakeEffectAtOnceAndReachTheFileOnlyOnSave) {
    open();
    SettingsPanel* panel = openSettings();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(home->width() - SettingsPanel::kWidth, 0,
                                       SettingsPanel::kWidth, home->height()));
    // The setting starts as true, so one press turns it off; memory must show that before anything
    // is saved.
    press(panel, "autoZoom");
    EXPECT_FALSE(current().autoZoom);
    press(panel, "close");
    ASSERT_TRUE(testing::eventually([this] { return home->settingsPanel() == nullptr; }));
    EXPECT_FALSE(current().autoZoom) << "closing keeps the edit in memory";
    // Still true in the file, or absent, which the default also reads as true: closing has written
    // nothing.
    EXPECT_TRUE(settingsFile().value(QStringLiteral("autoZoom")).toBool(true));

    panel = openSettings();
    ASSERT_NE(panel, nullptr);
    // The reopened panel must start from the settings in memory. Built from the file it would show
    // the box checked, and the save below would undo the edit.
    EXPECT_FALSE(panel->findChild<QCheckBox*>(QStringLiteral("autoZoom"))->isChecked());
    press(panel, "save");
    EXPECT_TRUE(testing::eventually([this] { return !home->state().settingsOpen(); }));
    EXPECT_TRUE(fileHolds("autoZoom", false));

    // A tray quit is the next save of an edit that was only closed.
    panel = openSettings();
    ASSERT_NE(panel, nullptr);
    press(panel, "raiseOnAlert");
    press(panel, "close");
    EXPECT_TRUE(fileHolds("raiseOnAlert", true));
    // The logged quit is awaited before the file is read, so the pending edit must be on disk by
    // the time the window is told to quit.
    host.send(window_channel::kOnTrayQuit);
    EXPECT_TRUE(testing::eventually([this] { return fakes.log->contains(u"window.quit"_s); }));
    EXPECT_TRUE(fileHolds("raiseOnAlert", false));
}

// settings.json cannot be replaced while a folder holds its name.
TEST_F(DesktopOverlayTest, AnOverlaySaveThatCannotWriteReappliesButKeepsTheOverlayOpen) {
    open();
    SettingsPanel* panel = openSettings();
    ASSERT_NE(panel, nullptr);
    press(panel, "minimizeToTray");
    const QString file = QDir(dir.path()).filePath(u"settings.json"_s);
    // The file has to go first, because mkpath cannot make a folder where a file of that name
    // exists.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file + u"/blocker"_s));
    // Notes where the log ends, so that an entry from opening the window cannot pass for one made
    // by this save.
    const qsizetype before = fakes.log->size();
    press(panel, "save");
    ASSERT_TRUE(testing::eventually([&] { return !panel->saveError().isEmpty(); }));
    EXPECT_TRUE(home->state().settingsOpen());
    // The same panel stays, so the user keeps the edits and can press save again, as happens below
    // once the name is free.
    EXPECT_EQ(home->settingsPanel(), panel);
    EXPECT_TRUE(fakes.log->mid(before).contains(u"window.setMinimizeToTray false"_s))
        << "the settings are re-applied all the same";

    QDir(file).removeRecursively();
    press(panel, "save");
    ASSERT_TRUE(testing::eventually([this] { return !home->state().settingsOpen(); }));
    EXPECT_TRUE(fileHolds("minimizeToTray", false));
}

TEST_F(DesktopOverlayTest, OverlaySaveTakesTheStoredOptInAndTheDmdataSaveTheGatedOne) {
    open();
    // With crash reporting switched on by the user but withheld by the policy, the two saves can
    // be told apart: the overlay hands on the stored choice, 1, and the dmdata page the gated one,
    // 0.
    publishPolicy(policyWithout({"crashReporting"}));
    SettingsPanel* panel = openSettings();
    ASSERT_NE(panel, nullptr);
    press(panel, "crashReporting");
    // A second edit whose effect shows in the log, so the test can see that the overlay save
    // re-applied the window settings too.
    press(panel, "minimizeToTray");
    const qsizetype before = fakes.log->size();
    // Until the closed panel is gone its own Save would be the one found below.
    const QPointer<SettingsPanel> closing = panel;
    press(panel, "save");
    // QPointer turns null when the panel is destroyed, so this waits for the deletion and not just
    // for the closing.
    ASSERT_TRUE(testing::eventually([&closing] { return closing.isNull(); }));
    EXPECT_EQ(lastOptIn(), QStringLiteral("monitoring.optIn 1"));
    EXPECT_TRUE(fakes.log->mid(before).contains(QStringLiteral("window.setMinimizeToTray false")))
        << fakes.log->mid(before).join(u'\n').toStdString();

    home->openDmdataPage();
    ASSERT_EQ(stack->pushedCount(), 1);
    auto* save = stack->findChild<QAbstractButton*>(QStringLiteral("save"));
    ASSERT_NE(save, nullptr);
    save->click();
    EXPECT_TRUE(testing::eventually([this] { return stack->pushedCount() == 0; }));
    EXPECT_EQ(lastOptIn(), QStringLiteral("monitoring.optIn 0"));
}

TEST_F(DesktopOverlayTest, OverlayCoversACompactWindowAndEscapeClosesIt) {
    // 759 is the last width at which the overlay fills the window. From 760 on it has its fixed
    // width and sits against the right edge.
    open(759);
    SettingsPanel* panel = openSettings();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 759, home->height()));
    stack->resize(760, 800);
    EXPECT_EQ(panel->width(), SettingsPanel::kWidth);
    EXPECT_EQ(panel->x(), 760 - SettingsPanel::kWidth);

    QWidget* box = panel->findChild<QCheckBox*>(QStringLiteral("autoZoom"));
    // Focus is put on a control inside the overlay, so Escape has to work from there as well and
    // not just on the panel itself.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(home->state().settingsOpen());
}

// The pages under the wizard, the home map among them, are hidden while it covers them, so
// that the map paints and builds nothing nobody sees.
TEST_F(DesktopOverlayTest, WizardCoversEverythingAndFinishingHidesIt) {
    open();
    ASSERT_TRUE(home->mainArea().isVisible());
    SettingsPanel* panel = openSettings();
    ASSERT_NE(panel, nullptr);
    press(panel, "startWizard");
    // The overlay gives way at once, so the settings and the wizard are not open together.
    EXPECT_FALSE(home->state().settingsOpen());
    SetupWizard* wizard = home->wizard();
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->geometry(), home->rect());
    // childAt returns the innermost widget at the point, which may be a child of the wizard, so
    // both the wizard and its descendants count as covering.
    QWidget* atCentre = home->childAt(home->rect().center());
    EXPECT_TRUE(atCentre == wizard || wizard->isAncestorOf(atCentre));
    EXPECT_FALSE(home->mainArea().isVisible());
    press(wizard, "skip");
    ASSERT_TRUE(testing::eventually([this] { return home->wizard() == nullptr; }));
    EXPECT_TRUE(fileHolds("setupDone", true));
    EXPECT_TRUE(home->mainArea().isVisible());
}

// settings.json cannot be replaced while a folder holds its name.
TEST_F(DesktopOverlayTest, AWizardWhoseSaveFailsOffersRetryAndContinueClosesIt) {
    // Both answers run in the same temporary folder, so a round first drops the last window and
    // clears what may block the file name.
    for (const char* answer : {"retry", "continue"}) {
        SCOPED_TRACE(answer);
        stack.reset();
        const QString file = QDir(dir.path()).filePath(u"settings.json"_s);
        QDir(file).removeRecursively();
        // Plain default settings bring the wizard up at opening.
        open(1240, 800, Settings{});
        ASSERT_NE(home->wizard(), nullptr);
        // Asserted, since success proves that the program did write its file under this name and
        // that the folder made next stands in its way.
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QDir().mkpath(file + u"/blocker"_s));
        press(home->wizard(), "skip");
        // Looked up anew on each call, because a retry can close and reopen the notice. A dialog
        // that is hidden but not yet deleted counts as none.
        const auto notice = [this] {
            auto* found = home->findChild<QDialog*>(u"saveFailureNotice"_s);
            return found != nullptr && found->isVisible() ? found : nullptr;
        };
        ASSERT_TRUE(testing::eventually([&] { return notice() != nullptr; }));
        EXPECT_TRUE(current().setupDone) << "the settings apply for this run";
        EXPECT_NE(home->wizard(), nullptr) << "a failed save is not taken for done";
        if (QLatin1String(answer) == u"retry") {
            press(notice(), "retry");
            // The folder is still in place, so the first retry must end in the notice again; the
            // second one runs after the folder is removed and succeeds.
            ASSERT_TRUE(testing::eventually([&] { return notice() != nullptr; }))
                << "still failing";
            QDir(file).removeRecursively();
            press(notice(), "retry");
            ASSERT_TRUE(testing::eventually([this] { return home->wizard() == nullptr; }));
            EXPECT_TRUE(settingsFile().value(u"setupDone"_s).toBool());
        } else {
            press(notice(), "continue");
            ASSERT_TRUE(testing::eventually([this] { return home->wizard() == nullptr; }));
            // The folder still holds the name, so continuing closed the wizard without a save,
            // unlike the retry branch, which ends with setupDone in the file.
            EXPECT_TRUE(QFileInfo(file).isDir()) << "nothing was written";
        }
    }
}

TEST_F(DesktopOverlayTest, FirstRunShowsTheWizardOverTheWindow) {
    open(1240, 800, Settings{});
    ASSERT_NE(home->wizard(), nullptr);
    EXPECT_TRUE(home->wizard()->isVisible());
}

TEST_F(DesktopOverlayTest, PickingReplacesTheOverlayAndEscapeBringsItBack) {
    open();
    SettingsPanel* panel = openSettings();
    ASSERT_NE(panel, nullptr);
    press(panel, "pickLocation");
    EXPECT_TRUE(home->state().picking());
    EXPECT_FALSE(home->state().settingsOpen());
    // Waits until the old panel is gone, so that the one found after Escape must be a new one.
    ASSERT_TRUE(testing::eventually([this] { return home->settingsPanel() == nullptr; }));
    // With the overlay gone the key has to go to the home screen itself, which ends the picking
    // and reopens the settings.
    home->setFocus();
    QTest::keyClick(home, Qt::Key_Escape);
    EXPECT_FALSE(home->state().picking());
    EXPECT_TRUE(home->state().settingsOpen());
    EXPECT_NE(home->settingsPanel(), nullptr);
}

TEST_F(DesktopOverlayTest, MenuEntriesCallBackIntoTheHomeScreen) {
    open();
    home->selectPanel(desktop_pages::kMenu);
    QWidget* menu = home->mainArea().current();
    ASSERT_EQ(menu->objectName(), QStringLiteral("menuPage"));
    press(menu, "tile:settings");
    EXPECT_TRUE(home->state().settingsOpen());
    // Closed through the state, so the entries that follow start without an overlay.
    home->state().setSettingsOpen(false);

    press(menu, "tile:momentTensor");
    EXPECT_EQ(stack->pushedCount(), 1);
    // The entry pushes a page over the screen instead of selecting one, which is why the stored
    // page below is still the menu.
    EXPECT_NE(stack->findChild<QWidget*>(QStringLiteral("gate:momentTensor")), nullptr);
    EXPECT_EQ(*scope.watch(panelProvider), desktop_pages::kMenu) << "page 6 is not selected";
    stack->pop();

    press(menu, "tile:live");
    EXPECT_EQ(home->shownPage(), desktop_pages::kLiveVideo);
    EXPECT_EQ(home->mainArea().current()->objectName(), QStringLiteral("nhkLivePage"));
    home->selectPanel(desktop_pages::kMenu);
    // Leaving has to destroy the live page, not hide it. The text below is what a failure prints,
    // so it describes the fault and not the wanted result.
    EXPECT_EQ(home->mainArea().findChild<QWidget*>(QStringLiteral("nhkLivePage")), nullptr)
        << "the live page stays after it is left";
    press(menu, "back");
    EXPECT_EQ(home->shownPage(), desktop_pages::kMap);
}

TEST_F(DesktopOverlayTest, OpenersDoNothingWhileTheirGateIsClosed) {
    open();
    struct Case {
        const char* name;
        CloudPolicy closed;
        std::function<void()> open;
    };
    // Some openers are gated by a paused source and others by a paused feature, so the cases need
    // policies of both sorts.
    CloudPolicy noDmdataSource;
    noDmdataSource.disabledSources = {QStringLiteral("dmdata")};
    CloudPolicy noCencList;
    noCencList.disabledSources = {QStringLiteral("cencList")};
    // The local station page is closed here by pausing stations; the next test closes it by
    // pausing localStation itself.
    CloudPolicy noStations = policyWithout({"stations"});
    const Case cases[] = {
        {"notifications", policyWithout({"notifications"}),
         [this] { home->openNotificationCenter(); }},
        {"dmdata", noDmdataSource, [this] { home->openDmdataPage(); }},
        {"cencIntensity", noCencList, [this] { home->openCencIntensityPage(); }},
        {"momentTensor", policyWithout({"momentTensor"}), [this] { home->openMomentTensorPage(); }},
        {"localStation", noStations, [this] { home->openLocalStationPage(); }},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        publishPolicy(item.closed);
        // The same opener runs twice: under the closed gate nothing may be pushed, and after the
        // empty policy exactly one page is, so the first result cannot come from an opener that
        // does nothing at all.
        item.open();
        EXPECT_EQ(stack->pushedCount(), 0);
        publishPolicy({});
        item.open();
        EXPECT_EQ(stack->pushedCount(), 1);
        EXPECT_NE(stack->findChild<QWidget*>(u"gate:"_s + QString::fromLatin1(item.name)), nullptr);
        stack->pop();
        // The popped page can outlive pop() for a moment, so the round ends once its widget is
        // really gone.
        ASSERT_TRUE(testing::eventually([&] {
            return stack->findChild<QWidget*>(u"gate:"_s + QString::fromLatin1(item.name)) ==
                   nullptr;
        }));
    }
}

TEST_F(DesktopOverlayTest, LocalStationOpenerCompletesWhenThePageCloses) {
    open();
    QCoro::Task<void> closedGate = [this]() -> QCoro::Task<void> {
        publishPolicy(policyWithout({"localStation"}));
        co_await home->openLocalStationPage();
    }();
    // Behind a closed gate the opener returns without suspending, so a caller that awaits it is
    // not left hanging.
    EXPECT_TRUE(closedGate.isReady());
    publishPolicy({});

    QCoro::Task<void> shown = home->openLocalStationPage();
    // While the page is open the task stays pending; the back button on the page is what completes
    // it.
    EXPECT_FALSE(shown.isReady());
    QWidget* gate = stack->findChild<QWidget*>(QStringLiteral("gate:localStation"));
    ASSERT_NE(gate, nullptr);
    auto* back = gate->findChild<QAbstractButton*>(QStringLiteral("back"));
    ASSERT_NE(back, nullptr);
    back->click();
    EXPECT_TRUE(testing::waitUntilReady(shown));
    EXPECT_EQ(stack->pushedCount(), 0);
}

TEST_F(DesktopOverlayTest, TabGoesRailTopBarMainSidebarAndTheRailTakesArrows) {
    open();
    stack->activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, so the key
    // events below would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));
    NavRail& rail = home->rail();
    rail.destination(0)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // Two steps down from 0 lead to 2 and one step up to 1. Arrows move the focus alone; it takes
    // Enter to open the page.
    EXPECT_EQ(QApplication::focusWidget(), rail.destination(2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), rail.destination(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(home->shownPage(), desktop_pages::kEarthquakes);
    // Back to the map, because the sidebar belongs to that page and could not take part in the Tab
    // order elsewhere.
    home->selectPanel(desktop_pages::kMap);

    const QList<QWidget*> regions{&rail, &home->topBar(), &home->mainArea(), &home->sidebar()};
    // Gives the index of the region that contains the widget, or -1 outside all four. A region is
    // not its own ancestor, so focus on the region widget itself also gives -1.
    const auto regionOf = [&regions](const QWidget* widget) {
        for (qsizetype index = 0; index < regions.size(); ++index) {
            if (regions[index]->isAncestorOf(widget)) {
                return int(index);
            }
        }
        return -1;
    };
    rail.destination(0)->setFocus();
    QList<int> visited{0};
    // Only changes of region are recorded: focus in 0, 0, 1, 1, 2 leaves 0, 1, 2. A step back or a
    // focus outside the regions is appended too and spoils the final comparison. The limit of 400
    // ends the walk when Tab circles without reaching a fourth entry.
    for (int step = 0; step < 400 && visited.size() < 4; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const int region = regionOf(QApplication::focusWidget());
        if (region != visited.back()) {
            visited.append(region);
        }
    }
    EXPECT_EQ(visited, (QList<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace varnek
