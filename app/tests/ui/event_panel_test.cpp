/*
 * Drives EventPanel and its EventCards as real widgets with generated earthquake lists, and checks
 * the card texts separately through the static EventCard::contentOf. The fixture owns a panel
 * whose pick callback stores event ids in `picked`. Its tests size and show the panel, pass a list
 * to setEvents and read back the cards, the badge and the empty state. Layout and painting are
 * delivered by the event loop, so checks of positions or paint counts come after processEvents.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <map>

#include "l10n/app_localizations_delegate.h"
#include "support/interface_language.h"
#include "ui/events/count_badge.h"
#include "ui/events/event_card.h"
#include "ui/events/event_panel.h"

namespace varnek::event_panel_test {

// Only the id and the place depend on n, so a card can be traced back to its list entry. Two calls
// with the same n give equal fields, which the unchanged-list check below relies on.
EarthquakeEvent quake(int n) {
    EarthquakeEvent event;
    event.id = QStringLiteral("ev%1").arg(n);
    event.originTime = QStringLiteral("2024-01-01T15:10:00.000Z");
    event.hypoCenter = QStringLiteral("Place %1").arg(n);
    event.magnitude = 5.5;
    event.depthKm = 10;
    event.maxShindo = QStringLiteral("4");
    event.source = QStringLiteral("JMA");
    return event;
}

// The ids run from ev0 to ev(count-1) in list order, and a count of 0 gives an empty list.
QList<EarthquakeEvent> quakes(int count) {
    QList<EarthquakeEvent> events;
    for (int i = 0; i < count; ++i) {
        events.append(quake(i));
    }
    return events;
}

// Counts the paint events each watched widget receives.
class PaintCounter : public QObject {
public:
    // Reading a count through operator[] inserts a zero entry for a widget that has not painted,
    // so such a lookup also raises paints.size().
    std::map<const QObject*, int> paints;

    // Returning false passes the event on, so the watched widget still paints as usual while it is
    // counted.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints[watched];
        }
        return false;
    }
    int total() const {
        int sum = 0;
        for (const auto& [widget, count] : paints) {
            sum += count;
        }
        return sum;
    }
};

class EventPanelView : public ::testing::Test {
protected:
    std::size_t countCards(EventCard::Size size) const {
        // std::count_if returns a signed difference, so the cast lets the result be compared with
        // unsigned literals such as 50U.
        return static_cast<std::size_t>(
            std::count_if(panel.cards().begin(), panel.cards().end(),
                          [size](const EventCard* card) { return card->size() == size; }));
    }
    // Dereferences the lookup without a check, so the badge has to exist even while it is hidden;
    // findChild also returns hidden children.
    const CountBadge& badge() const { return *panel.findChild<CountBadge*>(); }
    QWidget* emptyState() const { return panel.findChild<QWidget*>(QStringLiteral("emptyState")); }

    // Declared before the panel, so English is in force when the panel builds its texts and is
    // released only after the panel is gone.
    testing::InterfaceLanguage english{QStringLiteral("en")};
    // Also declared before the panel, because the panel's callback writes to it.
    std::vector<QString> picked;
    EventPanel panel{[this](const EarthquakeEvent& event) { picked.push_back(event.id); }};
};

TEST_F(EventPanelView, EmptyListShowsTheEmptyStateAndNoBadge) {
    panel.resize(360, 600);
    panel.show();
    EXPECT_TRUE(panel.cards().empty());
    // isHidden reads the widget's own flag, while isVisible also needs every ancestor to be shown.
    // That is why the panel is shown before the empty state is checked.
    EXPECT_TRUE(badge().isHidden());
    EXPECT_TRUE(emptyState()->isVisible());
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("emptyStateText"))->text(),
              QStringLiteral("No earthquake data"));
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("eventPanelTitle"))->text(),
              QStringLiteral("Earthquake list"));
    EXPECT_EQ(panel.width(), 360);
}

TEST_F(EventPanelView, OneLargeCardThenAtMostFiftyCompactOnesWhileTheBadgeCountsAll) {
    panel.resize(360, 600);
    panel.show();
    panel.setEvents(quakes(1));
    EXPECT_EQ(countCards(EventCard::Size::large), 1U);
    EXPECT_EQ(countCards(EventCard::Size::compact), 0U);
    EXPECT_EQ(badge().text(), QStringLiteral("1"));
    EXPECT_FALSE(badge().isHidden());
    EXPECT_FALSE(emptyState()->isVisible());

    // 60 events give one large card and 50 compact ones, 51 in all. The last nine get no card, but
    // the badge still counts them.
    panel.setEvents(quakes(60));
    ASSERT_EQ(panel.cards().size(), 51U);
    EXPECT_EQ(panel.cards().front()->size(), EventCard::Size::large);
    EXPECT_EQ(countCards(EventCard::Size::compact), 50U);
    EXPECT_EQ(badge().text(), QStringLiteral("60"));
    // Card i must hold event i, so the panel neither sorts nor reverses the list it is given.
    for (std::size_t i = 0; i < panel.cards().size(); ++i) {
        EXPECT_EQ(panel.cards()[i]->event().id, QStringLiteral("ev%1").arg(i));
    }
    // Cards are laid out in list order, top to bottom.
    QCoreApplication::processEvents();
    // New cards get their place when the posted layout request is handled, so y() means nothing
    // before the processEvents call.
    EXPECT_LT(panel.cards()[0]->y(), panel.cards()[1]->y());
    EXPECT_LT(panel.cards()[1]->y(), panel.cards()[2]->y());

    // Going back to an empty list must undo everything the full list set up, not just leave the
    // old cards in place.
    panel.setEvents({});
    EXPECT_TRUE(panel.cards().empty());
    EXPECT_TRUE(badge().isHidden());
    EXPECT_TRUE(emptyState()->isVisible());
}

// contentOf is static and takes the language as an argument, so this test needs neither a widget
// nor the language fixture.
TEST(EventCardContentTexts, PlaceTimeMagnitudeDepthAndAgency) {
    EarthquakeEvent event = quake(1);
    event.magnitude = 6;
    event.depthKm = 10.5;
    event.maxShindo = QStringLiteral("5+");
    const EventCardContent large =
        EventCard::contentOf(event, EventCard::Size::large, TextLanguage::en);
    EXPECT_EQ(large.place, QStringLiteral("Place 1"));
    // 15:10 UTC plus eight hours is 23:10, still on the first of January.
    EXPECT_EQ(large.time, QStringLiteral("01/01 23:10"));  // UTC+8
    EXPECT_EQ(large.magnitude, QStringLiteral("M6"));
    // A whole magnitude loses its decimals (6 gives M6), while the fractional depth 10.5 is
    // written with two.
    EXPECT_EQ(large.depth, QStringLiteral("10.50km"));
    EXPECT_EQ(large.agency, QStringLiteral("JMA"));
    EXPECT_EQ(large.block.text, QStringLiteral("5+"));
    EXPECT_EQ(large.block.fill, QColor(0xFF3B4D));
    EXPECT_EQ(large.block.ink, QColor(0x170002));
    EXPECT_EQ(large.block.textSize, 40);
    const EventCardContent compact =
        EventCard::contentOf(event, EventCard::Size::compact, TextLanguage::en);
    EXPECT_EQ(compact.block.textSize, 22);
    // The compact card leaves the depth out even though the event has one.
    EXPECT_TRUE(compact.depth.isEmpty());

    // An event with nearly every field missing or unusable, to exercise each fallback text.
    EarthquakeEvent bare = quake(2);
    bare.hypoCenter.clear();
    bare.source.clear();
    // A time that cannot be parsed is shown as it was received.
    bare.originTime = QStringLiteral("yesterday");
    bare.magnitude = std::numeric_limits<double>::quiet_NaN();
    // A dash counts as no reported class, so the block falls back to the estimate: 5.6 rounds to
    // 6. The fill is then the neutral grey, which tells an estimate from a reported class.
    bare.maxShindo = QStringLiteral("-");
    bare.maxEstimatedIntensity = 5.6;
    for (auto size : {EventCard::Size::large, EventCard::Size::compact}) {
        const EventCardContent content = EventCard::contentOf(bare, size, TextLanguage::en);
        EXPECT_EQ(content.place, QStringLiteral("No data yet"));
        EXPECT_TRUE(content.agency.isEmpty());
        EXPECT_EQ(content.time, QStringLiteral("yesterday"));
        // The unknown magnitude keeps this text even when English is asked for, unlike the missing
        // place, which follows the language.
        EXPECT_EQ(content.magnitude, QStringLiteral("M不明"));
        EXPECT_EQ(content.block.text, QStringLiteral("6"));  // the rounded estimate
        EXPECT_EQ(content.block.fill, QColor(0x444444));
    }
    EXPECT_EQ(EventCard::contentOf(bare, EventCard::Size::large, TextLanguage::ko).place,
              QStringLiteral("데이터 없음"));

    EarthquakeEvent plugin = quake(3);
    // A source with a prefix reaches the card unchanged, prefix included.
    plugin.source = QStringLiteral("插件:My Feed");
    EXPECT_EQ(EventCard::contentOf(plugin, EventCard::Size::compact, TextLanguage::en).agency,
              QStringLiteral("插件:My Feed"));
}

TEST_F(EventPanelView, ClickEnterAndSpacePickTheCardsEvent) {
    panel.resize(360, 600);
    panel.show();
    panel.setEvents(quakes(3));
    QTest::mouseClick(panel.cards()[1], Qt::LeftButton);
    panel.cards()[0]->setFocus();
    QTest::keyClick(panel.cards()[0], Qt::Key_Return);
    QTest::keyClick(panel.cards()[2], Qt::Key_Space);
    // The inputs go to cards 1, 0 and 2 in that order, so the expected list shows that each input
    // picks its own card exactly once.
    EXPECT_EQ(picked, (std::vector<QString>{"ev1", "ev0", "ev2"}));
    EXPECT_EQ(panel.cards()[0]->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(panel.cards()[0]->accessibleName(), QStringLiteral("Place 0, M5.5, 4"));
}

TEST(EventPanelHeader, CollapseButtonOnlyWithAnActionAndItsTooltipInTheLanguage) {
    // Both panels take their texts from this root, so the localizations are provided before the
    // panels are built. The panels live on the stack and are destroyed before the root, which
    // therefore never deletes them.
    QWidget root;
    provideAppLocalizations(root, AppLocale{QStringLiteral("zh"), {}, {}});
    EventPanel page([](const EarthquakeEvent&) {}, {}, 360, &root);
    // With an empty collapse action the button is not created at all, rather than created and
    // disabled.
    EXPECT_EQ(page.findChild<QToolButton*>(QStringLiteral("eventPanelCollapse")), nullptr);

    int collapsed = 0;
    EventPanel sidebar([](const EarthquakeEvent&) {}, [&] { ++collapsed; }, 320, &root);
    auto* collapse = sidebar.findChild<QToolButton*>(QStringLiteral("eventPanelCollapse"));
    ASSERT_NE(collapse, nullptr);
    EXPECT_EQ(collapse->toolTip(), QStringLiteral("收起地震列表"));
    EXPECT_EQ(sidebar.findChild<QLabel*>(QStringLiteral("eventPanelTitle"))->text(),
              QStringLiteral("地震列表"));
    collapse->click();
    EXPECT_EQ(collapsed, 1);
    EXPECT_EQ(sidebar.width(), 320);

    // Replacing the localizations on the root must reach the existing panel: the same button
    // pointer is read again, with no rebuild in between.
    provideAppLocalizations(root, AppLocale{QStringLiteral("en"), {}, {}});
    EXPECT_EQ(collapse->toolTip(), QStringLiteral("Collapse earthquake list"));
}

TEST_F(EventPanelView, PaintsOnlyVisibleCardsAndNothingForAnUnchangedList) {
    panel.resize(360, 500);
    panel.show();
    panel.setEvents(quakes(60));
    PaintCounter counter;
    // The filter sits on the card objects themselves, so later counts are meaningful only if
    // setEvents reuses these cards.
    for (EventCard* card : panel.cards()) {
        card->installEventFilter(&counter);
    }
    // repaint paints at once and processEvents handles updates still queued, so a card may paint
    // more than once. The checks therefore compare with zero instead of an exact number.
    panel.repaint();
    QCoreApplication::processEvents();
    // This pointer is used again after two more setEvents calls, so it needs the panel to keep its
    // cards while the list length stays the same.
    const EventCard* last = panel.cards().back();
    EXPECT_GT(counter.paints[panel.cards().front()], 0);
    EXPECT_EQ(counter.paints[last], 0);
    // The map holds the cards that painted plus the zero entry that the previous check inserted
    // for the last card.
    EXPECT_LT(counter.paints.size(), 15U);

    counter.paints.clear();
    // A newly built list with equal values, so the panel has to compare contents rather than
    // identity to skip the repaint.
    panel.setEvents(quakes(60));  // the 1 s commit hands the same list again
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.total(), 0);

    // Only entry 0 differs. The counts were zero just before, so what is counted next comes from
    // this change alone.
    QList<EarthquakeEvent> changed = quakes(60);
    changed[0].magnitude = 7.1;
    panel.setEvents(changed);
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints[panel.cards().front()], 0);
    EXPECT_EQ(counter.paints[panel.cards()[1]], 0);  // unchanged cards stay as they are
    EXPECT_EQ(panel.cards().front()->content().magnitude, QStringLiteral("M7.1"));

    auto* scroll = panel.findChild<QScrollArea*>();
    // Scrolling to the end brings the last card into view, and only now does it have to paint.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints[last], 0);
}

}  // namespace varnek::event_panel_test
