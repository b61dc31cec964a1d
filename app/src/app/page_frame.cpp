/*
 * Wraps a page in a stack with the statistics overlay when statistics are enabled at the time of
 * the call.
 */
#include "app/page_frame.h"

#include <QStackedLayout>

#include "monitoring/frame_stats.h"
#include "ui/layout/perf_overlay.h"

namespace varnek {

std::unique_ptr<QWidget> wrapPage(std::unique_ptr<QWidget> page, FrameStats& stats) {
    if (!page) {
        // The placeholder gives the stack below a widget to hold when there is no page.
        page = std::make_unique<QWidget>();
        page->setFixedSize(0, 0);
    }
    if (!stats.enabled()) {
        return page;
    }
    auto frame = std::make_unique<QWidget>();
    frame->setLayoutDirection(Qt::LeftToRight);
    auto* stack = new QStackedLayout(frame.get());
    stack->setStackingMode(QStackedLayout::StackAll);
    // The layout makes the page a child of the frame, which then owns it.
    stack->addWidget(page.release());
    auto* overlay = new PerfOverlay(stats);
    stack->addWidget(overlay);
    stack->setCurrentWidget(overlay);  // the current widget of a stack lies on top
    return frame;
}

}  // namespace varnek
