#include "map/kit/widget/map_widget.h"

#include "clock/clock.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/projection/map_crs.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/frame_interval.h"
#include "map/kit/widget/map_accessible.h"
#include "map/kit/widget/map_controller.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QToolTip>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace varnek {
namespace {

// Tiles are asked for at a zoom once it has held this long.
constexpr qint64 kSettleMs = 120;
constexpr qint64 kEaseMs = 150;
constexpr double kNotchAngle = 120.0;  // one wheel notch in eighths of a degree
constexpr double kNotchPixels = 100.0;
constexpr double kKeyPanPixels = 100.0;
constexpr double kTapSlop = 8.0;
constexpr qint64 kDoubleTapMs = 300;
constexpr double kDoubleTapDistance = 40.0;
constexpr double kZoomPerDragPixel = 0.01;
constexpr qint64 kVelocityWindowMs = 100;
constexpr qint64 kFlingStaleMs = 50;
constexpr double kFlingMinSpeed = 100.0;  // px/s to start a fling
constexpr double kFlingStopSpeed = 20.0;  // px/s where it ends
constexpr double kFlingFriction = 4.0;    // velocity decays by e^(-friction · seconds)

double length(const QPointF& p) {
    return std::hypot(p.x(), p.y());
}

// The ease-out cubic of t in 0..1.
double easeOut(double t) {
    return 1.0 - std::pow(1.0 - t, 3.0);
}

}  // namespace

MapWidget::MapWidget(MapScene& scene, MapController& controller, Clock& clock,
                     MapWidgetOptions options, QWidget* parent)
    : QWidget(parent),
      m_scene(scene),
      m_controller(controller),
      m_clock(clock),
      m_options(options),
      m_renderer(scene),
      m_frameTimer(clock.createTimer()),
      m_settleTimer(clock.createTimer()) {
    installMapAccessibility();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setCursor(m_options.cursor);
    m_settleTimer->setSingleShot(true);
    connect(m_settleTimer.get(), &ClockTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(m_frameTimer.get(), &ClockTimer::timeout, this, &MapWidget::onFrame);
    connect(&m_scene, &MapScene::repaintRequested, this, [this] {
        // While the frame clock runs on, its next frame shows the change:
        // painting now would paint the whole map once more within the same
        // frame, once per tile a worker hands over.
        const bool framesRunning = m_frameTimer->isActive();
        updateFrameClock();
        if (!framesRunning || !m_frameTimer->isActive()) {
            update();
        }
    });
    double lastZoom = controller.camera().zoom();
    connect(&m_controller, &MapController::cameraChanged, this,
            [this, lastZoom](const MapCamera& camera, bool hasGesture) mutable {
                const double previous = lastZoom;
                lastZoom = camera.zoom();
                onCameraChanged(hasGesture, previous);
            });
}

MapWidget::~MapWidget() = default;

void MapWidget::setCursorShape(Qt::CursorShape shape) {
    m_options.cursor = shape;
    if (m_drag != Drag::Pan) {
        setCursor(shape);
    }
}

bool MapWidget::isFrameClockRunning() const {
    return m_frameTimer->isActive();
}

bool MapWidget::isZoomSettled() const {
    return !m_settleTimer->isActive();
}

LatLng MapWidget::geoAt(const QPointF& screen) const {
    return m_controller.camera().screenToLatLng(screen);
}

void MapWidget::onCameraChanged(bool hasGesture, double previousZoom) {
    if (!hasGesture) {
        // Someone else placed the camera; an ease towards an older target would undo it.
        m_ease.reset();
    }
    if (m_controller.camera().zoom() != previousZoom) {
        m_settleTimer->start(kSettleMs);
    }
    update();
}

void MapWidget::updateFrameClock() {
    const bool wanted = m_shown && (m_ease || m_flinging || m_scene.isAnimating());
    if (wanted && !m_frameTimer->isActive()) {
        m_lastFrameMs = m_clock.monotonicMs();
        m_frameTimer->start(kMapFrameMs);
    } else if (!wanted && m_frameTimer->isActive()) {
        m_frameTimer->stop();
    }
}

void MapWidget::onFrame() {
    const qint64 now = m_clock.monotonicMs();
    const double seconds = static_cast<double>(now - m_lastFrameMs) / 1000.0;
    m_lastFrameMs = now;
    if (m_ease) {
        const Ease ease = *m_ease;
        const double t =
            ease.durationMs > 0
                ? std::clamp(static_cast<double>(now - ease.startMs) / ease.durationMs, 0.0, 1.0)
                : 1.0;
        const double e = easeOut(t);
        if (t >= 1.0) {
            m_ease.reset();
        }
        if (ease.isPan) {
            m_controller.moveByGesture(m_controller.camera().crs().pixelToLatLng(
                                           ease.fromCentre + ease.panBy * e, ease.fromZoom),
                                       ease.fromZoom);
        } else {
            zoomAbout(ease.fromZoom + (ease.toZoom - ease.fromZoom) * e, ease.anchorScreen);
        }
    }
    if (m_flinging) {
        panBy(m_flingVelocity * seconds);
        m_flingVelocity *= std::exp(-kFlingFriction * seconds);
        m_flinging = length(m_flingVelocity) >= kFlingStopSpeed;
    }
    // The camera's moves above repaint through the controller; the live layers only when their
    // drawing changed, so a slow ring that keeps its pixels costs no frame.
    const std::optional<quint64> key = m_scene.liveFrameKey(m_controller.camera());
    if (!key || key != m_paintedFrameKey) {
        update();
    }
    updateFrameClock();
}

void MapWidget::stopMotion() {
    m_ease.reset();
    m_flinging = false;
    updateFrameClock();
}

void MapWidget::panBy(const QPointF& screenDelta) {
    const MapCamera& camera = m_controller.camera();
    const QPointF centre = camera.project(camera.center()) - screenDelta;
    m_controller.moveByGesture(camera.unproject(centre), camera.zoom());
}

void MapWidget::moveKeeping(const LatLng& anchor, const QPointF& screen, double zoom) {
    const MapCamera& camera = m_controller.camera();
    const double clamped = std::clamp(zoom, m_controller.minZoom(), m_controller.maxZoom());
    const QPointF half(camera.size().width() / 2.0, camera.size().height() / 2.0);
    const QPointF centre = camera.crs().latLngToPixel(anchor, clamped) - (screen - half);
    m_controller.moveByGesture(camera.crs().pixelToLatLng(centre, clamped), clamped);
}

// The anchor of a running zoom is kept, so rounding does not accumulate frame by frame.
void MapWidget::zoomAbout(double zoom, const QPointF& screen) {
    moveKeeping(m_ease && !m_ease->isPan ? m_ease->anchor : geoAt(screen), screen, zoom);
}

void MapWidget::easeZoom(double delta, const QPointF& screen) {
    const double from = m_controller.camera().zoom();
    // A notch during a running zoom adds to its target instead of starting from here.
    const double target = (m_ease && !m_ease->isPan ? m_ease->toZoom : from) + delta;
    const LatLng anchor =
        m_ease && !m_ease->isPan && m_ease->anchorScreen == screen ? m_ease->anchor : geoAt(screen);
    m_flinging = false;
    m_ease = Ease{m_clock.monotonicMs(), kEaseMs, from, target, anchor, screen, {}, {}, false};
    updateFrameClock();
}

void MapWidget::easePan(const QPointF& delta) {
    const MapCamera& camera = m_controller.camera();
    m_flinging = false;
    m_ease = Ease{m_clock.monotonicMs(),           kEaseMs, camera.zoom(), camera.zoom(), {}, {},
                  camera.project(camera.center()), delta,   true};
    updateFrameClock();
}

void MapWidget::pointerPressed(const QPointF& position) {
    stopMotion();
    m_pressPosition = m_lastPosition = position;
    m_movedBeyondSlop = false;
    const qint64 now = m_clock.monotonicMs();
    m_samples = {{now, position}};
    if (m_scene.dispatchPointer(MapPointerEvent::Type::Down, position, m_controller.camera())) {
        m_drag = Drag::Kept;
        return;
    }
    m_pointerDown = true;
    Q_EMIT pointerDown(position, geoAt(position));
    const bool secondTap = now - m_lastTapMs <= kDoubleTapMs &&
                           length(position - m_lastTapPosition) <= kDoubleTapDistance;
    if (secondTap && (m_options.gestures.doubleTapDragZoom || m_options.gestures.doubleTapZoom)) {
        m_drag = Drag::ZoomByDrag;
        m_pinchStartZoom = m_controller.camera().zoom();
        m_pinchAnchor = geoAt(position);
        return;
    }
    m_drag = m_options.gestures.drag ? Drag::Pan : Drag::None;
}

void MapWidget::pointerMoved(const QPointF& position) {
    if (!m_movedBeyondSlop && length(position - m_pressPosition) > kTapSlop) {
        m_movedBeyondSlop = true;
        if (m_drag == Drag::Pan) {
            setCursor(Qt::ClosedHandCursor);
        }
    }
    if (!m_movedBeyondSlop) {
        return;
    }
    const qint64 now = m_clock.monotonicMs();
    m_samples.push_back({now, position});
    std::erase_if(m_samples, [now](const Sample& s) { return now - s.ms > kVelocityWindowMs; });
    if (m_drag == Drag::Pan) {
        panBy(position - m_lastPosition);
        m_lastPosition = position;
    } else if (m_drag == Drag::ZoomByDrag && m_options.gestures.doubleTapDragZoom) {
        moveKeeping(m_pinchAnchor, m_pressPosition,
                    m_pinchStartZoom + (position.y() - m_pressPosition.y()) * kZoomPerDragPixel);
    }
}

void MapWidget::pointerReleased(const QPointF& position) {
    const Drag drag = std::exchange(m_drag, Drag::None);
    setCursor(m_options.cursor);
    const MapCamera& camera = m_controller.camera();
    if (drag == Drag::Kept) {
        m_scene.dispatchPointer(MapPointerEvent::Type::Up, position, camera);
        if (!m_movedBeyondSlop) {
            m_scene.dispatchPointer(MapPointerEvent::Type::Tap, position, camera);
        }
        return;
    }
    if (!std::exchange(m_pointerDown, false)) {
        return;
    }
    Q_EMIT pointerUp(position, geoAt(position));
    const qint64 now = m_clock.monotonicMs();
    if (!m_movedBeyondSlop) {
        if (drag == Drag::ZoomByDrag && m_options.gestures.doubleTapZoom) {
            m_lastTapMs = -kDoubleTapMs - 1;
            easeZoom(1.0, position);
            return;
        }
        m_lastTapMs = drag == Drag::ZoomByDrag ? -kDoubleTapMs - 1 : now;
        m_lastTapPosition = position;
        if (!m_scene.dispatchPointer(MapPointerEvent::Type::Tap, position, m_controller.camera())) {
            Q_EMIT tapped(position, geoAt(position));
        }
        return;
    }
    if (drag != Drag::Pan || !m_options.gestures.fling || m_samples.size() < 2 ||
        now - m_samples.back().ms > kFlingStaleMs) {
        return;
    }
    const Sample& first = m_samples.front();
    const Sample& last = m_samples.back();
    if (last.ms <= first.ms) {
        return;
    }
    const QPointF velocity = (last.position - first.position) * 1000.0 / (last.ms - first.ms);
    if (length(velocity) >= kFlingMinSpeed) {
        m_flingVelocity = velocity;
        m_flinging = true;
        updateFrameClock();
    }
}

void MapWidget::pointerCancelled() {
    const Drag drag = std::exchange(m_drag, Drag::None);
    setCursor(m_options.cursor);
    if (drag == Drag::Kept) {
        m_scene.dispatchPointer(MapPointerEvent::Type::Cancel, m_lastPosition,
                                m_controller.camera());
    } else if (std::exchange(m_pointerDown, false)) {
        Q_EMIT pointerCancel(m_lastPosition, geoAt(m_lastPosition));
    }
}

void MapWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pointerPressed(event->position());
    }
}

void MapWidget::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        pointerMoved(event->position());
    }
}

void MapWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pointerReleased(event->position());
    }
}

void MapWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (m_drag != Drag::None && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        pointerCancelled();
    }
}

void MapWidget::wheelEvent(QWheelEvent* event) {
    if (!m_options.gestures.scrollWheelZoom) {
        event->ignore();
        return;
    }
    const QPointF position = event->position();
    if (!event->pixelDelta().isNull()) {
        // Touchpads send many small deltas; each applies at once.
        zoomAbout(
            m_controller.camera().zoom() + event->pixelDelta().y() * m_options.scrollWheelVelocity,
            position);
    } else if (event->angleDelta().y() != 0) {
        const double pixels = event->angleDelta().y() / kNotchAngle * kNotchPixels;
        easeZoom(pixels * m_options.scrollWheelVelocity, position);
    }
    event->accept();
}

void MapWidget::keyPressEvent(QKeyEvent* event) {
    const QPointF centre(width() / 2.0, height() / 2.0);
    switch (event->key()) {
        case Qt::Key_Left:
            easePan({-kKeyPanPixels, 0.0});
            break;
        case Qt::Key_Right:
            easePan({kKeyPanPixels, 0.0});
            break;
        case Qt::Key_Up:
            easePan({0.0, -kKeyPanPixels});
            break;
        case Qt::Key_Down:
            easePan({0.0, kKeyPanPixels});
            break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            easeZoom(1.0, centre);
            break;
        case Qt::Key_Minus:
            easeZoom(-1.0, centre);
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

bool MapWidget::handleTouch(QTouchEvent* event) {
    const QList<QEventPoint>& points = event->points();
    if (event->type() == QEvent::TouchCancel) {
        pointerCancelled();
        m_pinchStartDistance = 0.0;
        return true;
    }
    const bool pinchAllowed = m_options.gestures.pinchZoom || m_options.gestures.pinchMove;
    if (points.size() >= 2 && pinchAllowed) {
        const QPointF a = points[0].position();
        const QPointF b = points[1].position();
        const QPointF middle = (a + b) / 2.0;
        const double distance = std::max(length(a - b), 1.0);
        if (m_pinchStartDistance <= 0.0) {
            stopMotion();
            m_drag = Drag::None;  // the first finger's pan gives way to the pinch
            m_pinchStartDistance = distance;
            m_pinchStartZoom = m_controller.camera().zoom();
            m_pinchAnchor = geoAt(middle);
            m_pressPosition = middle;
            return true;
        }
        const double zoom = m_options.gestures.pinchZoom
                                ? m_pinchStartZoom + std::log2(distance / m_pinchStartDistance)
                                : m_controller.camera().zoom();
        moveKeeping(m_pinchAnchor, m_options.gestures.pinchMove ? middle : m_pressPosition, zoom);
        if (event->type() == QEvent::TouchEnd) {
            pointerReleased(middle);
        }
        return true;
    }
    if (points.isEmpty()) {
        return false;
    }
    const QEventPoint& point = points.first();
    if (m_pinchStartDistance > 0.0) {
        // One finger left a pinch: the gesture ends when the last one lifts.
        if (event->type() == QEvent::TouchEnd) {
            m_pinchStartDistance = 0.0;
            pointerReleased(point.position());
        }
        return true;
    }
    switch (point.state()) {
        case QEventPoint::Pressed:
            pointerPressed(point.position());
            break;
        case QEventPoint::Updated:
            pointerMoved(point.position());
            break;
        case QEventPoint::Released:
            pointerReleased(point.position());
            break;
        default:
            break;
    }
    return true;
}

bool MapWidget::handleNativeGesture(QNativeGestureEvent* event) {
    if (event->gestureType() != Qt::ZoomNativeGesture || !m_options.gestures.pinchZoom) {
        return false;
    }
    zoomAbout(m_controller.camera().zoom() + std::log2(std::max(1.0 + event->value(), 0.01)),
              event->position());
    return true;
}

bool MapWidget::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::ToolTip: {
            auto* help = static_cast<QHelpEvent*>(event);
            const QString text = m_scene.tooltipAt(m_controller.camera(), help->pos());
            if (text.isEmpty()) {
                QToolTip::hideText();
                event->ignore();
            } else {
                QToolTip::showText(help->globalPos(), text, this);
            }
            return true;
        }
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            return handleTouch(static_cast<QTouchEvent*>(event));
        case QEvent::NativeGesture:
            return handleNativeGesture(static_cast<QNativeGestureEvent*>(event)) ||
                   QWidget::event(event);
        default:
            return QWidget::event(event);
    }
}

void MapWidget::paintEvent(QPaintEvent*) {
    // A minimised window's backing store is still painted when an update is asked for, such as
    // for a tile a worker hands over after the window went: off screen nothing is drawn, and
    // showing the map again paints it anew.
    if (!m_shown) {
        return;
    }
    // A move to a screen of another ratio arrives without a resize.
    m_controller.setViewSize(QSizeF(size()), devicePixelRatioF());
    m_paintedFrameKey = m_scene.liveFrameKey(m_controller.camera());
    QPainter painter(this);
    m_renderer.paint(painter, m_controller.camera(), MapRenderer::Mode::Async, isZoomSettled());
    Q_EMIT framePainted();
}

void MapWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_controller.setViewSize(QSizeF(size()), devicePixelRatioF());
    reportReadyOnce();
}

void MapWidget::reportReadyOnce() {
    if (!m_ready && isVisible() && !size().isEmpty()) {
        m_ready = true;
        Q_EMIT ready();
    }
}

// Minimising the window sends these too, while isVisible() stays true.
void MapWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_shown = true;
    updateFrameClock();
    update();
    reportReadyOnce();
}

void MapWidget::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_shown = false;
    updateFrameClock();
    m_renderer.releaseBackdrop();
}

}  // namespace varnek
