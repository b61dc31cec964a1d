/*
 * Checks when PullRefreshList asks for a refresh, using wheel and mouse events sent to its
 * viewport and a spy on refreshRequested. The height of the content decides the case: 100 pixels
 * do not fill the 400 pixel list, while 3000 make it scroll.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "support/virtual_clock.h"
#include "ui/detail/pull_refresh_list.h"
#include "ui/detail/thin_progress_bar.h"

namespace varnek {
namespace {

// A delta of 120 is one wheel notch, positive meaning up. sendEvent delivers the event before it
// returns, so the result can be checked at once.
void wheel(PullRefreshList& list, int delta) {
    const QPointF at(20, 20);
    QWheelEvent event(at, list.viewport()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list.viewport(), &event);
}

std::unique_ptr<PullRefreshList> listOf(testing::VirtualClock& clock, int contentHeight) {
    auto list = std::make_unique<PullRefreshList>(clock);
    auto* content = new QWidget;
    content->setMinimumHeight(contentHeight);
    list->setWidget(content);
    list->resize(300, 400);
    list->show();
    return list;
}

TEST(PullRefreshList, PullingPastTheTopOfAShortListRefreshesOnce) {
    testing::VirtualClock clock;
    auto list = listOf(clock, 100);  // the items do not fill the height
    QSignalSpy refreshes(list.get(), &PullRefreshList::refreshRequested);
    const auto* indicator = list->findChild<ThinProgressBar*>();
    ASSERT_NE(indicator, nullptr);

    wheel(*list, 120);
    EXPECT_EQ(refreshes.count(), 0) << "one notch is not a pull";
    // Notches add up: the second brings the upward travel to 240, which makes a pull.
    wheel(*list, 120);
    ASSERT_EQ(refreshes.count(), 1);
    EXPECT_TRUE(indicator->isVisible());

    // 240 alone would be a full pull, so the unchanged count comes from the load still in
    // progress.
    wheel(*list, 240);
    EXPECT_EQ(refreshes.count(), 1) << "a pull while loading asks for nothing more";
    // The list does not end the loading state in this test by itself. This call hides the
    // indicator and lets the next pull count.
    list->setRefreshing(false);
    EXPECT_FALSE(indicator->isVisible());

    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, QPoint(50, 20));
    // Ten pixels beyond the pull distance, so the drag clearly passes the threshold.
    QTest::mouseMove(list->viewport(), QPoint(50, 20 + PullRefreshList::kPullDistance + 10));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {},
                        QPoint(50, 20 + PullRefreshList::kPullDistance + 10));
    EXPECT_EQ(refreshes.count(), 2) << "dragging down pulls too";
}

TEST(PullRefreshList, WheelingUpFromBelowTheTopOnlyScrolls) {
    testing::VirtualClock clock;
    auto list = listOf(clock, 3000);
    QSignalSpy refreshes(list.get(), &PullRefreshList::refreshRequested);
    wheel(*list, -120);  // down, away from the top
    ASSERT_GT(list->verticalScrollBar()->value(), 0);
    // The two notches also add up to 240, but the first is spent on scrolling back, and that
    // travel must not count towards a pull.
    wheel(*list, 120);
    wheel(*list, 120);
    EXPECT_EQ(refreshes.count(), 0) << "the wheel that brought the list back up is no pull";
}

}  // namespace
}  // namespace varnek
