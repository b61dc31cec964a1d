#pragma once

#include <QObject>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "monitoring/frame_stats.h"

class QEvent;

namespace varnek {

class Clock;

// Times every frame that a widget window draws. Qt Widgets has no frame callback, so the
// probe watches the application's events: a window's update request is the frame, the paint
// events inside it are the build, and what remains of the request after the last paint (the
// flush to the screen) is the raster. Each event is handed on to its receiver from inside the
// probe so that its end can be timed too.
class FrameTimingProbe : public QObject {
    Q_OBJECT
public:
    using Sink = std::function<void(std::span<const FrameTiming>)>;

    // Watches the running application until the probe is destroyed.
    FrameTimingProbe(Clock& clock, Sink sink, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct OpenFrame {
        qint64 startUs = 0;
        std::optional<qint64> firstPaintUs;
        qint64 lastPaintEndUs = 0;
    };

    // Delivers the event to its receiver now; the probe lets it pass while it does.
    void deliver(QObject* receiver, QEvent* event);
    void timeFrame(QObject* window, QEvent* event);
    void timePaint(QObject* widget, QEvent* event);

    Clock& m_clock;
    Sink m_sink;
    std::vector<const QEvent*> m_delivering;
    std::optional<OpenFrame> m_frame;
};

}  // namespace varnek
