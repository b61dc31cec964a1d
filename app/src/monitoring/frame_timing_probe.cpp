/*
 * An application-wide event filter takes over window update requests and paint events and sends
 * them on itself, so that it regains control once each has been handled. An update request to a
 * window opens m_frame, the paints nested inside it fill in the build times, and the sink gets one
 * FrameTiming after the request returns. m_delivering holds the events being sent on, so the
 * filter can tell its own deliveries from new ones.
 */
#include "monitoring/frame_timing_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

#include "clock/clock.h"

namespace varnek {

FrameTimingProbe::FrameTimingProbe(Clock& clock, Sink sink, QObject* parent)
    : QObject(parent), m_clock(clock), m_sink(std::move(sink)) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
}

bool FrameTimingProbe::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // sendEvent runs the application's filters again, so an event already in m_delivering has to
    // pass here or the probe would send it on without end.
    if ((type != QEvent::UpdateRequest && type != QEvent::Paint) || !watched->isWidgetType() ||
        std::find(m_delivering.begin(), m_delivering.end(), event) != m_delivering.end()) {
        return false;
    }
    if (type == QEvent::UpdateRequest && !m_frame && static_cast<QWidget*>(watched)->isWindow()) {
        timeFrame(watched, event);
        // The receiver has already had the event, so true keeps Qt from delivering it a second
        // time.
        return true;
    }
    if (type == QEvent::Paint && m_frame) {
        timePaint(watched, event);
        return true;
    }
    return false;
}

void FrameTimingProbe::deliver(QObject* receiver, QEvent* event) {
    m_delivering.push_back(event);
    QCoreApplication::sendEvent(receiver, event);
    m_delivering.pop_back();
}

void FrameTimingProbe::timeFrame(QObject* window, QEvent* event) {
    // Assigned rather than emplaced: clang 14 does not count a nested type with
    // member initializers as default-constructible inside its enclosing class.
    m_frame = OpenFrame{};
    m_frame->startUs = m_clock.monotonicUs();
    deliver(window, event);
    const qint64 endUs = m_clock.monotonicUs();
    const OpenFrame frame = *m_frame;
    m_frame.reset();
    // An update request that found nothing to paint drew no frame.
    if (!frame.firstPaintUs) {
        return;
    }
    // A request begun at 100 with paints at 102-105 and 106-109 that returns at 112 gives a build
    // of 102-109 and a raster of 109-112.
    const FrameTiming timing{.vsyncStartUs = frame.startUs,
                             .buildStartUs = *frame.firstPaintUs,
                             .buildFinishUs = frame.lastPaintEndUs,
                             .rasterStartUs = frame.lastPaintEndUs,
                             .rasterFinishUs = endUs};
    m_sink(std::span<const FrameTiming>(&timing, 1));
}

void FrameTimingProbe::timePaint(QObject* widget, QEvent* event) {
    const qint64 startUs = m_clock.monotonicUs();
    if (!m_frame->firstPaintUs) {
        m_frame->firstPaintUs = startUs;
    }
    deliver(widget, event);
    m_frame->lastPaintEndUs = m_clock.monotonicUs();
}

}  // namespace varnek
