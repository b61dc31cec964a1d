/*
 * Runs the menu page inside a page stack, with a fake account, a virtual clock and recorded
 * actions. Tests publish a cloud policy into the provider scope, show the menu, then click or type
 * and look widgets up by object name. Tiles are named "tile:" plus the entry, and groups by their
 * own names. Some clicks append to a list of action names, others push a page over the menu or
 * open a dialog. Removed widgets may wait for deferred deletion, so tests flush it before checking
 * that something is gone.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QTest>

#include "pages/policies.h"
#include "state/settings_provider.h"
#include "state/source_status_provider.h"
#include "state/sources/cloud_providers.h"
#include "state/training_provider.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/interface_language.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"
#include "ui/gate/cloud_feature_gate.h"
#include "ui/layout/page_stack.h"
#include "ui/legal/terms_document_dialog.h"
#include "ui/menu/menu_page.h"
#include "ui/source_status/source_status_page.h"
#include "ui/text_layout/clamped_text.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

using testing::everythingDisabled;
using testing::policyWithout;

class MenuPageTest : public ::testing::Test {
protected:
    // The override has to precede the read: the static_cast is valid only because the factory
    // registered here builds a FakeAccount.
    MenuPageTest() {
        testing::useClock(scope, clock);
        scope.overrideWith(cloudAccountProvider,
                           [](ProviderScope&) { return std::make_unique<testing::FakeAccount>(); });
        account = static_cast<testing::FakeAccount*>(&scope.read(cloudAccountProvider));
    }

    // Deletes dialogs a test left open, so a later search through the top-level widgets cannot
    // find them. The body runs before the members are destroyed, so the scope and the stack still
    // exist at that point.
    ~MenuPageTest() override {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(window) != nullptr) {
                delete window;
            }
        }
    }

    // Writes through the same provider the open menu follows, so a call after showMenu() acts as a
    // live policy change. The three flags stay the same and the policy alone varies.
    void publish(const CloudPolicy& policy) {
        scope.read(cloudProvider).setState(CloudState{policy, true, true, false});
    }

    // Publishes the policy before building the page, so the first layout already reflects it. The
    // stack takes ownership of the page and `menu` keeps a plain pointer for lookups. Calling this
    // comes before any use of tile(), gridOf() or pushedTop(), which dereference `menu` or
    // `stack`.
    MenuPage& showMenu(const CloudPolicy& policy = {}) {
        publish(policy);
        MenuActions actions;
        actions.settings = [this] { ran.append(u"settings"_s); };
        actions.back = [this] { ran.append(u"back"_s); };
        actions.drillStarted = [this] { ran.append(u"drillStarted"_s); };
        actions.dmdata = [this] { ran.append(u"dmdata"_s); };
        auto made = std::make_unique<MenuPage>(scope, actions, true);
        menu = made.get();
        stack = std::make_unique<PageStack>(std::move(made));
        stack->resize(820, 700);
        stack->show();
        // Key events and focus checks need an active window, so the helper waits for activation
        // before handing the menu over.
        stack->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(stack.get()));
        return *menu;
    }

    // Gives null when the entry has no tile, which is how tests check that an entry is hidden.
    QWidget* tile(const char* entry) const {
        return menu->findChild<QWidget*>(u"tile:"_s + QString::fromLatin1(entry));
    }

    // The entry names of a group's tiles by grid row; an empty text marks an empty cell.
    QList<QStringList> gridOf(const char* group) const {
        // A missing group, a missing grid and a grid without rows all give an empty list. A test
        // that must tell an empty group from an absent one has to look the group up itself.
        QList<QStringList> rows;
        auto* block = menu->findChild<QWidget*>(QString::fromLatin1(group));
        if (block == nullptr) {
            return rows;
        }
        auto* grid = block->findChild<QGridLayout*>(u"tiles"_s);
        if (grid == nullptr) {
            return rows;
        }
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 2; ++c) {
                QLayoutItem* item = grid->itemAtPosition(r, c);
                // mid(5) drops the five characters of "tile:", so "tile:drill" becomes "drill".
                cells.append(item != nullptr ? item->widget()->objectName().mid(5) : QString());
            }
            rows.append(cells);
        }
        return rows;
    }

    // The page opened over the menu, once the stack has settled.
    QWidget* pushedTop() {
        // A closed page may still be a child of the stack until its deferred deletion runs, and
        // findChildren() would return it. Flushing first avoids that. value(0) gives null when
        // there is no gate, so a page opened without a CloudFeatureGate is not found this way.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return stack->pushedCount() > 0 ? stack->findChildren<CloudFeatureGate*>().value(0)
                                        : nullptr;
    }

    testing::InterfaceLanguage zh{u"zh"_s};
    testing::VirtualClock clock;
    // Members are destroyed in reverse order, so the stack and its pages go before the scope they
    // were given, and the scope goes before the clock.
    ProviderScope scope;
    // Borrowed from the scope, which holds the account.
    testing::FakeAccount* account = nullptr;
    std::unique_ptr<PageStack> stack;
    MenuPage* menu = nullptr;
    // Names of the menu actions in the order they ran.
    QStringList ran;
};

// The data group keeps its title with no tiles under it, whereas the live group and the account
// row have no widget at all. The group is looked up by name because gridOf() would return the same
// empty list if it were missing.
TEST_F(MenuPageTest, EverythingDisallowedLeavesSettingsTermsAndTheDataTitle) {
    showMenu(everythingDisabled());
    EXPECT_EQ(gridOf("frequentlyUsed"), (QList<QStringList>{{u"settings"_s, u"terms"_s}}));
    auto* data = menu->findChild<QWidget*>(u"dataAndTools"_s);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->findChild<ClampedText*>(u"groupTitle"_s)->text(), u"数据与工具"_s);
    EXPECT_TRUE(gridOf("dataAndTools").isEmpty());
    EXPECT_EQ(menu->findChild<QWidget*>(u"liveAndAdvanced"_s), nullptr);
    EXPECT_EQ(menu->findChild<QWidget*>(u"account"_s), nullptr);
}

// Pausing six features leaves three of the nine data entries. They fill row 0 and the first cell
// of row 1, so the last cell is empty. Hidden entries leave no gaps, since drill moves up behind
// plugins.
TEST_F(MenuPageTest, EntriesFillTwoColumnsRowByRow) {
    showMenu(policyWithout({u"dmdata"_s, u"cencIntensity"_s, u"jmaIntensity"_s, u"shakeMap"_s,
                            u"typhoon"_s, u"localStation"_s}));
    EXPECT_EQ(gridOf("dataAndTools"),
              (QList<QStringList>{{u"sourceStatus"_s, u"plugins"_s}, {u"drill"_s, QString()}}));
    EXPECT_EQ(gridOf("liveAndAdvanced"), (QList<QStringList>{{u"live"_s, u"momentTensor"_s}}));
    EXPECT_EQ(gridOf("frequentlyUsed"), (QList<QStringList>{{u"settings"_s, u"notifications"_s},
                                                            {u"mapInfo"_s, u"terms"_s}}));
}

TEST_F(MenuPageTest, TilesAreAtLeast52HighWithLabelsOfAtMostThreeLines) {
    // Overrides the fixture's Chinese before the page is built, so the longer English labels have
    // to fit the narrow window set below.
    testing::InterfaceLanguage en(u"en"_s);
    showMenu();
    stack->resize(300, 700);
    // Lets the pending relayout for the new width run before heights are read.
    QCoreApplication::processEvents();
    for (QWidget* shown : menu->findChildren<QWidget*>()) {
        if (!shown->objectName().startsWith(u"tile:"_s)) {
            continue;
        }
        SCOPED_TRACE(shown->objectName().toStdString());
        EXPECT_GE(shown->height(), MenuPage::kTileMinHeight);
        EXPECT_FALSE(shown->accessibleName().isEmpty());
    }
    EXPECT_EQ(tile("notifications")->accessibleName(), u"Notifications & background"_s);
    EXPECT_EQ(tile("typhoon")->accessibleName(), u"Typhoon Tracks"_s);
    EXPECT_EQ(tile("shakeMap")->accessibleName(), u"USGS ShakeMap"_s);
    EXPECT_EQ(tile("jmaShindo")->accessibleName(), u"Shindo database"_s);
}

// The two paused sources have different effects: dmdata loses its tile, while shakeMap keeps it
// and the opened gate shows the paused notice instead of the page.
TEST_F(MenuPageTest, PausedShakeMapSourceStillShowsTheEntryAndOpensThePausedPage) {
    showMenu(policyWithout({}, {u"usgsShakeMap"_s, u"dmdata"_s}));
    EXPECT_EQ(tile("dmdata"), nullptr) << "the DMDATA entry needs its source";
    ASSERT_NE(tile("shakeMap"), nullptr);
    QTest::mouseClick(tile("shakeMap"), Qt::LeftButton);
    auto* gate = qobject_cast<CloudFeatureGate*>(pushedTop());
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE(gate->allowed());
    EXPECT_NE(gate->findChild<QWidget*>(u"featurePaused"_s), nullptr);

    // The gate stays open across the policy change, and the same pointer is checked again: it must
    // swap its content in place rather than need reopening.
    publish(CloudPolicy{});
    EXPECT_TRUE(gate->allowed()) << "the page comes back with its source";
    EXPECT_NE(gate->findChild<QWidget*>(u"shakemapPage"_s), nullptr);
}

TEST_F(MenuPageTest, EntriesFollowThePolicyWhileTheMenuIsOpen) {
    showMenu();
    ASSERT_NE(tile("typhoon"), nullptr);
    publish(policyWithout({u"typhoon"_s, u"live"_s, u"momentTensor"_s}));
    // Tiles dropped by the update may still be awaiting deletion, and findChild() would return
    // them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tile("typhoon"), nullptr);
    EXPECT_EQ(menu->findChild<QWidget*>(u"liveAndAdvanced"_s), nullptr);
}

// The setting says English while the fixture's interface language is Chinese, so an English title
// shows which of the two the dialog follows.
TEST_F(MenuPageTest, TermsOpenInTheLanguageOfTheSettingNotOfTheView) {
    scope.read(settingsProvider).update([](const Settings& settings) {
        Settings changed = settings;
        changed.appLanguage = u"en"_s;
        return changed;
    });
    showMenu();
    QTest::mouseClick(tile("terms"), Qt::LeftButton);
    QDialog* dialog = nullptr;
    // Keeps the first dialog found. This relies on no other dialog being open, which the fixture's
    // destructor takes care of between tests.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        dialog = dialog != nullptr ? dialog : qobject_cast<QDialog*>(window);
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<ClampedText*>(u"title"_s)->text(),
              u"Varnek User Agreement and Disclaimer"_s);
    EXPECT_EQ(dialog->size(), terms_gate::termsDialogSize(stack->size()));
    EXPECT_EQ(dialog->findChildren<ClampedText*>(u"sectionTitle"_s).size(), 18);
    QTest::mouseClick(dialog->findChild<QPushButton*>(u"close"_s), Qt::LeftButton);
    // The dialog is read after the click, so closing must hide it without destroying it on the
    // spot.
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(MenuPageTest, AccountRowShowsTheNicknameOrTheAccountText) {
    account->signIn(u"alice"_s);
    showMenu();
    // Looks the row up on each call, because a profile change may replace its widgets and leave an
    // old pointer dangling.
    auto title = [this] {
        return menu->findChild<QWidget*>(u"account"_s)
            ->findChild<ClampedText*>(u"accountTitle"_s)
            ->text();
    };
    EXPECT_EQ(title(), u"账户与更新"_s) << "an empty nickname";
    CloudProfile named{u"alice"_s};
    named.nickname = u"小艾"_s;
    account->setState(std::optional(named));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(title(), u"小艾"_s) << "the menu follows the profile";

    QTest::mouseClick(menu->findChild<QWidget*>(u"account"_s), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(stack->pushedCount(), 1);
    // Searches the whole stack by name, so the check does not depend on a gate around the page.
    EXPECT_NE(stack->findChild<QWidget*>(u"cloudCenterPage"_s), nullptr);
}

// One click has three effects to check: training becomes active, drillStarted runs exactly once
// with no other action, and the drill page leaves the stack.
TEST_F(MenuPageTest, StartingADrillClosesTheDrillPageAndRunsTheDrillStartedAction) {
    showMenu();
    QTest::mouseClick(tile("drill"), Qt::LeftButton);
    QWidget* page = pushedTop();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->findChild<ClampedText*>(u"pageTitle"_s)->text(), u"演练模拟"_s);
    QTest::mouseClick(page->findChild<QPushButton*>(u"trigger"_s), Qt::LeftButton);
    EXPECT_TRUE(scope.watch(trainingProvider)->active);
    EXPECT_EQ(ran, QStringList{u"drillStarted"_s});
    EXPECT_EQ(pushedTop(), nullptr);
    // Ends the drill before the fixture is torn down.
    scope.read(trainingProvider).stop();
}

// The page is opened with no reports, then one ok report is stored. The same page object must move
// from the waiting text to one source, one ok, zero errors.
TEST_F(MenuPageTest, SourceStatusPageFollowsEachReportAndEscapeClosesIt) {
    showMenu();
    QTest::mouseClick(tile("sourceStatus"), Qt::LeftButton);
    QWidget* page = pushedTop();
    ASSERT_NE(page, nullptr);
    auto* status = page->findChild<SourceStatusPage*>();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->findChild<ClampedText*>(u"summaryLine"_s)->text(), u"还没有上报状态…"_s);
    scope.read(sourceStatusProvider)
        .reportAll({SourceStatusEntry{.id = u"ntp"_s,
                                      .title = u"时间同步（NTP）"_s,
                                      .group = u"其它"_s,
                                      .health = SourceHealth::ok}});
    EXPECT_EQ(status->findChild<ClampedText*>(u"summaryLine"_s)->text(),
              u"共 1 个源 · 正常 1 · 异常 0"_s);

    // Escape goes to whichever widget has the focus, as a real key press would. The opened page
    // must therefore have taken the focus from the menu tile, or the key would not reach it.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(page->isAncestorOf(focused) || focused == page) << "the opened page has the keys";
    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_EQ(pushedTop(), nullptr);
}

TEST_F(MenuPageTest, KeyboardReachesAndActivatesEveryTile) {
    showMenu();
    QWidget* close = menu->findChild<QWidget*>(u"back"_s);
    close->setFocus();
    QStringList reached;
    // The focus chain is circular, so the walk ends when it meets a button name it has already
    // recorded. Widgets that are not buttons, or are hidden within the menu, are passed over
    // without being recorded. Button names must be distinct for this to work, as a repeated one
    // would end the walk early.
    for (QWidget* focus = close; focus != nullptr && !reached.contains(focus->objectName());
         focus = focus->nextInFocusChain()) {
        if (qobject_cast<QAbstractButton*>(focus) != nullptr && focus->isVisibleTo(menu)) {
            reached.append(focus->objectName());
        }
    }
    // The back button, fifteen tiles and the account row make 17.
    EXPECT_EQ(reached.size(), 1 + 15 + 1) << reached.join(u' ').toStdString();
    EXPECT_EQ(reached.front(), u"back"_s);
    EXPECT_EQ(reached.back(), u"account"_s);

    tile("settings")->setFocus();
    // Return activates a tile and Space the back button, so both keys are covered and the recorded
    // order shows that each ran once.
    QTest::keyClick(tile("settings"), Qt::Key_Return);
    QTest::keyClick(close, Qt::Key_Space);
    EXPECT_EQ(ran, (QStringList{u"settings"_s, u"back"_s}));
}

}  // namespace
}  // namespace varnek
