/*
 * Tests two lists kept for the user: the health rows of the data sources with their history per
 * minute, and the notification feed. Reports are merged into the rows by id, and ok and error
 * results are counted in one sample per minute over a window of sixty minutes. A virtual clock
 * moves the minutes, so nothing waits in real time. The feed keeps the newest entries first, up to
 * a limit, and refuses an id it already holds.
 */
#include <gtest/gtest.h>

#include "state/notification_feed_provider.h"
#include "state/source_status_provider.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

constexpr qint64 kMinuteMs = 60'000;

SourceStatusEntry row(const QString& id, SourceHealth health, const QString& detail = {}) {
    return {.id = id,
            .title = id + QStringLiteral(" title"),
            .group = QStringLiteral("g"),
            .health = health,
            .detail = detail};
}

class SourceStatusTest : public ::testing::Test {
protected:
    // The clock is put into the scope before any test reads the provider.
    SourceStatusTest() { testing::useClock(scope, clock); }

    // The reference points into the current snapshot and may be gone after the next report; copy a
    // row to compare it later.
    const SourceStatusList& rows() { return *scope.watch(sourceStatusProvider); }
    void report(const SourceStatusList& reported) {
        scope.read(sourceStatusProvider).reportAll(reported);
    }

    // Starts on a minute boundary so that steps within a minute stay in it.
    testing::VirtualClock clock{1'700'000'040'000};
    ProviderScope scope;
};

TEST_F(SourceStatusTest, ReportsOfOneMinuteShareOneSample) {
    report({row(QStringLiteral("a"), SourceHealth::ok)});
    clock.advance(10'000);
    report({row(QStringLiteral("a"), SourceHealth::error, QStringLiteral("超时"))});
    clock.advance(10'000);
    report(
        {row(QStringLiteral("a"), SourceHealth::ok), row(QStringLiteral("a"), SourceHealth::idle)});
    ASSERT_EQ(rows().size(), 1);
    // Two ok and one error. The idle report is not counted, yet as the last one for this id it
    // sets the health and clears the earlier detail.
    EXPECT_EQ(rows()[0].history, (QList<SourceStatusSample>{{clock.nowMs() / kMinuteMs, 2, 1}}));
    // The row takes the last report's own fields.
    EXPECT_EQ(rows()[0].health, SourceHealth::idle);
    EXPECT_EQ(rows()[0].detail, QString());
}

TEST_F(SourceStatusTest, HistoryKeepsTheLastSixtyMinutes) {
    report({row(QStringLiteral("a"), SourceHealth::ok)});
    for (int minute = 1; minute < 60; ++minute) {
        clock.advance(kMinuteMs);
        report(
            {row(QStringLiteral("a"), minute % 2 == 0 ? SourceHealth::ok : SourceHealth::error)});
    }
    // The first report and the 59 from the loop fill the window exactly.
    EXPECT_EQ(rows()[0].history.size(), 60);
    clock.advance(kMinuteMs);
    report({row(QStringLiteral("a"), SourceHealth::disabled)});
    const QList<SourceStatusSample>& history = rows()[0].history;
    ASSERT_EQ(history.size(), 60);
    // The sixty-first minute pushes out the oldest sample. The disabled report counts as neither
    // ok nor error but still gets a sample of its own.
    EXPECT_EQ(history.first().minute, clock.nowMs() / kMinuteMs - 59);
    EXPECT_EQ(history.last(), (SourceStatusSample{clock.nowMs() / kMinuteMs, 0, 0}));
}

TEST_F(SourceStatusTest, ARowReportedAgainAfterAnHourStartsAFreshHistory) {
    report({row(QStringLiteral("a"), SourceHealth::ok)});
    clock.advance(61 * kMinuteMs);
    report({row(QStringLiteral("a"), SourceHealth::error)});
    // The first sample is 61 minutes old and out of the window. Samples leave by age and not just
    // by number, so a single one remains.
    EXPECT_EQ(rows()[0].history, (QList<SourceStatusSample>{{clock.nowMs() / kMinuteMs, 0, 1}}));
}

TEST_F(SourceStatusTest, UnreportedRowsStayAndNewRowsGoLast) {
    report(
        {row(QStringLiteral("a"), SourceHealth::ok), row(QStringLiteral("b"), SourceHealth::ok)});
    const SourceStatusEntry before = rows()[0];
    clock.advance(5 * kMinuteMs);
    SourceStatusEntry reportedB = row(QStringLiteral("b"), SourceHealth::error);
    reportedB.history = {{1, 99, 99}};  // a reporter's own history is ignored
    // Given as c, b, but b keeps its old place and c is added at the end.
    report({row(QStringLiteral("c"), SourceHealth::ok), reportedB});
    ASSERT_EQ(rows().size(), 3);
    EXPECT_EQ(rows()[0].id, QStringLiteral("a"));
    EXPECT_EQ(rows()[0].history, before.history);
    EXPECT_EQ(rows()[1].id, QStringLiteral("b"));
    // One sample from the start and one five minutes later: the minutes in between had no report
    // and are not filled in.
    EXPECT_EQ(rows()[1].history.size(), 2);
    EXPECT_EQ(rows()[1].history.last().errorCount, 1);
    EXPECT_EQ(rows()[2].id, QStringLiteral("c"));
    EXPECT_EQ(enumText(rows()[1].health), QStringLiteral("SourceHealth.error"));
}

AppNotificationEntry notice(int n, const QString& title = QStringLiteral("t")) {
    return {.id = QStringLiteral("quake:%1").arg(n),
            .title = title,
            .kind = AppNotificationKind::earthquake};
}

TEST(NotificationFeed, NewestFirstCappedAndDeduplicatedById) {
    ProviderScope scope;
    auto& feed = scope.read(notificationFeedProvider);
    for (int n = 1; n <= 121; ++n) {
        feed.add(notice(n));
    }
    const AppNotificationList& list = *feed.state();
    // Of 121 entries the oldest, quake:1, is dropped.
    ASSERT_EQ(list.size(), 120);
    EXPECT_EQ(list.first().id, QStringLiteral("quake:121"));
    EXPECT_EQ(list.last().id, QStringLiteral("quake:2"));

    const auto before = feed.state();
    // Id 60 is still in the feed, so the entry is refused although its title differs, and no new
    // snapshot is published.
    feed.add(notice(60, QStringLiteral("other text")));
    EXPECT_EQ(feed.state(), before);
    EXPECT_EQ(enumText(AppNotificationKind::info), QStringLiteral("AppNotificationKind.info"));

    feed.clear();
    EXPECT_TRUE(feed.state()->isEmpty());
    // After clearing, the same id is accepted again: only entries still in the feed count as
    // duplicates.
    feed.add(notice(60));
    EXPECT_EQ(feed.state()->size(), 1);
}

}  // namespace
}  // namespace varnek
