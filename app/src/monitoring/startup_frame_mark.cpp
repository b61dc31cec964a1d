/*
 * Records a start-up mark after the next frame of a window by watching for the event that will
 * draw it. The watcher filters both the top-level widget and its native window, lets their events
 * through, and posts the mark to the event loop. It belongs to the shown widget and deletes itself
 * once the mark is taken.
 */
#include "monitoring/startup_frame_mark.h"

#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace varnek {

namespace {

// A widget window paints in the update request posted to its top-level widget, and in the
// expose event its native window receives when it comes on screen.
class NextFrameWatch : public QObject {
public:
    NextFrameWatch(QWidget& topLevel, QWindow& window, StartupMark mark, StartupTrace& trace,
                   QObject* parent)
        : QObject(parent), m_topLevel(&topLevel), m_window(&window), m_mark(mark), m_trace(trace) {
        topLevel.installEventFilter(this);
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool frame =
            (watched == m_topLevel && event->type() == QEvent::UpdateRequest) ||
            (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed());
        // More frame events can arrive before the queued call runs, and m_seen keeps them from
        // posting it again.
        if (frame && !m_seen) {
            m_seen = true;
            // The filter sees the event before the window handles it, so marking here directly
            // would record a time before the painting.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_trace.mark(m_mark);
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> m_topLevel;
    QPointer<QWindow> m_window;
    StartupMark m_mark;
    StartupTrace& m_trace;
    bool m_seen = false;
};

}  // namespace

void markAfterNextFrame(QWidget& shown, StartupMark mark, StartupTrace& trace) {
    QWidget& topLevel = *shown.window();
    QWindow* window = topLevel.windowHandle();
    // A widget has no window handle until its native window is created.
    if (window == nullptr || trace.isRecorded(mark)) {
        return;
    }
    new NextFrameWatch(topLevel, *window, mark, trace, &shown);
}

}  // namespace varnek
