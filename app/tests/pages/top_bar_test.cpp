/*
 * Checks the desktop top bar by building it from a set of inputs and reading back its child
 * widgets by object name. mapPage() gives the inputs with the actions set, a test changes the
 * fields it is about, and show() builds a new bar from them, which shown(), rightPart() and the
 * tests' own lookups then search. The fixture holds one bar at a time, so show() must come before
 * a lookup, and a widget pointer taken from one bar dangles after the next show().
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>

#include "state/sources/earthquake_provider.h"
#include "support/interface_language.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/top_bar/desktop_top_bar.h"
#include "ui/widgets/icon_button.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

class DesktopTopBarTest : public ::testing::Test {
protected:
    // The bar of the map page: every action given.
    static DesktopTopBarInputs mapPage() {
        DesktopTopBarInputs inputs;
        inputs.title = u"地图"_s;
        inputs.subtitle = u"地震监测"_s;
        inputs.onNotifications = [] {};
        inputs.onMapTools = [] {};
        inputs.onSettings = [] {};
        inputs.onToggleSidebar = [] {};
        return inputs;
    }

    DesktopTopBar& show(DesktopTopBarInputs inputs, int width = 900) {
        // The new bar is built first, then the assignment destroys the earlier one with its child
        // widgets.
        bar = std::make_unique<DesktopTopBar>(std::move(inputs));
        bar->resize(width, DesktopTopBar::kHeight);
        bar->show();
        return *bar;
    }

    // False stands for two cases: no child has this name, or it has one that is hidden.
    // isVisibleTo() asks about the child relative to the bar, so the result does not hang on the
    // bar's own window being on screen.
    bool shown(const char* name) const {
        auto* child = bar->findChild<QWidget*>(QString::fromLatin1(name));
        return child != nullptr && child->isVisibleTo(bar.get());
    }

    // The visible parts of the right side, left to right.
    QStringList rightPart() const {
        QStringList names;
        auto* actions = bar->findChild<QWidget*>(u"actions"_s);
        for (int i = 0; i < actions->layout()->count(); ++i) {
            QWidget* item = actions->layout()->itemAt(i)->widget();
            // Layout items without a widget, such as spacers, give null here and are passed over,
            // as are hidden widgets.
            if (item != nullptr && item->isVisibleTo(bar.get())) {
                names.append(item->objectName());
            }
        }
        return names;
    }

    // Declared before the bar, so it is destroyed after it.
    testing::InterfaceLanguage zh{u"zh"_s};
    std::unique_ptr<DesktopTopBar> bar;
};

TEST_F(DesktopTopBarTest, SubtitleAndItsDividerShowFromSevenHundredWide) {
    // One bar crosses the limit both ways, 699 to 700 and back to 699, so visibility has to follow
    // each resize and not just the width at construction.
    show(mapPage(), 699);
    EXPECT_FALSE(shown("subtitle"));
    EXPECT_FALSE(shown("subtitleDivider"));
    bar->resize(700, DesktopTopBar::kHeight);
    EXPECT_TRUE(shown("subtitle"));
    EXPECT_TRUE(shown("subtitleDivider"));
    EXPECT_EQ(bar->findChild<ClampedText*>(u"subtitle"_s)->text(), u"地震监测"_s);
    bar->resize(699, DesktopTopBar::kHeight);
    EXPECT_FALSE(shown("subtitle"));
}

TEST_F(DesktopTopBarTest, AnEmptySubtitleNeverShows) {
    DesktopTopBarInputs inputs = mapPage();
    inputs.subtitle.clear();
    // Twice the 700 at which a subtitle appears, so width cannot be what hides it here.
    show(std::move(inputs), 1400);
    EXPECT_FALSE(shown("subtitle"));
    EXPECT_FALSE(shown("subtitleDivider"));
}

TEST_F(DesktopTopBarTest, NotificationBadgeShowsTheCountUpTo99) {
    // 99 and 100 are the two sides of the limit: 99 is still written out, 100 becomes "99+". A
    // count of 0 gives an empty badge text.
    const std::pair<int, QString> cases[] = {
        {0, u""_s}, {1, u"1"_s}, {99, u"99"_s}, {100, u"99+"_s}, {250, u"99+"_s}};
    for (const auto& [count, badge] : cases) {
        SCOPED_TRACE(count);
        DesktopTopBarInputs inputs = mapPage();
        inputs.notificationCount = count;
        show(std::move(inputs));
        auto* bell = bar->findChild<IconButton*>(u"notifications"_s);
        ASSERT_NE(bell, nullptr);
        EXPECT_EQ(bell->badge(), badge);
        EXPECT_EQ(bell->accessibleDescription(), badge);
    }
}

TEST_F(DesktopTopBarTest, RightPartHoldsOnlyTheActionsItIsGiven) {
    show(mapPage());
    // The connection chip is listed though no callback asks for it. The sidebar divider comes and
    // goes with the toggle: the second bar, without onToggleSidebar, has neither.
    EXPECT_EQ(rightPart(), (QStringList{u"connection"_s, u"mapTools"_s, u"notifications"_s,
                                        u"settings"_s, u"sidebarDivider"_s, u"sidebarToggle"_s}));

    DesktopTopBarInputs otherPage = mapPage();
    otherPage.onNotifications = nullptr;
    otherPage.onToggleSidebar = nullptr;
    show(std::move(otherPage));
    EXPECT_EQ(rightPart(), (QStringList{u"connection"_s, u"mapTools"_s, u"settings"_s}));
}

TEST_F(DesktopTopBarTest, ActionsSayWhatTheyDoAndRunOnClickEnterAndSpace) {
    int settingsRuns = 0;
    int toggles = 0;
    DesktopTopBarInputs inputs = mapPage();
    // The counters are captured by reference, so they must outlive the bar that holds these
    // callbacks; the last show() of this test replaces that bar while they are still in scope.
    inputs.onSettings = [&settingsRuns] { ++settingsRuns; };
    inputs.onToggleSidebar = [&toggles] { ++toggles; };
    show(std::move(inputs));

    auto* settings = bar->findChild<IconButton*>(u"settings"_s);
    EXPECT_EQ(settings->toolTip(), u"设置"_s);
    EXPECT_EQ(settings->accessibleName(), settings->toolTip());
    EXPECT_EQ(bar->findChild<IconButton*>(u"mapTools"_s)->accessibleName(),
              u"地图图层与震度信息"_s);
    EXPECT_EQ(bar->findChild<IconButton*>(u"notifications"_s)->accessibleName(), u"通知与后台"_s);
    auto* toggle = bar->findChild<IconButton*>(u"sidebarToggle"_s);
    EXPECT_EQ(toggle->accessibleName(), u"收起"_s);
    EXPECT_EQ(toggle->icon(), u"chevron_right"_s);

    QTest::mouseClick(settings, Qt::LeftButton);
    settings->setFocus();
    QTest::keyClick(settings, Qt::Key_Return);
    QTest::keyClick(settings, Qt::Key_Space);
    // One run each from the click, Return and Space. The toggle below is pressed with Key_Enter,
    // the keypad's key, which Qt reports apart from Key_Return.
    EXPECT_EQ(settingsRuns, 3);
    QTest::keyClick(toggle, Qt::Key_Enter);
    EXPECT_EQ(toggles, 1);

    DesktopTopBarInputs hidden = mapPage();
    hidden.sidebarHidden = true;
    show(std::move(hidden));
    // Looked up again because show() destroyed the bar that the earlier pointer belonged to.
    toggle = bar->findChild<IconButton*>(u"sidebarToggle"_s);
    EXPECT_EQ(toggle->accessibleName(), u"展开地震列表"_s);
    EXPECT_EQ(toggle->icon(), u"chevron_left"_s);
}

TEST_F(DesktopTopBarTest, TabReachesEveryActionInOrder) {
    show(mapPage());
    bar->activateWindow();
    QStringList reached;
    QWidget* first = bar->findChild<IconButton*>(u"mapTools"_s);
    first->setFocus();
    // The focus chain is a ring, so the walk ends when it comes back to a name already collected,
    // normally mapTools.
    for (QWidget* focus = first; focus != nullptr && !reached.contains(focus->objectName());
         focus = focus->nextInFocusChain()) {
        // The chain also holds widgets that Tab skips; the walk goes through them without
        // collecting their names.
        if (focus->focusPolicy() & Qt::TabFocus) {
            reached.append(focus->objectName());
        }
    }
    EXPECT_EQ(reached,
              (QStringList{u"mapTools"_s, u"notifications"_s, u"settings"_s, u"sidebarToggle"_s}));
}

TEST_F(DesktopTopBarTest, ChipSaysWhetherTheFirstEventListArrivedInEachLanguage) {
    struct Case {
        const char* language;
        bool connected;
        QString text;
    };
    const Case cases[] = {
        {"zh", false, u"未连接"_s},   {"zh", true, u"已连接"_s},   {"en", false, u"Disconnected"_s},
        {"en", true, u"Connected"_s}, {"ja", true, u"接続済み"_s}, {"ko", false, u"연결 안 됨"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.connected ? " connected" : " not connected"));
        // Lives for one pass, over the fixture's own Chinese, and is made before show() so that
        // the bar is built in this language.
        testing::InterfaceLanguage language(QString::fromLatin1(c.language));
        DesktopTopBarInputs inputs = mapPage();
        inputs.connected = c.connected;
        show(std::move(inputs));
        EXPECT_EQ(bar->findChild<QWidget*>(u"connection"_s)->accessibleName(), c.text);
    }
}

TEST_F(DesktopTopBarTest, ConnectedStaysForTheRunOnceTheFirstEventListArrived) {
    ProviderScope scope;
    // Each call builds a new bar from the provider's present state, so the test reads what the
    // flag says now and not how an existing bar updates.
    auto chipText = [&] {
        DesktopTopBarInputs inputs = mapPage();
        inputs.connected = scope.watch(earthquakeProvider)->loaded;
        show(std::move(inputs));
        return bar->findChild<QWidget*>(u"connection"_s)->accessibleName();
    };
    EXPECT_EQ(chipText(), u"未连接"_s);
    scope.read(earthquakeProvider).update({EarthquakeEvent{}}, {});
    EXPECT_EQ(chipText(), u"已连接"_s);
    // The feed drops: the lists empty and the stations go, the flag stays.
    scope.read(earthquakeProvider).update({}, {});
    scope.read(earthquakeProvider).setStations({});
    EXPECT_EQ(chipText(), u"已连接"_s);
}

TEST_F(DesktopTopBarTest, AlertChipSitsInTheLeftPartWhenGiven) {
    DesktopTopBarInputs inputs = mapPage();
    auto chip = std::make_unique<QLabel>(u"紧急地震速报 · M6.1"_s);
    // Kept because ownership moves into the inputs and on to the bar; it is valid only until the
    // show() at the end replaces that bar.
    QLabel* given = chip.get();
    inputs.alertChip = std::move(chip);
    show(std::move(inputs));
    EXPECT_EQ(given->parentWidget(), bar.get());
    EXPECT_TRUE(given->isVisibleTo(bar.get()));
    // QRect::right() is the last column inside the rectangle, so a chip that touches the actions
    // without overlapping them still passes.
    EXPECT_LT(given->geometry().right(), bar->findChild<QWidget*>(u"actions"_s)->geometry().left());
    show(mapPage());
    EXPECT_FALSE(shown("alertChip"));
}

}  // namespace
}  // namespace varnek
