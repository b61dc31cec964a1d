/*
 * Drives a shake map page through its widgets and checks what it shows and which searches it
 * sends. Each page test opens the page on a stack, finds chips, buttons and tiles by type or
 * object name, clicks them, then answers the recorded searches by index. The shared script object
 * links both sides: the page's service records queries there, and the test releases replies from
 * there. Time comes from a virtual clock, so search windows can be compared exactly. One test
 * skips the page and builds badges and tiles directly.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <stdexcept>

#include "hazard/shakemap_palette.h"
#include "reactive/provider_scope.h"
#include "state/sources/cloud_providers.h"
#include "support/eventually.h"
#include "support/fakes/scripted_shakemap_service.h"
#include "support/interface_language.h"
#include "support/qt_printers.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"
#include "theme/app_theme.h"
#include "ui/detail/choice_chip.h"
#include "ui/detail/segmented_control.h"
#include "ui/layout/page_stack.h"
#include "ui/shakemap/shakemap_alert_dot.h"
#include "ui/shakemap/shakemap_event_list.h"
#include "ui/shakemap/shakemap_event_tile.h"
#include "ui/shakemap/shakemap_map_page.h"
#include "ui/shakemap/shakemap_page.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/view_theme.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

using testing::ShakemapReply;
using testing::ShakemapScript;

// The virtual clock starts here, and expected search windows are computed from the same value, so
// queries can be compared for equality.
constexpr qint64 kNowMs = 1'700'000'000'000;

QDateTime utcAt(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

// The event lies one hour (3,600,000 ms) before the clock's start. Its place is built from the id,
// which is what lets shownIds() recover the id from a tile's title.
ShakemapEvent quake(const QString& id, std::optional<double> mmi = 5.2) {
    ShakemapEvent event;
    event.id = id;
    event.time = utcAt(kNowMs - 3'600'000);
    event.magnitude = 6.1;
    event.place = u"Place of "_s + id;
    event.depth = 10.0;
    event.mmi = mmi;
    return event;
}

// Ids run from ev0 to ev(count - 1) in list order, so a tile's title also tells its position:
// quakes(500) ends with ev499.
QList<ShakemapEvent> quakes(int count) {
    QList<ShakemapEvent> list;
    for (int i = 0; i < count; ++i) {
        list.append(quake(u"ev"_s + QString::number(i)));
    }
    return list;
}

// Holds the clock, the provider scope, the reply script and the stack that owns the page. A test
// calls openPage() first, because the lookup helpers dereference the page pointer, which is null
// until then.
class ShakemapPageTest : public ::testing::Test {
protected:
    // The clock and the cloud state go into the scope before any page exists, so a page already
    // finds both when it is built.
    ShakemapPageTest() {
        testing::useClock(scope, clock);
        scope.read(cloudProvider).setState(CloudState{CloudPolicy{}, true, true, false});
    }

    // The stack goes first, so the page is destroyed before the leftover replies are released and
    // cannot react to them. Several tests leave searches unanswered on purpose and rely on this.
    ~ShakemapPageTest() override {
        stack.reset();
        // Reads left waiting end, so that nothing waits past the test.
        script->releaseAll();
        EXPECT_TRUE(testing::runUntilIdle());
    }

    ShakemapPage& openPage() {
        // The factory holds its own shared pointer to the script, so the script outlives whichever
        // page or service still uses it. The counter rises once per service made, which lets tests
        // tell a reused service from a new one.
        auto made = std::make_unique<ShakemapPage>(scope, [s = script] {
            ++s->servicesMade;
            return std::make_unique<testing::ScriptedShakemapService>(s);
        });
        // The raw pointer is taken before ownership moves into the stack. It is valid only while
        // the page stays there.
        page = made.get();
        stack = std::make_unique<PageStack>(std::make_unique<QWidget>());
        stack->push(std::move(made));
        // The size matters to the tests that count built tiles, since it decides how many fit in
        // view.
        stack->resize(720, 640);
        stack->show();
        return *page;
    }

    // The index is the position in script->searches, not the order of answering, so replies can be
    // delivered out of order. Running the loop until idle lets the page take in the reply before
    // the next check. std::nullopt stands for a search that got no answer.
    void answer(int search, ShakemapReply reply) {
        script->answer(search, std::move(reply));
        ASSERT_TRUE(testing::runUntilIdle());
    }

    // The page's states are told apart by the object name of the stacked widget's current child:
    // starting, eventList, emptyMessage or failedMessage.
    QString shownBody() const {
        return page->findChild<QStackedWidget*>(u"body"_s)->currentWidget()->objectName();
    }
    QString summary() const { return page->findChild<ClampedText*>(u"summary"_s)->text(); }
    ShakemapEventList* list() const { return page->findChild<ShakemapEventList*>(); }
    QStringList shownIds() const {
        QStringList ids;
        for (ShakemapEventTile* tile : list()->builtTiles()) {
            // Cuts the nine characters of "Place of ", so "Place of ev0" gives "ev0". This works
            // only for events whose place was made by quake().
            ids << tile->title().mid(QStringLiteral("Place of ").size());
        }
        return ids;
    }
    ChoiceChip* chip(const QString& name) const { return page->findChild<ChoiceChip*>(name); }
    QStringList selectedPresets() const {
        QStringList selected;
        for (ChoiceChip* c : page->findChildren<ChoiceChip*>()) {
            // The prefix is needed because the filter sheet's alert choices are chips of the same
            // type and are also found under the page.
            if (c->objectName().startsWith(u"preset:"_s) && c->isSelected()) {
                selected << c->objectName();
            }
        }
        return selected;
    }
    // Null while no filter sheet is open, which tests use to check that it has closed.
    QWidget* sheet() const { return page->findChild<QWidget*>(u"shakemapFilterSheet"_s); }
    void click(QWidget* widget) {
        // A failed ASSERT leaves only this helper. The test goes on, but the null widget is never
        // clicked.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    testing::InterfaceLanguage en{u"en"_s};
    testing::VirtualClock clock{kNowMs};
    ProviderScope scope;
    std::shared_ptr<ShakemapScript> script = std::make_shared<ShakemapScript>();
    std::unique_ptr<PageStack> stack;
    // Not owned: the stack owns the page, so this must not be used after the page is popped or the
    // stack is reset.
    ShakemapPage* page = nullptr;
};

TEST_F(ShakemapPageTest, StartsWithTheRingThenShowsTheWeekWithItsCountAndMagnitude) {
    openPage();
    EXPECT_EQ(shownBody(), u"starting"_s);
    EXPECT_EQ(selectedPresets(), QStringList{u"preset:week"_s});
    ASSERT_EQ(script->searches.size(), 1);
    EXPECT_EQ(script->searches[0].query, shakemapPresetQuery(ShakemapPreset::week, utcAt(kNowMs)));
    EXPECT_FALSE(script->searches[0].force);
    // Before the first reply the summary has no count, only the magnitude floor.
    EXPECT_EQ(summary(), u"M4.5+"_s);
    EXPECT_FALSE(page->findChild<QWidget*>(u"refresh"_s)->isEnabled());

    answer(0, quakes(3));
    EXPECT_EQ(shownBody(), u"eventList"_s);
    EXPECT_EQ(shownIds(), (QStringList{u"ev0"_s, u"ev1"_s, u"ev2"_s}));
    EXPECT_EQ(summary(), u"3 events · M4.5+"_s);
    EXPECT_TRUE(page->findChild<QWidget*>(u"refresh"_s)->isEnabled());
    EXPECT_FALSE(page->findChild<QWidget*>(u"summaryRing"_s)->isVisible());
    EXPECT_EQ(script->servicesMade, 1);
}

// Opening the page sends search 0 for the week, then the two chips send 1 and 2. Replies arrive as
// 0, 2, 1, which covers a stale reply both before and after the current one.
TEST_F(ShakemapPageTest, OnlyTheLatestSearchIsShownWhateverOrderTheRepliesCome) {
    openPage();
    click(chip(u"preset:day"_s));
    click(chip(u"preset:month"_s));
    ASSERT_EQ(script->searches.size(), 3);
    EXPECT_EQ(script->searches[2].query.magnitude, 5.0);

    answer(0, quakes(1));  // older than the running search
    EXPECT_EQ(shownBody(), u"starting"_s);
    EXPECT_TRUE(page->isLoading()) << "the loading flag stays with the newer search";

    answer(2, QList<ShakemapEvent>{quake(u"newest"_s)});
    EXPECT_EQ(shownIds(), QStringList{u"newest"_s});
    answer(1, quakes(4));  // arrives after the newest
    EXPECT_EQ(shownIds(), QStringList{u"newest"_s});
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(summary(), u"1 events · M5.0+"_s);
    EXPECT_EQ(script->servicesMade, 1) << "one service serves every search";
}

// No answer and an empty list are different outcomes: the first gives the failure message with its
// retry button, the second the empty message.
TEST_F(ShakemapPageTest, AFailedFirstSearchOffersRetryWhichForcesAFreshReading) {
    openPage();
    answer(0, std::nullopt);
    EXPECT_EQ(shownBody(), u"failedMessage"_s);
    QWidget* notice = page->findChild<QWidget*>(u"failedMessage"_s);
    EXPECT_EQ(notice->findChild<QLabel*>(u"messageTitle"_s)->text(), u"Failed to load"_s);

    click(notice->findChild<QPushButton*>(u"messageAction"_s));
    ASSERT_EQ(script->searches.size(), 2);
    EXPECT_TRUE(script->searches[1].force);
    EXPECT_EQ(script->searches[1].query, script->searches[0].query);
    EXPECT_EQ(shownBody(), u"starting"_s);
    answer(1, QList<ShakemapEvent>{});
    EXPECT_EQ(shownBody(), u"emptyMessage"_s);
}

TEST_F(ShakemapPageTest, ASearchThatThrowsFailsLikeOneWithoutAnAnswer) {
    openPage();
    // The reply is failed directly rather than through answer(), so the test has to run the loop
    // itself.
    script->searches[0].reply->fail(std::make_exception_ptr(std::runtime_error("TypeError")));
    ASSERT_TRUE(testing::runUntilIdle());
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(shownBody(), u"failedMessage"_s);
}

TEST_F(ShakemapPageTest, AFailedRefreshKeepsTheListAndTheWindowStaysWhereItWas) {
    openPage();
    answer(0, quakes(2));
    // Moving the clock ten minutes is what separates the two actions below. Refresh repeats the
    // old query although time has passed, while clicking the preset builds a new window that ends
    // at the new time.
    clock.advance(600'000);
    click(page->findChild<QWidget*>(u"refresh"_s));
    ASSERT_EQ(script->searches.size(), 2);
    EXPECT_TRUE(script->searches[1].force);
    EXPECT_EQ(script->searches[1].query, script->searches[0].query) << "refresh keeps the window";

    answer(1, std::nullopt);
    EXPECT_EQ(shownBody(), u"eventList"_s);
    EXPECT_EQ(shownIds(), (QStringList{u"ev0"_s, u"ev1"_s}));

    click(chip(u"preset:week"_s));  // the selected chip moves its window to now
    ASSERT_EQ(script->searches.size(), 3);
    EXPECT_EQ(script->searches[2].query.end, utcAt(kNowMs + 600'000));
    EXPECT_FALSE(script->searches[2].force);
}

// The note depends on the number of events reaching the query's limit: 200 events show it for the
// week preset, and 199, one short, remove it again.
TEST_F(ShakemapPageTest, TheLimitRowFollowsOnlyAListThatReachedTheLimit) {
    openPage();
    answer(0, quakes(200));
    ASSERT_NE(list()->truncationNote(), nullptr);
    EXPECT_EQ(list()->truncationNote()->text(),
              u"Result limit reached — narrow the range or raise the minimum magnitude."_s);
    click(page->findChild<QWidget*>(u"refresh"_s));
    answer(1, quakes(199));
    EXPECT_EQ(list()->truncationNote(), nullptr);
}

TEST_F(ShakemapPageTest, FiveHundredEventsBuildOnlyTheTilesInView) {
    openPage();
    click(chip(u"preset:alerts"_s));
    // Search 0, sent on opening, is never answered here. The alerts search is number 1.
    answer(1, quakes(500));
    const QList<ShakemapEventTile*> first = list()->builtTiles();
    EXPECT_GT(first.size(), 3);
    EXPECT_LT(first.size(), 20);
    EXPECT_EQ(first.front()->title(), u"Place of ev0"_s);
    ASSERT_NE(list()->truncationNote(), nullptr) << "500 is the alerts preset's limit";

    // The loop is not run between scrolling and reading the tiles, so the list has to build the
    // newly visible ones as part of the scroll itself.
    list()->verticalScrollBar()->setValue(list()->verticalScrollBar()->maximum());
    const QList<ShakemapEventTile*> last = list()->builtTiles();
    EXPECT_LT(last.size(), 20);
    EXPECT_EQ(last.back()->title(), u"Place of ev499"_s);
}

TEST_F(ShakemapPageTest, FilterSheetShowsTheQueryResetsToItAndAppliesThroughCopyWith) {
    openPage();
    answer(0, quakes(1));
    click(page->findChild<QWidget*>(u"filter"_s));
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->findChild<QLabel*>(u"magnitude"_s)->text(), u"M4.5+"_s);
    EXPECT_TRUE(sheet()->findChild<ChoiceChip*>(u"alert:any"_s)->isSelected());
    EXPECT_EQ(sheet()->findChild<SegmentedControl*>(u"order"_s)->selected(), 0);
    // Closes the top-level window holding the sheet, which dismisses it without Apply.
    sheet()->window()->close();
    EXPECT_TRUE(testing::runUntilIdle());
    EXPECT_EQ(script->searches.size(), 1) << "dismissed: nothing changes";

    click(chip(u"preset:alerts"_s));
    answer(1, quakes(2));
    click(page->findChild<QWidget*>(u"filter"_s));
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->findChild<QLabel*>(u"magnitude"_s)->text(), u"M5.0+"_s);
    EXPECT_TRUE(sheet()->findChild<ChoiceChip*>(u"alert:orange"_s)->isSelected());
    EXPECT_FALSE(sheet()->findChild<ChoiceChip*>(u"alert:any"_s)->isSelected());
    EXPECT_EQ(sheet()->findChild<SegmentedControl*>(u"order"_s)->selected(), 1);

    auto* slider = sheet()->findChild<QSlider*>(u"magnitudeSlider"_s);
    // The slider counts half-magnitude steps from 2.5, so its maximum reads M8.0, step 11.
    slider->setValue(slider->maximum());
    EXPECT_EQ(sheet()->findChild<QLabel*>(u"magnitude"_s)->text(), u"M8.0+"_s);
    click(sheet()->findChild<ChoiceChip*>(u"alert:red"_s));
    // Reset treats the fields differently: the magnitude returns to the opened query's 5.0, but
    // the alert goes to "any" and the order to segment 0, not to the orange and segment 1 the
    // sheet opened with.
    click(sheet()->findChild<QPushButton*>(u"reset"_s));
    EXPECT_EQ(sheet()->findChild<QLabel*>(u"magnitude"_s)->text(), u"M5.0+"_s)
        << "the opened query's magnitude, not a fixed one";
    EXPECT_TRUE(sheet()->findChild<ChoiceChip*>(u"alert:any"_s)->isSelected());
    EXPECT_FALSE(sheet()->findChild<ChoiceChip*>(u"alert:red"_s)->isSelected());
    EXPECT_EQ(sheet()->findChild<SegmentedControl*>(u"order"_s)->selected(), 0);

    slider->setValue(7);  // 2.5 + 7 × 0.5
    click(sheet()->findChild<ChoiceChip*>(u"alert:yellow"_s));
    click(sheet()->findChild<ChoiceChip*>(u"alert:yellow"_s));  // stays selected
    click(sheet()->findChild<QPushButton*>(u"apply"_s));
    EXPECT_TRUE(testing::runUntilIdle());
    EXPECT_EQ(sheet(), nullptr) << "Apply closes the sheet";
    ASSERT_EQ(script->searches.size(), 3);
    // The expected query starts from the alerts search, so whatever copyWith is not given must
    // carry over unchanged.
    EXPECT_EQ(script->searches[2].query,
              script->searches[1].query.copyWith(6.0, ShakemapAlert::yellow, false));
    EXPECT_FALSE(script->searches[2].force);
    // An edited query no longer counts as a preset, so no preset chip stays selected.
    EXPECT_TRUE(selectedPresets().isEmpty());
    // The new search is still unanswered, so the count of 2 comes from the previous reply while
    // the filter text already describes the new query.
    EXPECT_EQ(summary(), u"2 events · M6.0+ · PAGER alert ≥ Yellow"_s);
}

TEST_F(ShakemapPageTest, TilesShowTheClassBadgeTheEventLinesAndTheAlert) {
    // The interface is set to Japanese while the tiles are handed English texts, so the English
    // expectations below show that a tile takes its words from its argument.
    testing::InterfaceLanguage ja(u"ja"_s);
    const ColorScheme& colors = viewTheme(QWidget())->colors;
    struct Case {
        std::optional<double> mmi;
        QString text;
        QColor fill;
        QColor ink;
        bool outlined;
    };
    const Case cases[] = {
        {8.6, u"IX"_s, shakemap_palette::mmiFill(9), Qt::white, false},
        {8.4, u"VIII"_s, shakemap_palette::mmiFill(8), QColor(0x1B1B1B), false},
        {1.2, u"I"_s, shakemap_palette::mmiFill(1), QColor(0x1B1B1B), true},
        {2.5, u"III"_s, shakemap_palette::mmiFill(3), QColor(0x1B1B1B), false},
        {std::nullopt, u"—"_s, colors.surfaceContainerHighest, colors.onSurfaceVariant, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ShakemapBadgeLook look = shakemapBadgeLook(quake(u"x"_s, c.mmi), colors);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.fill, c.fill);
        EXPECT_EQ(look.ink, c.ink);
        EXPECT_EQ(look.outline.has_value(), c.outlined);
    }

    // Each absent value has its own fallback: a NaN magnitude reads "M—", a missing depth "depth
    // n/a" and an empty place "Unknown location".
    ShakemapEvent unknown = quake(u"x"_s);
    unknown.magnitude = std::nan("");
    unknown.depth.reset();
    unknown.place.clear();
    unknown.time = QDateTime(QDate(2016, 3, 2), QTime(12, 49, 48), QTimeZone::utc());
    unknown.felt = 30;
    unknown.tsunami = true;
    unknown.alert = ShakemapAlert::green;
    const SmStr texts{u"en"_s};
    ShakemapEventTile tile(unknown, QString(), texts);
    EXPECT_EQ(tile.title(), u"Unknown location"_s);
    // The tile shows local time, so the expected text goes through the same conversion and holds
    // in whatever time zone the test runs.
    EXPECT_EQ(tile.details(),
              unknown.time.toLocalTime().toString(u"MM-dd HH:mm"_s) + u" · M— · depth n/a"_s);
    EXPECT_EQ(tile.notes(), u"30 felt · Tsunami"_s);
    auto* dot = tile.findChild<ShakemapAlertDot*>();
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->toolTip(), u"PAGER alert: Green"_s);
    EXPECT_EQ(shakemapAlertColor(ShakemapAlert::green), QColor(0x2E9F5B));

    ShakemapEvent quiet = quake(u"y"_s);
    // Zero felt reports must read like none at all: the notes stay empty instead of saying "0
    // felt".
    quiet.felt = 0;
    EXPECT_TRUE(ShakemapEventTile(quiet, u"Somewhere"_s, texts).notes().isEmpty());
    EXPECT_EQ(ShakemapEventTile(quiet, u"Somewhere"_s, texts).findChild<ShakemapAlertDot*>(),
              nullptr);
}

TEST_F(ShakemapPageTest, TappingAnEventOpensItsMapPageInsideTheGate) {
    openPage();
    answer(0, quakes(2));
    click(list()->builtTiles().at(1));
    // The count covers the shake map page and the map page above it, not the plain widget the
    // stack was built on.
    ASSERT_EQ(stack->pushedCount(), 2);
    auto* mapPage = stack->findChild<ShakemapMapPage*>();
    ASSERT_NE(mapPage, nullptr);
    EXPECT_EQ(mapPage->shakemapEvent().id, u"ev1"_s);
    EXPECT_EQ(mapPage->findChild<ClampedText*>(u"place"_s)->text(), u"Place of ev1"_s);
    EXPECT_EQ(script->servicesMade, 2) << "the map page reads through a service of its own";
    EXPECT_NE(stack->findChild<QWidget*>(u"gate:shakeMap"_s), nullptr);
}

TEST_F(ShakemapPageTest, LeavingThePageDisposesItsServiceAndDropsTheReply) {
    openPage();
    stack->pop();
    EXPECT_TRUE(testing::runUntilIdle());
    EXPECT_TRUE(script->disposed);
    // The fixture's own pointer keeps the script alive after the service is disposed, so a late
    // reply can still be sent.
    script->answer(0, quakes(1));
    EXPECT_TRUE(testing::runUntilIdle()) << "the reply finds no page and touches nothing";
}

}  // namespace
}  // namespace varnek
