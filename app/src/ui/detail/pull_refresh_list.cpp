/*
 * Turns wheel and mouse input at the top of a scroll area into a pull distance, and a distance of
 * kPullDistance or more into a refresh request. Wheel notches add up across events, while a drag
 * is measured afresh from its press point on every move. Both routes end in pull(), and the page
 * closes the cycle with setRefreshing(false).
 */
#include "ui/detail/pull_refresh_list.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "ui/detail/thin_progress_bar.h"

namespace varnek {

PullRefreshList::PullRefreshList(Clock& clock, QWidget* parent)
    : QScrollArea(parent), m_indicator(new ThinProgressBar(clock, this)) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    m_indicator->hide();
}

void PullRefreshList::setRefreshing(bool refreshing) {
    m_refreshing = refreshing;
    m_pulled = 0;
    m_indicator->setVisible(refreshing);
    // The viewport is a sibling of the indicator, which has to be above it to be seen.
    m_indicator->raise();
}

bool PullRefreshList::atTop() const {
    return verticalScrollBar()->value() == verticalScrollBar()->minimum();
}

void PullRefreshList::pull(int distance) {
    if (m_refreshing || !atTop() || distance <= 0) {
        m_pulled = 0;
        return;
    }
    m_pulled += distance;
    if (m_pulled >= kPullDistance) {
        // The state is set before the signal, so a handler that calls setRefreshing(false) at once
        // is not overruled afterwards.
        setRefreshing(true);
        Q_EMIT refreshRequested();
    }
}

void PullRefreshList::wheelEvent(QWheelEvent* event) {
    // A notch is 120, so two notches pull far enough; only wheeling up at the top pulls, and
    // anything else scrolls and starts over.
    const bool wasAtTop = atTop();
    // The position was read before this scrolls, so the notch that brings the list to its top does
    // not count as a pull.
    QScrollArea::wheelEvent(event);
    pull(wasAtTop ? event->angleDelta().y() : 0);
}

bool PullRefreshList::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_dragY = qRound(static_cast<QMouseEvent*>(event)->position().y());
            m_pulled = 0;
            break;
        case QEvent::MouseMove:
            if (m_dragY) {
                const int y = qRound(static_cast<QMouseEvent*>(event)->position().y());
                // The distance is the whole drag so far, not a step: pressed at y 20, moves to 100
                // and 180 give 80, then 160, which asks.
                m_pulled = 0;
                pull(y - *m_dragY);
            }
            break;
        case QEvent::MouseButtonRelease:
            m_dragY.reset();
            break;
        default:
            break;
    }
    return QScrollArea::viewportEvent(event);
}

void PullRefreshList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // No layout manages the indicator, so its width has to follow the list here.
    m_indicator->setGeometry(0, 0, width(), ThinProgressBar::kHeight);
}

}  // namespace varnek
