#pragma once

#include "map/kit/render/map_renderer.h"
#include "models/lat_lng.h"

#include <QPointF>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QNativeGestureEvent;
class QTouchEvent;

namespace varnek {

class Clock;
class ClockTimer;
class MapCamera;
class MapController;
class MapScene;

struct MapGestures {
    bool drag = true;
    bool fling = true;
    bool pinchMove = true;
    bool pinchZoom = true;
    bool doubleTapDragZoom = true;
    bool scrollWheelZoom = true;
    bool doubleTapZoom = false;
};

struct MapWidgetOptions {
    MapGestures gestures{};
    double scrollWheelVelocity = 0.005;  // zoom levels per scroll pixel
    Qt::CursorShape cursor = Qt::ArrowCursor;
};

// The thin view of a map: paints the scene under the controller's camera and
// turns input into camera moves and layer events. Frames are painted on a
// clock that runs only while something moves and never while hidden.
class MapWidget : public QWidget {
    Q_OBJECT
public:
    MapWidget(MapScene& scene, MapController& controller, Clock& clock,
              MapWidgetOptions options = {}, QWidget* parent = nullptr);
    ~MapWidget() override;

    void setCursorShape(Qt::CursorShape shape);
    MapScene& scene() const { return m_scene; }
    MapController& controller() const { return m_controller; }
    const MapFrameStats& lastFrame() const { return m_renderer.lastFrame(); }
    bool isFrameClockRunning() const;
    // False for a moment after the zoom changed: frames are drawn as a moving
    // zoom's until it has stayed still that long.
    bool isZoomSettled() const;
    // True once the map has been shown at a size that is not empty: from then on the camera
    // knows the view, so a fit to a box places it where it is asked to.
    bool isReady() const { return m_ready; }

Q_SIGNALS:
    // Pointers that no layer kept; positions in logical pixels and degrees.
    void pointerDown(QPointF screen, varnek::LatLng point);
    void pointerUp(QPointF screen, varnek::LatLng point);
    void pointerCancel(QPointF screen, varnek::LatLng point);
    void tapped(QPointF screen, varnek::LatLng point);
    // After each frame; lastFrame() tells what it showed.
    void framePainted();
    // Once, when the map becomes ready.
    void ready();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A camera move eased over a short time: a zoom about an anchor or a pan.
    struct Ease {
        qint64 startMs = 0;
        qint64 durationMs = 0;
        double fromZoom = 0.0;
        double toZoom = 0.0;
        LatLng anchor{};  // zoom: stays under anchorScreen
        QPointF anchorScreen{};
        QPointF fromCentre{};  // pan: world pixels at fromZoom
        QPointF panBy{};
        bool isPan = false;
    };
    struct Sample {
        qint64 ms;
        QPointF position;
    };
    enum class Drag { None, Pan, ZoomByDrag, Kept };

    void onCameraChanged(bool hasGesture, double previousZoom);
    void onFrame();
    void updateFrameClock();
    void reportReadyOnce();
    void stopMotion();
    void pointerPressed(const QPointF& position);
    void pointerMoved(const QPointF& position);
    void pointerReleased(const QPointF& position);
    void pointerCancelled();
    void panBy(const QPointF& screenDelta);
    void moveKeeping(const LatLng& anchor, const QPointF& screen, double zoom);
    void zoomAbout(double zoom, const QPointF& screen);
    void easeZoom(double delta, const QPointF& screen);
    void easePan(const QPointF& delta);
    bool handleTouch(QTouchEvent* event);
    bool handleNativeGesture(QNativeGestureEvent* event);
    LatLng geoAt(const QPointF& screen) const;

    MapScene& m_scene;
    MapController& m_controller;
    Clock& m_clock;
    MapWidgetOptions m_options;
    MapRenderer m_renderer;
    std::unique_ptr<ClockTimer> m_frameTimer;
    std::unique_ptr<ClockTimer> m_settleTimer;
    qint64 m_lastFrameMs = 0;
    bool m_ready = false;
    bool m_shown = false;  // on screen: shown, and not in a minimised window
    // The moving layers' key when the map was last painted; a frame with the same key has
    // nothing new to show.
    std::optional<quint64> m_paintedFrameKey;

    std::optional<Ease> m_ease;
    QPointF m_flingVelocity{};  // logical pixels per second
    bool m_flinging = false;

    Drag m_drag = Drag::None;
    QPointF m_pressPosition{};
    QPointF m_lastPosition{};
    bool m_movedBeyondSlop = false;
    std::vector<Sample> m_samples;
    qint64 m_lastTapMs = -1'000'000;
    QPointF m_lastTapPosition{};
    bool m_pointerDown = false;

    // Touch pinch: the distance and zoom at its start, the geo point under its centre.
    double m_pinchStartDistance = 0.0;
    double m_pinchStartZoom = 0.0;
    LatLng m_pinchAnchor{};
};

}  // namespace varnek
