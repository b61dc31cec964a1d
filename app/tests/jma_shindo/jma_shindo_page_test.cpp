/*
 * Opens the page in a page stack over a feed that holds every request until the test answers it,
 * so a test decides the order, content and failure of the replies. The JSON builders make those
 * replies; the fixture's helpers answer a request by scope and position, click widgets, and read
 * back the query, the preset and the visible body. A virtual clock and the Tokyo zone fix the
 * present, from which the first search range is derived. Helpers that change something run the
 * event loop until it is idle, so checks see a settled page. Each test must call openPage first.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <nlohmann/json.hpp>

#include "reactive/provider_scope.h"
#include "services/products/jma_shindo/jma_shindo_presets.h"
#include "state/sources/cloud_providers.h"
#include "support/eventually.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/feed/held_catalog_feed.h"
#include "support/interface_language.h"
#include "support/local_time_zone.h"
#include "support/qt_printers.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"
#include "ui/detail/centred_message.h"
#include "ui/detail/chip_strip.h"
#include "ui/detail/choice_chip.h"
#include "ui/detail/lazy_tile_list.h"
#include "ui/detail/modal_sheet.h"
#include "ui/detail/segmented_control.h"
#include "ui/jma_shindo/jma_shindo_count_table.h"
#include "ui/jma_shindo/jma_shindo_event_tile.h"
#include "ui/jma_shindo/jma_shindo_filter_sheet.h"
#include "ui/jma_shindo/jma_shindo_map_page.h"
#include "ui/jma_shindo/jma_shindo_page.h"
#include "ui/layout/page_stack.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/pressable.h"

using namespace Qt::StringLiterals;
using nlohmann::json;

namespace varnek {
namespace {

using testing::HeldFeedLog;

// 2023-11-15 07:13:20 in Tokyo: the provisional end is 2023-11-13 07:13:20.
constexpr qint64 kNowMs = 1'700'000'000'000;

// Events differ by id and name alone, so a test can tell replies apart by how many tiles they
// give. The time 05:46:52 and the depth "12 km" come back in a tile's details as "05:46" and
// "Depth 12 km".
json shindoEvent(const std::string& id, const std::string& name = "石川県能登地方") {
    return {{"id", id},
            {"timeJst", "2023-11-10T05:46:52"},
            {"name", name},
            {"latitude", 37.5},
            {"longitude", 137.2},
            {"magnitude", 5.4},
            {"depthKm", 12},
            {"depthRaw", "12 km"},
            {"magRaw", "5.4"},
            {"maxChar", "B"},
            {"areaMaxChar", nullptr},
            {"maxLabel", "5強"},
            {"latText", "37°30.0′N"},
            {"lonText", "137°12.0′E"}};
}

// A null error marks a successful search. A text error can travel together with events, which lets
// a test check that the error wins over them.
json searchReply(std::vector<std::string> ids, json error = nullptr) {
    // Starts as an array because a default json value is null: with no ids the loop adds nothing,
    // and the reply must still carry an empty list.
    json events = json::array();
    for (const std::string& id : ids) {
        events.push_back(shindoEvent(id));
    }
    // A brace list holding one string becomes a JSON array of one entry. The summary is fixed text
    // and does not follow the number of ids.
    return {{"events", events},
            {"counts", json::array()},
            {"summary", {"3 events"}},
            {"error", error},
            {"truncated", false}};
}

// The row needs its extra pair of braces: nlohmann reads a list of string-led pairs as an object,
// so one more level makes "counts" an array holding one row. Its figures agree, 40 + 2 = 42.
json countReply() {
    return {{"events", json::array()},
            {"counts", {{{"label", "2023"}, {"counts", {{"1", 40}, {"A", 2}}}, {"total", 42}}}},
            {"summary", json::array()},
            {"error", nullptr},
            {"truncated", false}};
}

// The end of the period is the one thing the tests vary, because its day decides whether the page
// has to search again.
json masterReply(const std::string& periodEnd) {
    return {{"periodStart", "1919-01-01T00:00:00"},
            {"periodEnd", periodEnd},
            {"epicenters", {"石川県能登地方"}},
            {"cities", json::array()},
            {"stations", json::array()}};
}

// Members are destroyed in reverse order, so the scope goes before the clock it was given and
// before the time zone and language. The destructor takes the page down earlier still, while all
// of them exist.
class JmaShindoPageTest : public ::testing::Test {
protected:
    JmaShindoPageTest() {
        // Has to come before a page is built, since the page derives its first range from the
        // current time.
        testing::useClock(scope, clock);
        scope.read(cloudProvider).setState(CloudState{CloudPolicy{}, true, true, false});
    }

    ~JmaShindoPageTest() override {
        // The page goes first, so answers released below reach no live widget. Releasing them lets
        // whatever still waits on a held request finish, and the idle check then proves that
        // nothing is left running when the scope is destroyed.
        stack.reset();
        log->releaseAll();
        EXPECT_TRUE(testing::runUntilIdle());
    }

    JmaShindoPage& openPage() {
        // The factory copies the shared pointer to the current log. A page therefore keeps
        // recording into the log it was opened with, even after a test puts a new one in the
        // fixture.
        auto made = std::make_unique<JmaShindoPage>(
            scope, [l = log] { return std::make_unique<testing::HeldCatalogFeed>(l); });
        // Taken before the move. The stack owns the page, so this pointer dangles once the stack
        // is reset or replaced.
        page = made.get();
        // A blank root lies below, so the page under test is a pushed page.
        stack = std::make_unique<PageStack>(std::make_unique<QWidget>());
        stack->push(std::move(made));
        stack->resize(720, 640);
        stack->show();
        // Lets the page send its opening requests, so a test can count and answer them as soon as
        // this returns.
        EXPECT_TRUE(testing::runUntilIdle());
        return *page;
    }

    // Answers the index-th request of the scope.
    void answer(const QString& feedScope, int index, std::optional<json> data) {
        // Positions count within one scope in the order of asking: index 2 of the search scope is
        // the third search, whatever was asked of other scopes in between.
        const QList<HeldFeedLog::Request> asked = log->of(feedScope);
        // A failed ASSERT leaves this helper and not the calling test, which is also why the
        // helper returns void.
        ASSERT_GT(asked.size(), index) << feedScope.toStdString();
        // No data resolves the request with an empty optional, which is how a failed load is
        // played.
        asked.at(index).answer->resolve(
            data ? std::optional(testing::FakeCatalogFeed::resource(*data)) : std::nullopt);
        ASSERT_TRUE(testing::runUntilIdle());
    }

    qsizetype asked(const QString& feedScope) const { return log->of(feedScope).size(); }
    QString shownBody() const {
        // The body is a stack of widgets told apart by object name, so the name of the current one
        // says which state the user sees.
        return page->findChild<QStackedWidget*>(u"body"_s)->currentWidget()->objectName();
    }
    void click(QWidget* widget) {
        // Lookups pass their result straight in, so a widget that was not found is reported here
        // instead of being dereferenced.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        ASSERT_TRUE(testing::runUntilIdle());
    }
    ChoiceChip* chip(const QString& preset) const {
        return page->findChild<ChoiceChip*>(u"preset:"_s + preset);
    }
    // Returns names instead of a count, so a failure shows which chip stayed selected.
    QStringList selectedChips() const {
        QStringList selected;
        for (ChoiceChip* c : page->findChildren<ChoiceChip*>()) {
            if (c->isSelected()) {
                selected << c->objectName();
            }
        }
        return selected;
    }
    QList<JmaShindoEventTile*> tiles() const { return page->findChildren<JmaShindoEventTile*>(); }

    testing::LocalTimeZone tokyo{"Asia/Tokyo"};
    testing::InterfaceLanguage en{u"en"_s};
    testing::VirtualClock clock{kNowMs};
    ProviderScope scope;
    std::shared_ptr<HeldFeedLog> log = std::make_shared<HeldFeedLog>();
    std::unique_ptr<PageStack> stack;
    // Not owning; null until openPage has run.
    JmaShindoPage* page = nullptr;
};

TEST_F(JmaShindoPageTest, SearchesTheWeekAtOnceWhileTheMasterLoadsAndRerunsItOnlyForANewDay) {
    struct Case {
        const char* periodEnd;
        qsizetype searches;
    };
    // The provisional end lies on the 13th. A master ending that same day leaves the range as it
    // was, so one search is enough; one ending on the 14th moves the range and costs a second
    // search.
    for (const Case& c : {Case{"2023-11-13T18:00:00", 1}, Case{"2023-11-14T18:00:00", 2}}) {
        SCOPED_TRACE(c.periodEnd);
        // A fresh log starts the request counts at zero for each case, so the expected numbers
        // need no offset.
        log = std::make_shared<HeldFeedLog>();
        openPage();
        EXPECT_EQ(asked(u"shindo.master"_s), 1);
        // The search is already out although the master is unanswered: the page does not wait for
        // it.
        ASSERT_EQ(asked(u"shindo.search"_s), 1);
        // Two days before the clock's 2023-11-15, extended to the last minute of that day.
        EXPECT_EQ(page->query().to, QDateTime(QDate(2023, 11, 13), QTime(23, 59)));
        EXPECT_EQ(shownBody(), u"starting");
        // The ellipsis holds the place of the end date until the master brings it.
        EXPECT_EQ(page->findChild<ClampedText*>(u"subtitle"_s)->text(),
                  u"JMA · since 1919-01-01 · up to …");

        answer(u"shindo.master"_s, 0, masterReply(c.periodEnd));
        EXPECT_EQ(asked(u"shindo.search"_s), c.searches);
        EXPECT_EQ(page->preset(), JmaShindoPreset::week);
        // Only the date is compared, because the time of day in the range need not be the master's
        // 18:00.
        EXPECT_EQ(page->query().to.date(),
                  QDateTime::fromString(QString::fromUtf8(c.periodEnd), Qt::ISODate).date());
        EXPECT_TRUE(page->findChild<ClampedText*>(u"subtitle"_s)
                        ->text()
                        .endsWith(QString::fromUtf8(c.periodEnd)));
        // Same order as in the destructor, needed here as well because the next case drops this
        // log, and the destructor releases only the last one.
        stack.reset();
        log->releaseAll();
        ASSERT_TRUE(testing::runUntilIdle());
    }
}

TEST_F(JmaShindoPageTest, APresetTappedBeforeTheMasterIsKeptWhenTheMasterArrives) {
    openPage();
    click(chip(u"shindo7"_s));
    // The opening search for the week plus the one for the tapped preset.
    ASSERT_EQ(asked(u"shindo.search"_s), 2);
    answer(u"shindo.master"_s, 0, masterReply("2023-11-14T18:00:00"));
    // The master ends a day later than the provisional range, which would rerun an untouched week.
    // A choice made by the user stands instead, and its range still ends on the 13th.
    EXPECT_EQ(asked(u"shindo.search"_s), 2);
    EXPECT_EQ(page->preset(), JmaShindoPreset::shindo7);
    EXPECT_EQ(page->query().maxInt, u"7");
    EXPECT_EQ(page->query().to, QDateTime(QDate(2023, 11, 13), QTime(23, 59)));
}

TEST_F(JmaShindoPageTest, OnlyTheLatestSearchIsShownWhateverOrderTheRepliesCome) {
    openPage();
    click(chip(u"shindo7"_s));
    click(chip(u"m7"_s));
    ASSERT_EQ(asked(u"shindo.search"_s), 3);
    // The newest request is answered first. The two older ones then arrive, one with a result and
    // one as a failure, and neither may replace the two tiles or bring up a notice.
    answer(u"shindo.search"_s, 2, searchReply({"m7a", "m7b"}));
    EXPECT_TRUE(page->isLoading() == false);
    answer(u"shindo.search"_s, 1, searchReply({"late"}));
    answer(u"shindo.search"_s, 0, std::nullopt);
    EXPECT_EQ(shownBody(), u"eventList");
    ASSERT_EQ(tiles().size(), 2);
    EXPECT_EQ(selectedChips(), QStringList{u"preset:m7"_s});
}

TEST_F(JmaShindoPageTest, RanksOnlyTheRankingsAndOpensTheTappedEventsMap) {
    openPage();
    // Four events against a summary of "3 events": the label has to show the reply's own text and
    // not a count of the tiles.
    answer(u"shindo.search"_s, 0, searchReply({"a", "b", "c", "d"}));
    for (JmaShindoEventTile* tile : tiles()) {
        EXPECT_FALSE(tile->rank());
    }
    EXPECT_EQ(page->findChild<QLabel*>(u"summary"_s)->text(), u"3 events");
    EXPECT_EQ(tiles().front()->details(), u"2023/11/10 05:46 · M5.4 · Depth 12 km");

    click(chip(u"rankByMagnitude"_s));
    answer(u"shindo.search"_s, 1, searchReply({"a", "b", "c", "d"}));
    QList<int> ranks;
    for (JmaShindoEventTile* tile : tiles()) {
        // A tile without a rank counts as 0, which cannot match the expected 1 to 4.
        ranks << tile->rank().value_or(0);
    }
    // Sorted because the order in which child widgets are found is not taken as their order on
    // screen. The check is that each rank occurs once.
    std::sort(ranks.begin(), ranks.end());
    EXPECT_EQ(ranks, (QList<int>{1, 2, 3, 4}));

    click(tiles().front());
    // Looked up from the stack, since the map is pushed beside the page and is not a child of it.
    EXPECT_NE(stack->findChild<JmaShindoMapPage*>(), nullptr);
}

TEST_F(JmaShindoPageTest, LeavingCountsWhileTheYearlyPresetIsChosenDeselectsItAndKeepsTheQuery) {
    openPage();
    click(chip(u"yearlyCount"_s));
    EXPECT_TRUE(page->isCountsMode());
    // The preset changes the mode by itself and sends a count request instead of another search.
    ASSERT_EQ(asked(u"shindo.count"_s), 1);
    answer(u"shindo.count"_s, 0, countReply());
    EXPECT_EQ(shownBody(), u"counts");
    EXPECT_NE(page->findChild<JmaShindoCountTable*>(), nullptr);
    EXPECT_NE(page->findChild<QLabel*>(u"oldScaleNote"_s), nullptr);

    auto* mode = page->findChild<SegmentedControl*>(u"mode"_s);
    // Segment 0 is the list and segment 1 the counts.
    click(mode->segment(0));
    EXPECT_FALSE(page->isCountsMode());
    EXPECT_EQ(page->preset(), std::nullopt);
    // The grouping survives although no preset is chosen any more, so going back to the counts
    // asks for the same kind of table.
    EXPECT_EQ(page->query().comp, JmaShindoComp::yearly);
    // The opening search was the first; leaving the counts sends the second.
    EXPECT_EQ(asked(u"shindo.search"_s), 2);

    click(mode->segment(1));
    EXPECT_TRUE(page->isCountsMode());
    // Coming back by the mode switch does not select the preset again, even though the query still
    // has its grouping.
    EXPECT_EQ(page->preset(), std::nullopt);
    EXPECT_EQ(asked(u"shindo.count"_s), 2);
}

TEST_F(JmaShindoPageTest, FailuresErrorsAndEmptyAnswersEachHaveTheirNotice) {
    openPage();
    answer(u"shindo.search"_s, 0, searchReply({"a", "b"}));
    EXPECT_EQ(shownBody(), u"eventList");

    click(page->findChild<IconButton*>(u"refresh"_s));
    // A refresh goes out under a scope of its own, so its requests are numbered from 0 apart from
    // the plain searches.
    ASSERT_EQ(asked(u"shindo.search.refresh"_s), 1);
    answer(u"shindo.search.refresh"_s, 0, std::nullopt);
    // The failed refresh hides the two tiles that were on show.
    EXPECT_EQ(shownBody(), u"failedMessage");
    // The list behind the notice is laid out again without the result it was made of.
    stack->resize(720, 1400);
    ASSERT_TRUE(testing::runUntilIdle());

    // The button is looked up inside the notice, so another notice's action cannot be clicked by
    // mistake.
    click(page->findChild<CentredMessage*>(u"failedMessage"_s)->findChild<QWidget*>(u"action"_s));
    ASSERT_EQ(asked(u"shindo.search.refresh"_s), 2);
    // The reply carries an event as well as an error. The error takes precedence: no tile is made
    // and its text is shown as received.
    answer(u"shindo.search.refresh"_s, 1, searchReply({"a"}, "検索条件が不正です"));
    EXPECT_TRUE(tiles().isEmpty());
    auto* error = page->findChild<CentredMessage*>(u"errorMessage"_s);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->findChild<QLabel*>(u"detail"_s)->text(), u"検索条件が不正です");

    click(page->findChild<IconButton*>(u"refresh"_s));
    answer(u"shindo.search.refresh"_s, 2, searchReply({}));
    // A reply without events and without an error is a success, yet it gets a notice different
    // from the failure.
    EXPECT_NE(page->findChild<CentredMessage*>(u"emptyMessage"_s), nullptr);
}

TEST_F(JmaShindoPageTest, FiltersWithoutTheMasterSayWhyAndLoadItAfresh) {
    openPage();
    answer(u"shindo.master"_s, 0, std::nullopt);
    EXPECT_TRUE(page->masterFailed());
    // The icon tells of the failure before anything is clicked.
    EXPECT_EQ(page->findChild<IconButton*>(u"filter"_s)->icon(), u"filter_alt_off");

    // This one click both explains the problem in a short message and asks for the master again,
    // so the user needs no separate retry.
    click(page->findChild<IconButton*>(u"filter"_s));
    auto* toast = stack->window()->findChild<QLabel*>(u"shortMessage"_s);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), u"Filter lists failed to load; presets and date search still work.");
    ASSERT_EQ(asked(u"shindo.master.refresh"_s), 1);
    answer(u"shindo.master.refresh"_s, 0, masterReply("2023-11-14T18:00:00"));
    EXPECT_FALSE(page->masterFailed());
    EXPECT_TRUE(page->master());
    EXPECT_EQ(page->findChild<IconButton*>(u"filter"_s)->icon(), u"tune");
}

TEST_F(JmaShindoPageTest, TheFilterSheetChangesThePageOnlyBySearch) {
    openPage();
    // Ends on the provisional day, so the master causes no second search and the count of one
    // below speaks for the sheet alone.
    answer(u"shindo.master"_s, 0, masterReply("2023-11-13T18:00:00"));
    // A copy, to compare with after the sheet has been changed and dismissed.
    const JmaShindoQuery before = page->query();

    click(page->findChild<IconButton*>(u"filter"_s));
    auto* sheet = page->findChild<JmaShindoFilterSheet*>();
    ASSERT_NE(sheet, nullptr);
    // Reset edits the sheet's own draft. Dismissing the sheet throws the draft away, and the page
    // keeps its query, preset and search count.
    click(sheet->findChild<QPushButton*>(u"reset"_s));
    page->findChild<ModalSheet*>()->reject();
    ASSERT_TRUE(testing::runUntilIdle());
    EXPECT_EQ(page->findChild<JmaShindoFilterSheet*>(), nullptr);
    EXPECT_EQ(page->query(), before);
    EXPECT_EQ(page->preset(), JmaShindoPreset::week);
    EXPECT_EQ(asked(u"shindo.search"_s), 1);

    click(page->findChild<IconButton*>(u"filter"_s));
    // Opening the filters again builds a new sheet; the earlier pointer is no longer valid.
    sheet = page->findChild<JmaShindoFilterSheet*>();
    ASSERT_NE(sheet, nullptr);
    sheet->findChild<QAbstractButton*>(u"counts"_s)->setChecked(true);
    click(sheet->findChild<QPushButton*>(u"search"_s));
    EXPECT_TRUE(page->isCountsMode());
    EXPECT_EQ(page->preset(), std::nullopt);
    // A search from the sheet belongs to no preset, so the chip for the week has to lose its
    // selection too.
    EXPECT_TRUE(selectedChips().isEmpty());
    EXPECT_EQ(asked(u"shindo.count"_s), 1);
}

TEST_F(JmaShindoPageTest, PullingTheListDownSearchesAfresh) {
    openPage();
    answer(u"shindo.search"_s, 0, searchReply({"a"}));
    auto* list = page->findChild<LazyTileList*>();
    ASSERT_NE(list, nullptr);
    // The signal is sent directly, so the test covers the page's reaction and not the drag
    // gesture.
    Q_EMIT list->refreshRequested();
    ASSERT_TRUE(testing::runUntilIdle());
    EXPECT_EQ(asked(u"shindo.search.refresh"_s), 1);
}

}  // namespace
}  // namespace varnek
