/*
 * Drives the desktop home screen through page changes, policy changes, active warnings and window
 * widths, and checks what the rail, top bar, sidebar and main area show for them. The page stored
 * in panelProvider and the page laid out by the home screen are read separately, because a policy
 * that pauses a feature makes them differ. The window tests call open() first, since home and
 * stack are used from then on; publishPolicy and showActive then change the state under the open
 * window. The chip's colour and text are also checked directly on event values, without a window.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

#include "desktop_fixture.h"
#include "session/home_screen_state.h"
#include "state/sources/earthquake_provider.h"
#include "state/view_providers.h"
#include "ui/eew/eew_panel.h"
#include "ui/events/event_panel.h"
#include "ui/home/home_screen.h"
#include "ui/layout/alert_chip.h"
#include "ui/layout/desktop_main_area.h"
#include "ui/layout/desktop_pages.h"
#include "ui/layout/desktop_sidebar.h"
#include "ui/layout/nav_rail.h"
#include "ui/moment_tensor/moment_tensor_pages.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/top_bar/desktop_top_bar.h"
#include "ui/tsunami/tsunami_panel.h"

namespace varnek {
namespace {

using Content = DesktopSidebar::Content;

class DesktopLayoutTest : public testing::DesktopFixture {
protected:
    // A missing label gives an empty string, so a title comparison fails cleanly instead of
    // dereferencing null.
    QString title() const {
        auto* text = home->topBar().findChild<ClampedText*>(QStringLiteral("title"));
        return text != nullptr ? text->text() : QString();
    }
    // Null stands for no chip. The chip comes and goes with the page and the warnings, so it is
    // looked up afresh rather than kept in a pointer.
    QWidget* chip() const {
        return home->topBar().findChild<QWidget*>(QStringLiteral("alertChip"));
    }
    // A widget counts as visible in Qt only when its ancestors are shown too, so this is
    // meaningful once the window is open.
    bool sidebarShown() const { return home->sidebar().isVisible(); }
    // Returned by value, so a viewport taken before an action stays as it was and can be compared
    // with the later one.
    Viewport viewport() { return *scope.watch(viewportProvider); }
};

TEST_F(DesktopLayoutTest, PausedStoredPageIsLaidOutAsTheMenuUntilThePolicyAllowsItAgain) {
    open();
    home->selectPanel(desktop_pages::kTsunami);
    EXPECT_EQ(home->shownPage(), desktop_pages::kTsunami);
    EXPECT_NE(home->mainArea().tsunamiPage(), nullptr);

    // From here the stored page and the shown page part: the provider keeps the tsunami page,
    // while the layout, the rail and the title all turn to the menu.
    publishPolicy(policyWithout({"tsunami"}));
    EXPECT_EQ(*scope.watch(panelProvider), desktop_pages::kTsunami) << "the stored page stays";
    EXPECT_EQ(home->shownPage(), desktop_pages::kMenu);
    EXPECT_EQ(home->mainArea().current()->objectName(), QStringLiteral("menuPage"));
    EXPECT_EQ(home->rail().selected(), desktop_pages::kRailMenu);
    EXPECT_EQ(title(), QStringLiteral("菜单"));

    home->selectPanel(desktop_pages::kEarthquakes);
    home->selectPanel(desktop_pages::kTsunami);  // paused: ignored
    EXPECT_EQ(*scope.watch(panelProvider), desktop_pages::kEarthquakes);
    // Repeated right before the pause is lifted: a refused request that was merely queued would
    // now jump to the tsunami page, but the earthquake page has to stay.
    home->selectPanel(desktop_pages::kTsunami);
    publishPolicy({});
    EXPECT_EQ(home->shownPage(), desktop_pages::kEarthquakes);

    publishPolicy(policyWithout({"tsunami"}));
    // Unlike selectPanel, this gets the paused page stored, so lifting the pause is enough to lay
    // it out without another selection.
    selectStored(desktop_pages::kTsunami);
    publishPolicy({});
    EXPECT_EQ(home->shownPage(), desktop_pages::kTsunami);
    // The tsunami panel is a descendant of the current page and not the page itself, hence the
    // ancestor check instead of a comparison of pointers.
    EXPECT_TRUE(home->mainArea().current()->isAncestorOf(home->mainArea().tsunamiPage()));
    EXPECT_EQ(home->rail().selected(), desktop_pages::kRailTsunami);
    EXPECT_EQ(title(), QStringLiteral("海啸"));
}

TEST_F(DesktopLayoutTest, SettingsAndNotificationsAreNeverStored) {
    open();
    home->selectPanel(desktop_pages::kEarthquakes);
    home->selectPanel(desktop_pages::kSettings);
    EXPECT_TRUE(home->state().settingsOpen());
    home->selectPanel(desktop_pages::kNotifications);
    // Both requests have been made and the page chosen before them is still the stored one, so
    // neither settings nor notifications would be restored as a page.
    EXPECT_EQ(*scope.watch(panelProvider), desktop_pages::kEarthquakes);
    // One and not two: settings open through the home state, and just the notification centre goes
    // onto the page stack.
    EXPECT_EQ(stack->pushedCount(), 1) << "the notification centre opened over the screen";
}

TEST_F(DesktopLayoutTest, SidebarIsNarrowBelowAWindowOf1240) {
    open(1239);
    EXPECT_EQ(home->sidebar().width(), desktop_pages::kNarrowSidebar);
    // One pixel more on the open window has to switch the width, so the sidebar cannot be sized at
    // opening alone.
    stack->resize(1240, 800);
    EXPECT_EQ(home->sidebar().width(), desktop_pages::kWideSidebar);
    // Ordered comparisons with NaN are false, so a NaN width does not count as below 1240 and gets
    // the wide sidebar.
    EXPECT_EQ(desktop_pages::sidebarWidth(std::nan("")), desktop_pages::kWideSidebar);
}

TEST_F(DesktopLayoutTest, CollapsedListStaysCollapsedAcrossPagesUntilTheToggle) {
    open();
    // The collapse button looked up next is part of the earthquake list, so the test stops here if
    // the sidebar holds something else.
    ASSERT_EQ(home->sidebar().content(), Content::earthquakes);
    auto* collapse =
        home->sidebar().findChild<QAbstractButton*>(QStringLiteral("eventPanelCollapse"));
    ASSERT_NE(collapse, nullptr);
    collapse->click();
    EXPECT_FALSE(sidebarShown());

    home->selectPanel(desktop_pages::kEarthquakes);
    EXPECT_EQ(barAction("sidebarToggle"), nullptr) << "the toggle belongs to the map page";
    // Returning to the map must not reopen the list; the collapsed state outlives the page change.
    home->selectPanel(desktop_pages::kMap);
    EXPECT_FALSE(sidebarShown());

    // The cast gives null both for a missing action and for one that is not a button, so the
    // assertion below covers both before the click.
    auto* toggle = qobject_cast<QAbstractButton*>(barAction("sidebarToggle"));
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    EXPECT_TRUE(sidebarShown());
}

TEST_F(DesktopLayoutTest, MomentTensorPageShowsTheMapAndItsPanelEvenWhenCollapsed) {
    open();
    // Set before the page is chosen: a sidebar that obeyed this flag would stay closed, so the
    // visible moment tensor panel shows that the page overrides it.
    home->state().setSidebarHidden(true);
    selectStored(desktop_pages::kMomentTensor);
    EXPECT_EQ(home->mainArea().current(), home->mainArea().mapPage());
    EXPECT_TRUE(sidebarShown());
    EXPECT_EQ(home->sidebar().content(), Content::momentTensor);
    EXPECT_NE(home->sidebar().findChild<MomentTensorPanel*>(), nullptr);
    EXPECT_EQ(barAction("sidebarToggle"), nullptr);
    EXPECT_EQ(home->rail().selected(), desktop_pages::kRailMenu);
    EXPECT_EQ(title(), QStringLiteral("矩张量 CMT"));

    // A stored number without a page of its own ends on the map, with the menu marked in the rail
    // and the application's name as title. The test has not cleared the hidden flag set above, so
    // the closed sidebar here says nothing about an expanded one.
    selectStored(42);
    EXPECT_EQ(home->mainArea().current(), home->mainArea().mapPage());
    EXPECT_FALSE(sidebarShown());
    EXPECT_EQ(home->rail().selected(), desktop_pages::kRailMenu);
    EXPECT_EQ(title(), QStringLiteral("Dovran防灾"));
}

TEST_F(DesktopLayoutTest, ActiveWarningShowsThePanelOnTheMapAndTheChipElsewhere) {
    open();
    showActive({warning(QStringLiteral("a"), 37.5, 137.2)});
    EXPECT_EQ(home->sidebar().content(), Content::earlyWarning);
    EXPECT_EQ(chip(), nullptr);

    // Away from the map the warning panel is out of sight, so the chip takes over; clicking it
    // leads back to the map, where it is no longer needed.
    home->selectPanel(desktop_pages::kTsunami);
    auto* shown = qobject_cast<AlertChip*>(chip());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->color(), alert_chip::kCrimson);
    EXPECT_EQ(shown->text(), QStringLiteral("紧急地震速报 · M6.8"));
    shown->click();
    EXPECT_EQ(*scope.watch(panelProvider), desktop_pages::kMap);
    EXPECT_EQ(chip(), nullptr);

    showActive({});
    EXPECT_EQ(home->sidebar().content(), Content::earthquakes);
}

TEST_F(DesktopLayoutTest, EarthquakeInTheRailCentresOnTheFirstActiveWarningOnly) {
    open();
    const Viewport before = viewport();
    home->rail().destination(desktop_pages::kRailEarthquake)->setFocus();
    // The keyboard path is tried here and the mouse path further down; both have to open the
    // earthquake page.
    QTest::keyClick(home->rail().destination(desktop_pages::kRailEarthquake), Qt::Key_Return);
    EXPECT_EQ(home->shownPage(), desktop_pages::kEarthquakes);
    EXPECT_EQ(viewport(), before) << "no active warning: the map stays";

    home->selectPanel(desktop_pages::kMap);
    showActive(
        {warning(QStringLiteral("a"), 37.5, 137.2), warning(QStringLiteral("b"), 32.0, 132.1)});
    QTest::mouseClick(home->rail().destination(desktop_pages::kRailEarthquake), Qt::LeftButton);
    EXPECT_EQ(home->shownPage(), desktop_pages::kEarthquakes);
    // The centre is that of the first warning, a, at 37.5 and 137.2. Taking the last one would
    // give 32.0 and 132.1, and a midpoint 34.75 and 134.65.
    EXPECT_EQ(viewport().centerLat, 37.5);
    EXPECT_EQ(viewport().centerLon, 137.2);
    EXPECT_EQ(viewport().zoom, before.zoom);
}

TEST(AlertChipColour, FollowsTheKindLevelAndSource) {
    struct Case {
        const char* name;
        bool isEew;
        const char* kind;
        const char* source;
        QColor color;
    };
    // The first row is grey because isEew is false. The drill row has the same kind as the crimson
    // warning and differs in its source alone, which is enough to lower it to amber.
    const Case cases[] = {
        {"report among the active", false, "", "JMA", alert_chip::kGrey},
        {"warning", true, "警報", "JMA", alert_chip::kCrimson},
        {"forecast", true, "予報", "JMA", alert_chip::kAmber},
        {"drill warning", true, "警報", "演练", alert_chip::kAmber},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EarthquakeEvent event;
        event.isEew = item.isEew;
        event.kind = QString::fromUtf8(item.kind);
        event.source = QString::fromUtf8(item.source);
        // A whole number still gets one decimal in the text, so 7 has to end as M7.0.
        event.magnitude = 7;
        EXPECT_EQ(alert_chip::colorOf(event), item.color);
        EXPECT_TRUE(alert_chip::textOf(event, TextLanguage::en).endsWith(u" · M7.0"));
    }
    EarthquakeEvent report;
    // 4.26 tells rounding from cutting off: rounded to one decimal it is M4.3, cut off it would be
    // M4.2.
    report.magnitude = 4.26;
    EXPECT_EQ(alert_chip::textOf(report, TextLanguage::en),
              QStringLiteral("Quake determination · M4.3"));
}

TEST_F(DesktopLayoutTest, StationCommitsReachNeitherTheTopBarNorTheWarningPanel) {
    open();
    // Without the earthquake feature no aggregation replaces the warnings shown here.
    publishPolicy(policyWithout({"earthquakes"}));
    showActive(
        {warning(QStringLiteral("a"), 37.5, 137.2), warning(QStringLiteral("b"), 32.0, 132.1)});
    // The addresses of the bar, the panel and the map page are kept so that the checks at the end
    // can tell an untouched widget from a rebuilt one.
    const DesktopTopBar* bar = &home->topBar();
    auto* panel = qobject_cast<EewPanel*>(home->sidebar().panel());
    ASSERT_NE(panel, nullptr);
    QWidget* map = home->mainArea().mapPage();

    Station station;
    station.id = QStringLiteral("s1");
    scope.read(earthquakeProvider).setStations({station});
    // The two advances add up to exactly one rotation. If a station commit restarted the rotation,
    // just 1,000 ms would have passed since the last commit and the panel would still show a.
    clock.advance(EewPanel::kRotationMs - 1'000);
    scope.read(earthquakeProvider).setStations({});
    clock.advance(1'000);
    EXPECT_EQ(&home->topBar(), bar);
    EXPECT_EQ(home->sidebar().panel(), panel);
    EXPECT_EQ(home->mainArea().mapPage(), map);
    EXPECT_EQ(panel->shownEvent()->id, QStringLiteral("b")) << "the rotation ran undisturbed";
}

TEST_F(DesktopLayoutTest, RailAndTopBarFollowThePolicy) {
    open();
    EXPECT_NE(home->rail().accountButton(), nullptr);
    EXPECT_NE(barAction("notifications"), nullptr);
    publishPolicy(policyWithout({"account", "notifications"}));
    // The button has to be gone, not disabled, so its pointer must be fetched again once the
    // policy allows the account.
    EXPECT_EQ(home->rail().accountButton(), nullptr);
    EXPECT_EQ(barAction("notifications"), nullptr);
    publishPolicy({});
    ASSERT_NE(home->rail().accountButton(), nullptr);
    EXPECT_EQ(home->rail().accountButton()->toolTip(), QStringLiteral("账户与更新"));
    EXPECT_EQ(home->rail().logo()->toolTip(), QStringLiteral("Dovran防灾 2.0"));
}

}  // namespace
}  // namespace varnek
