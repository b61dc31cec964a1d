/*
 * Runs the whole early warning panel offscreen on a virtual clock and checks which event it shows,
 * and when that changes. Events enter through the constructor or setInputs, and the header, the
 * chip selector and the detail view must then follow the same shown event. Time rotates the events
 * every 6 s, a manual pick holds its event for 30 s, and handing the inputs over starts the 6 s
 * anew. Language reaches the panel through its root widget, so the root must be given one before
 * the panel is built.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>
#include <vector>

#include "l10n/app_localizations_delegate.h"
#include "support/qt_printers.h"
#include "support/virtual_clock.h"
#include "ui/eew/eew_detail.h"
#include "ui/eew/eew_header.h"
#include "ui/eew/eew_panel.h"
#include "ui/eew/eew_selector.h"

namespace varnek {
namespace {

// Builds an early warning whose place is derived from its id, so "A" reads "Place A" and a view's
// text tells which event it shows. Two calls with the same id differ only in the report number,
// which is how a test makes a follow-up report of the same event.
EarthquakeEvent quake(const QString& id, qint64 reportNum = 1) {
    EarthquakeEvent event;
    event.id = id;
    event.originTime = QStringLiteral("2024-01-01T07:10:09.000Z");
    event.hypoCenter = QStringLiteral("Place ") + id;
    event.depthKm = 10;
    event.magnitude = 5.0;
    event.maxShindo = QStringLiteral("3");
    event.source = QStringLiteral("JMA");
    event.reportNum = reportNum;
    event.kind = QStringLiteral("予報");
    event.isEew = true;
    return event;
}

// The panel inside a root view that provides the interface language, shown
// offscreen, on a clock that moves only when the test says so.
class EewPanelTest : public ::testing::Test {
protected:
    // The language goes onto the root first, so the panel finds it while it is being built. The
    // root is shown last because a child widget counts as visible only when its ancestors are. A
    // second call overwrites the panel pointer without deleting the old panel, so a test that
    // opens twice deletes it first.
    void open(QList<EarthquakeEvent> events, const QString& language = QStringLiteral("en")) {
        provideAppLocalizations(root, AppLocale{language, {}, {}});
        root.resize(360, 700);
        panel = new EewPanel(std::move(events), 360, clock, &root);
        panel->resize(360, 700);
        panel->show();
        root.show();
    }

    // A placeholder stands for "no event", so a failed comparison prints a readable value instead
    // of dereferencing an empty optional.
    QString shownId() const {
        const auto event = panel->shownEvent();
        return event ? event->id : QStringLiteral("<none>");
    }

    // The three views agree on the event they show.
    void expectShown(const QString& id) {
        // The expected place line is English, so this check fits panels opened in that language.
        // Chips are compared only while the selector is visible, since a single event shows none.
        EXPECT_EQ(shownId(), id);
        EXPECT_EQ(panel->detail()->content().placeLine,
                  QStringLiteral("Earthquake at Place ") + id);
        if (panel->selector()->isVisible()) {
            for (EewChip* chip : panel->selector()->chips()) {
                EXPECT_EQ(chip->isSelected(),
                          chip->content().place == QStringLiteral("Place ") + id);
            }
        }
    }

    void tapChip(int index) {
        QTest::mouseClick(panel->selector()->chips().at(index), Qt::LeftButton);
    }

    // Members are destroyed in reverse order, so the root and the panel it owns go before the
    // clock the panel was given. Moving the clock below the root would leave the panel with a dead
    // reference during teardown.
    testing::VirtualClock clock;
    QWidget root;
    // Owned by the root through Qt's parent link; this pointer just gives access to it.
    EewPanel* panel = nullptr;
};

TEST_F(EewPanelTest, OneEventHasNoChipsNoRotationAndNoCount) {
    open({quake(QStringLiteral("A"))});
    EXPECT_TRUE(panel->header()->isVisible());
    EXPECT_TRUE(panel->detail()->isVisible());
    EXPECT_FALSE(panel->selector()->isVisible());
    EXPECT_FALSE(panel->endedLabel()->isVisible());
    ASSERT_EQ(panel->header()->content().badges.size(), 1);
    EXPECT_EQ(panel->header()->content().badges.front().text, QStringLiteral("Forecast"));
    // Ten rotation periods pass, and the single event must stay.
    clock.advance(60'000);
    expectShown(QStringLiteral("A"));
}

TEST_F(EewPanelTest, HeaderChipsAndDetailTopToBottom) {
    open({quake(QStringLiteral("A")), quake(QStringLiteral("B"))});
    EXPECT_TRUE(panel->selector()->isVisible());
    EXPECT_LT(panel->header()->geometry().bottom(), panel->selector()->geometry().top());
    EXPECT_LT(panel->selector()->geometry().bottom(), panel->detail()->geometry().top());
    EXPECT_EQ(panel->selector()->height(), 78);
    ASSERT_EQ(panel->selector()->chips().size(), 2);
    EXPECT_EQ(panel->selector()->chips().at(0)->width(), 170);
    // With two events the count takes the first badge place, ahead of the kind badge.
    EXPECT_EQ(panel->header()->content().badges.front().text, QStringLiteral("2 active"));
}

TEST_F(EewPanelTest, RotatesEverySixSecondsAndWraps) {
    open({quake(QStringLiteral("A")), quake(QStringLiteral("B"))});
    expectShown(QStringLiteral("A"));
    // Stopping 1 ms short of the period and then adding that 1 ms pins the change to exactly 6 s.
    // The next full period starts from the last event and so checks the wrap to the first.
    clock.advance(5'999);
    expectShown(QStringLiteral("A"));
    clock.advance(1);
    expectShown(QStringLiteral("B"));
    clock.advance(6'000);
    expectShown(QStringLiteral("A"));
}

TEST_F(EewPanelTest, ManualPickPausesRotationForThirtySeconds) {
    open({quake(QStringLiteral("A")), quake(QStringLiteral("B")), quake(QStringLiteral("C"))});
    clock.advance(1'000);  // T = 1 s; the ticks fall at 6, 12, ... 30, 36 s
    tapChip(1);
    expectShown(QStringLiteral("B"));
    clock.advance(29'999);  // every tick before T + 30 s
    expectShown(QStringLiteral("B"));
    clock.advance(5'000);  // 35.999 s: no tick since the one at 30 s
    expectShown(QStringLiteral("B"));
    clock.advance(1);  // the tick at 36 s, the first from T + 30 s
    expectShown(QStringLiteral("C"));
    // Reaches 42 s, the next regular tick, which wraps from C, the last of the three, back to A.
    // The pause skips ticks without shifting their rhythm.
    clock.advance(6'000);
    expectShown(QStringLiteral("A"));
}

TEST_F(EewPanelTest, InputsHandedOverEveryThreeSecondsNeverRotate) {
    const QList<EarthquakeEvent> events{quake(QStringLiteral("A")), quake(QStringLiteral("B"))};
    open(events);
    // Each handover restarts the 6 s period, so gaps of 3 s let no tick fall due although 30 s
    // pass in all. Once the handovers stop, a full period brings B.
    for (int i = 0; i < 10; ++i) {
        clock.advance(3'000);
        panel->setInputs(events, 360);
    }
    expectShown(QStringLiteral("A"));
    clock.advance(6'000);
    expectShown(QStringLiteral("B"));
}

TEST_F(EewPanelTest, NewReportOrLeavingEventShowsTheFirstEvent) {
    open({quake(QStringLiteral("A")), quake(QStringLiteral("B"))});
    clock.advance(6'000);
    expectShown(QStringLiteral("B"));
    // B is still in the list, but its report number rises from 1 to 2, and that alone sends the
    // panel back to the first event.
    panel->setInputs({quake(QStringLiteral("A")), quake(QStringLiteral("B"), 2)}, 360);
    expectShown(QStringLiteral("A"));

    clock.advance(6'000);
    expectShown(QStringLiteral("B"));
    // The shown B is gone from the new list, so the first event takes over. That is C, not the A
    // that was also there before.
    panel->setInputs({quake(QStringLiteral("C")), quake(QStringLiteral("A"))}, 360);
    expectShown(QStringLiteral("C"));

    // The shown event staying keeps it shown, wherever it moves in the list.
    panel->setInputs({quake(QStringLiteral("A")), quake(QStringLiteral("C"))}, 360);
    expectShown(QStringLiteral("C"));
}

TEST_F(EewPanelTest, EmptyListShowsOnlyTheEndedText) {
    const std::vector<std::pair<QString, QString>> languages{
        {QStringLiteral("en"), QStringLiteral("Early warning ended")},
        {QStringLiteral("zh"), QStringLiteral("预警已结束")},
        {QStringLiteral("ja"), QStringLiteral("緊急地震速報は終了しました")},
        {QStringLiteral("ko"), QStringLiteral("조기 경보 종료")},
    };
    for (const auto& [language, text] : languages) {
        SCOPED_TRACE(language.toStdString());
        // Null on the first pass, where delete does nothing. Later it removes the previous
        // language's panel from the root before open() stores a new one.
        delete panel;
        open({}, language);
        EXPECT_FALSE(panel->shownEvent().has_value());
        EXPECT_TRUE(panel->endedLabel()->isVisible());
        EXPECT_EQ(panel->endedLabel()->text(), text);
        EXPECT_FALSE(panel->header()->isVisible());
        EXPECT_FALSE(panel->selector()->isVisible());
        EXPECT_FALSE(panel->detail()->isVisible());
    }
    // A list that empties while shown.
    delete panel;
    open({quake(QStringLiteral("A")), quake(QStringLiteral("B"))});
    panel->setInputs({}, 360);
    EXPECT_TRUE(panel->endedLabel()->isVisible());
    EXPECT_FALSE(panel->header()->isVisible());
    EXPECT_FALSE(panel->selector()->isVisible());
    // Rotation must cope with a list that has become empty: ten periods later there is still no
    // event to show.
    clock.advance(60'000);
    EXPECT_FALSE(panel->shownEvent().has_value());
}

TEST_F(EewPanelTest, ChipsReadPlaceClassAndStatus) {
    // Three ways the status part comes out: a cancelled event reads "Lifted", one that is no early
    // warning reads "Determined", and an ordinary early warning gets no status, which leaves its
    // name with two parts. An empty place is replaced by a text saying so.
    EarthquakeEvent lifted = quake(QStringLiteral("A"));
    lifted.cancelled = true;
    EarthquakeEvent determined = quake(QStringLiteral("B"));
    determined.isEew = false;
    EarthquakeEvent unknown = quake(QStringLiteral("C"));
    unknown.hypoCenter = QString();
    open({lifted, determined, unknown});
    const QList<EewChip*> chips = panel->selector()->chips();
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0]->accessibleName(), QStringLiteral("Place A, 3, Lifted"));
    EXPECT_EQ(chips[1]->accessibleName(), QStringLiteral("Place B, 3, Determined"));
    EXPECT_EQ(chips[2]->accessibleName(), QStringLiteral("Hypocenter unknown, 3"));
}

TEST_F(EewPanelTest, KeyboardMovesBetweenChipsAndPicks) {
    open({quake(QStringLiteral("A")), quake(QStringLiteral("B")), quake(QStringLiteral("C"))});
    const QList<EewChip*> chips = panel->selector()->chips();
    // hasFocus() holds only inside the active window, so without this the focus checks would fail
    // even when the keys work.
    QApplication::setActiveWindow(&root);
    chips[0]->setFocus();
    ASSERT_TRUE(chips[0]->hasFocus());
    QTest::keyClick(chips[0], Qt::Key_Right);
    EXPECT_TRUE(chips[1]->hasFocus());
    QTest::keyClick(chips[1], Qt::Key_Right);
    QTest::keyClick(chips[2], Qt::Key_Right);  // the last chip keeps the focus
    EXPECT_TRUE(chips[2]->hasFocus());
    QTest::keyClick(chips[2], Qt::Key_Left);
    EXPECT_TRUE(chips[1]->hasFocus());
    expectShown(QStringLiteral("A"));  // moving the focus picks nothing

    QTest::keyClick(chips[1], Qt::Key_Return);
    expectShown(QStringLiteral("B"));
    // Stays below the 30 s pause while passing several rotation ticks, which shows that a key
    // press pauses rotation just as a tap does.
    clock.advance(29'000);  // a manual pick: paused
    expectShown(QStringLiteral("B"));

    // Focus returns to the first chip, and Space then picks it, so both Return and Space choose a
    // chip.
    QTest::keyClick(chips[1], Qt::Key_Left);
    QTest::keyClick(chips[0], Qt::Key_Space);
    expectShown(QStringLiteral("A"));
    // Handing the inputs over again keeps the focused chip.
    panel->setInputs(
        {quake(QStringLiteral("A")), quake(QStringLiteral("B")), quake(QStringLiteral("C"))}, 360);
    // The chip pointers were taken before the handover and are used again here, so setInputs must
    // update the existing chips for the same events. Rebuilding them would lose the focus and
    // leave these pointers dangling.
    EXPECT_TRUE(chips[0]->hasFocus());
}

TEST_F(EewPanelTest, DetailReadsAsItsTextsInOrder) {
    open({quake(QStringLiteral("A"))});
    const EewDetailContent& content = panel->detail()->content();
    const QWidget* body = panel->detail()->widget();
    EXPECT_EQ(body->accessibleName(), content.texts().join(QStringLiteral(", ")));
    // The origin time 07:10:09 UTC plus 9 hours gives 16:10:09 JST, and the magnitude 5.0 drops
    // its zero to read M5. Only the beginning is compared, as further texts may follow the depth.
    EXPECT_TRUE(body->accessibleName().startsWith(
        QStringLiteral("Source: JMA, Earthquake at Place A, 2024/01/01 16:10:09 occurred (JST), "
                       "Report 1, Max intensity, 3, Magnitude, M5, Depth, 10km")));
    EXPECT_EQ(panel->header()->accessibleName(),
              QStringLiteral("Emergency Earthquake Early Warning, Forecast"));
}

TEST_F(EewPanelTest, FollowsAChangeOfTheInterfaceLanguage) {
    open({quake(QStringLiteral("A")), quake(QStringLiteral("B"))});
    // No inputs are handed over after this, so the panel has to notice the new language itself and
    // rebuild the header, the detail and the count badge.
    provideAppLocalizations(root, AppLocale{QStringLiteral("zh"), {}, {}});
    EXPECT_EQ(panel->header()->content().title, QStringLiteral("紧急地震速报"));
    EXPECT_EQ(panel->detail()->content().placeLine, QStringLiteral("Place A发生地震"));
    EXPECT_EQ(panel->header()->content().badges.front().text, QStringLiteral("2 条生效"));
}

TEST_F(EewPanelTest, StopsRotatingWhenNoLongerShown) {
    open({quake(QStringLiteral("A")), quake(QStringLiteral("B"))});
    panel->hide();
    clock.advance(12'000);
    expectShown(QStringLiteral("A"));
}

TEST(EewPanelActive, AnyEventIsActive) {
    EXPECT_FALSE(eew_panel::hasActiveEew({}));
    EarthquakeEvent lifted = quake(QStringLiteral("A"));
    // Even a cancelled event counts as active; only the empty list does not.
    lifted.cancelled = true;
    EXPECT_TRUE(eew_panel::hasActiveEew({lifted}));
}

}  // namespace
}  // namespace varnek
