/*
 * Sends mouse, wheel and key events to a MapWidget and reads what they did from the controller's
 * camera, the widget's signals or a count of paintings. The scene, the controller and a
 * hand-driven clock are passed to the widget, so a test puts layers in the scene, sends input to
 * the widget and looks for the movement in the controller. Time passes when a test advances the
 * clock, and repaints are delivered by the event loop. Tests that count paintings over frames
 * therefore step the clock first and process events after it.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "map/kit/layers/marker_layer.h"
#include "map/kit/layers/painter_layer.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "map/kit/widget/map_widget.h"
#include "support/eventually.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

// Tells whether its last drawing was a settled zoom's.
class ZoomAwareLayer final : public MapLayer {
public:
    explicit ZoomAwareLayer(bool& drawnSettled)
        : MapLayer(MapLayerCaching::Live), m_drawnSettled(drawnSettled) {}
    void paint(QPainter&, const MapCamera&) const override { m_drawnSettled = true; }
    void paintWhileZooming(QPainter&, const MapCamera&) const override { m_drawnSettled = false; }

private:
    // A reference, because both paint methods are const: they may still write to the test's flag
    // through it. The flag has to outlive any drawing of the layer.
    bool& m_drawnSettled;
};

// The controller starts with an empty view size, and the widget is sized and shown before the
// signal is connected. Camera changes made by that first sizing thus stay out of gestures, whose
// exact content ControllerMovesAreNotGestures compares.
class MapWidgetTest : public ::testing::Test {
protected:
    MapWidgetTest()
        : controller(MapCamera({38.6, 138.5}, 6, QSizeF()), 3, 11), map(scene, controller, clock) {
        map.resize(800, 600);
        map.show();
        QObject::connect(
            &controller, &MapController::cameraChanged,
            [this](const MapCamera&, bool hasGesture) { gestures.append(hasGesture); });
    }

    // The event is delivered before the call returns, so its effects can be checked at once. The
    // buttons argument is what is still held after the event, hence none on a release.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::LeftButton) {
        QMouseEvent event(type, at, map.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&map, &event);
    }
    // Presses, then moves in equal steps with the clock advanced before each, which gives the drag
    // a speed. It leaves the button down: the caller releases, at once for a fling or after a
    // pause for none.
    void drag(QPointF from, QPointF by, int steps, qint64 stepMs) {
        mouse(QEvent::MouseButtonPress, from);
        for (int i = 1; i <= steps; ++i) {
            clock.advance(stepMs);
            mouse(QEvent::MouseMove, from + by * i / steps);
        }
    }
    void release(QPointF at) { mouse(QEvent::MouseButtonRelease, at, Qt::NoButton); }
    // Steps of 16 ms let an animation pass through its frames instead of jumping to the end. The
    // time is rounded up to whole steps: frames(100) runs 7 of them, 112 ms.
    void frames(qint64 ms) {
        for (qint64 t = 0; t < ms; t += 16) {
            clock.advance(16);
        }
    }
    // The camera's centre in projected pixels at its present zoom. Two readings differ by the
    // distance panned as long as the zoom is the same for both.
    QPointF centrePixel() const {
        return controller.camera().project(controller.camera().center());
    }

    // Declared before the map, which is built from these three: members are constructed in this
    // order and destroyed in reverse, so the map goes before what it refers to.
    testing::VirtualClock clock;
    MapScene scene;
    MapController controller;
    MapWidget map;
    QList<bool> gestures;
};

TEST_F(MapWidgetTest, WheelNotchZoomsHalfALevelKeepingThePointUnderTheCursor) {
    const QPointF cursor(300, 200);
    const LatLng under = controller.camera().screenToLatLng(cursor);
    // An angle of 120 is one notch, and the empty pixel delta marks a plain wheel, whose zoom is
    // eased.
    QWheelEvent wheel(cursor, map.mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&map, &wheel);
    frames(100);
    EXPECT_GT(controller.camera().zoom(), 6.0);  // eased, under way
    EXPECT_LT(controller.camera().zoom(), 6.5);
    frames(100);
    EXPECT_DOUBLE_EQ(controller.camera().zoom(), 6.5);
    const QPointF now = controller.camera().latLngToScreen(under);
    EXPECT_NEAR(now.x(), cursor.x(), 0.5);
    EXPECT_NEAR(now.y(), cursor.y(), 0.5);
    EXPECT_FALSE(map.isFrameClockRunning());
    EXPECT_FALSE(gestures.contains(false));

    // A touchpad's pixel deltas apply at once.
    QWheelEvent pad(cursor, map.mapToGlobal(cursor), QPoint(0, -40), QPoint(0, -40), Qt::NoButton,
                    Qt::NoModifier, Qt::ScrollUpdate, false);
    QCoreApplication::sendEvent(&map, &pad);
    // No frame ran in between: 40 pixels take off 0.2 of a level, 6.5 to 6.3.
    EXPECT_DOUBLE_EQ(controller.camera().zoom(), 6.3);
}

TEST_F(MapWidgetTest, DragMovesByTheDraggedPixelsAndStopsWithoutFlingWhenHeld) {
    const QPointF before = centrePixel();
    drag({400, 300}, {-300, 120}, 6, 20);
    clock.advance(200);  // held still before release: no fling
    release({100, 420});
    const QPointF moved = centrePixel() - before;
    // Dragging the map 300 pixels left moves the centre 300 to the right, so both signs are the
    // reverse of the drag's.
    EXPECT_NEAR(moved.x(), 300, 1e-6);
    EXPECT_NEAR(moved.y(), -120, 1e-6);
    EXPECT_FALSE(map.isFrameClockRunning());
    // An empty list contains no false either, so the next check means something only once a change
    // was recorded.
    EXPECT_FALSE(gestures.isEmpty());
    EXPECT_FALSE(gestures.contains(false));
}

TEST_F(MapWidgetTest, FlingCarriesOnDecaysAndStops) {
    const QPointF before = centrePixel();
    // Moves of 40 pixels every 10 ms, 4 pixels per ms, and a release with no time in between, so
    // the speed is still there to carry on.
    drag({600, 300}, {-200, 0}, 5, 10);
    release({400, 300});
    ASSERT_TRUE(map.isFrameClockRunning());
    frames(100);
    // Taking off the 200 pixels of the drag itself leaves the fling's own share.
    const double early = centrePixel().x() - before.x() - 200;
    EXPECT_GT(early, 0);
    frames(3000);
    EXPECT_FALSE(map.isFrameClockRunning());
    const double total = centrePixel().x() - before.x() - 200;
    // 20 px/ms decaying by e^-4t covers at most 5000 px, and a visible share of it early.
    EXPECT_GT(total, early);
    EXPECT_LT(total, 5000);
    frames(500);
    EXPECT_DOUBLE_EQ(centrePixel().x() - before.x() - 200, total);
}

TEST_F(MapWidgetTest, KeysPanAndZoomWhenFocused) {
    const QPointF before = centrePixel();
    QTest::keyClick(&map, Qt::Key_Right);
    frames(200);
    EXPECT_NEAR(centrePixel().x() - before.x(), 100, 1e-6);
    QTest::keyClick(&map, Qt::Key_Up);
    frames(200);
    // Projected y grows downwards, so going up makes it smaller.
    EXPECT_NEAR(centrePixel().y() - before.y(), -100, 1e-6);
    const LatLng centre = controller.camera().center();
    QTest::keyClick(&map, Qt::Key_Equal);
    frames(200);
    EXPECT_DOUBLE_EQ(controller.camera().zoom(), 7);
    // The second press comes before any frame has run for the first, and both count: 7 goes to 5,
    // not to 6.
    QTest::keyClick(&map, Qt::Key_Minus);
    QTest::keyClick(&map, Qt::Key_Minus);
    frames(200);
    EXPECT_DOUBLE_EQ(controller.camera().zoom(), 5);
    EXPECT_NEAR(controller.camera().center().latitude, centre.latitude, 1e-9);
    EXPECT_NEAR(controller.camera().center().longitude, centre.longitude, 1e-9);
}

TEST_F(MapWidgetTest, ControllerMovesAreNotGestures) {
    controller.move({35, 135}, 8);
    controller.fitBounds({30, 130, 40, 145}, {});
    EXPECT_EQ(gestures, (QList<bool>{false, false}));
}

// Layers are drawn as a moving zoom's until the zoom has stayed still for a
// moment; a pan leaves the zoom settled.
TEST_F(MapWidgetTest, TheZoomSettlesAMomentAfterItLastChanged) {
    bool drawnSettled = false;
    scene.setLayers(MapSlot::Quake, {std::make_shared<ZoomAwareLayer>(drawnSettled)});
    // Asks for a repaint and lets the event loop deliver it, so drawnSettled is fresh when the
    // settled state is returned.
    const auto paint = [this] {
        map.update();
        QCoreApplication::processEvents();
        return map.isZoomSettled();
    };
    EXPECT_TRUE(paint());
    EXPECT_TRUE(drawnSettled);
    controller.move({38.7, 138.6}, 6);
    EXPECT_TRUE(paint());
    controller.move({38.7, 138.6}, 6.5);
    EXPECT_FALSE(paint());
    EXPECT_FALSE(drawnSettled);
    // The second change starts the wait again: 200 ms after the first one but 100 after the last,
    // the zoom still counts as moving. At 120 ms after the last it is settled.
    clock.advance(100);
    controller.move({38.7, 138.6}, 6.6);
    clock.advance(100);
    EXPECT_FALSE(paint());
    clock.advance(20);
    EXPECT_TRUE(paint());
    EXPECT_TRUE(drawnSettled);
}

TEST_F(MapWidgetTest, TapsReachTheMapUnlessATappableMarkerTakesThem) {
    QSignalSpy downs(&map, &MapWidget::pointerDown);
    QSignalSpy taps(&map, &MapWidget::tapped);
    int markerTaps = 0;
    scene.setLayers(MapSlot::CencMarkers, {std::make_shared<MarkerLayer>(QList<MapMarker>{
                                              {controller.camera().screenToLatLng({100, 100}),
                                               QSizeF(30, 30),
                                               {},
                                               QStringLiteral("chip"),
                                               {},
                                               [&] { ++markerTaps; }}})});
    // Two pixels off the marker's point, well within its 30 by 30 size. The marker takes the press
    // as well as the tap, so the map reports neither.
    mouse(QEvent::MouseButtonPress, {102, 98});
    release({102, 98});
    EXPECT_EQ(markerTaps, 1);
    EXPECT_EQ(downs.size(), 0);
    EXPECT_EQ(taps.size(), 0);

    // Long enough that the next press is not taken for the second half of a double tap.
    clock.advance(1000);
    mouse(QEvent::MouseButtonPress, {400, 300});
    release({403, 300});  // within the tap slop
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(downs.size(), 1);
    // The tap is reported where the button came up, not where it went down.
    EXPECT_EQ(taps[0][0].toPointF(), QPointF(403, 300));
    const LatLng tapped = taps[0][1].value<LatLng>();
    const LatLng expected = controller.camera().screenToLatLng({403, 300});
    EXPECT_DOUBLE_EQ(tapped.latitude, expected.latitude);
    EXPECT_DOUBLE_EQ(tapped.longitude, expected.longitude);

    const auto* accessible = QAccessible::queryAccessibleInterface(&map);
    ASSERT_NE(accessible, nullptr);
    ASSERT_EQ(accessible->childCount(), 1);
    EXPECT_EQ(accessible->child(0)->text(QAccessible::Name), QStringLiteral("chip"));
}

TEST_F(MapWidgetTest, DoubleTapAndDragZoomsWhileDoubleTapAloneDoesNot) {
    mouse(QEvent::MouseButtonPress, {400, 300});
    release({400, 300});
    clock.advance(100);
    mouse(QEvent::MouseButtonPress, {400, 300});
    release({400, 300});
    // Gives a zoom that started late the time to show itself.
    frames(300);
    EXPECT_DOUBLE_EQ(controller.camera().zoom(), 6);

    clock.advance(1000);
    mouse(QEvent::MouseButtonPress, {400, 300});
    release({400, 300});
    clock.advance(100);
    // The second press of the double tap is the one inside drag. Pulling down 100 pixels from it
    // zooms in by one level, 6 to 7.
    drag({400, 300}, {0, 100}, 4, 10);
    release({400, 400});
    EXPECT_NEAR(controller.camera().zoom(), 7, 1e-9);
}

TEST_F(MapWidgetTest, FrameClockRunsForAnimatingLayersOnlyWhileShown) {
    bool animating = true;
    scene.setLayers(MapSlot::Quake,
                    {std::make_shared<PainterLayer>(
                        [](QPainter&, const MapCamera&) {},
                        PainterLayerOptions{.animating = [&] { return animating; }})});
    EXPECT_TRUE(map.isFrameClockRunning());
    map.hide();
    EXPECT_FALSE(map.isFrameClockRunning());
    map.show();
    EXPECT_TRUE(map.isFrameClockRunning());
    // The layer holds the flag by reference, so the next frame asks again, finds nothing moving
    // and stops the clock.
    animating = false;
    clock.advance(16);
    EXPECT_FALSE(map.isFrameClockRunning());
}

TEST_F(MapWidgetTest, WhileFramesRunAChangeWaitsForTheNextFrame) {
    int paints = 0;
    bool animating = true;
    const auto layer =
        std::make_shared<PainterLayer>([&](QPainter&, const MapCamera&) { ++paints; },
                                       PainterLayerOptions{.animating = [&] { return animating; }});
    scene.setLayers(MapSlot::Quake, {layer});
    QCoreApplication::processEvents();
    ASSERT_TRUE(map.isFrameClockRunning());
    // The layer's first drawing is over by now, so the count starts from the requests below.
    paints = 0;
    // Tiles arriving one by one within a frame.
    for (int i = 0; i < 3; ++i) {
        scene.requestRepaint(*layer);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(paints, 0);
    clock.advance(16);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints, 1);

    // A change that ends the animation stops the clock and is still shown.
    animating = false;
    // With nothing animating there is no next frame to wait for, so the drawing comes without a
    // clock step.
    scene.requestRepaint(*layer);
    QCoreApplication::processEvents();
    EXPECT_FALSE(map.isFrameClockRunning());
    EXPECT_EQ(paints, 2);
}

TEST_F(MapWidgetTest, FramesRepaintOnlyWhenTheMovingLayersKeyChanged) {
    int paints = 0;
    quint64 drawing = 1;
    scene.setLayers(
        MapSlot::Quake,
        {std::make_shared<PainterLayer>(
            [&](QPainter&, const MapCamera&) { ++paints; },
            PainterLayerOptions{.animating = [] { return true; },
                                .frameKey = [&](const MapCamera&) { return drawing; }})});
    QCoreApplication::processEvents();
    ASSERT_EQ(paints, 1);
    // Events are processed after each step, so that repaints of separate frames cannot merge into
    // one and hide a needless drawing.
    const auto paintsAfterFrames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            clock.advance(16);
            QCoreApplication::processEvents();
        }
        return paints;
    };
    EXPECT_EQ(paintsAfterFrames(10), 1);
    drawing = 2;
    EXPECT_EQ(paintsAfterFrames(1), 2);
    EXPECT_EQ(paintsAfterFrames(10), 2);
    // A camera move repaints whatever the key says.
    controller.move({38.0, 139.0}, 6);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints, 3);
    EXPECT_TRUE(map.isFrameClockRunning());
}

// Does without the fixture, which shows its map while it is being built: here the state before the
// first showing matters, and the spy has to be listening by then.
TEST(MapWidgetReady, ReportsReadyOnceWhenFirstShownAtASize) {
    MapScene scene;
    MapController controller(MapCamera({22, 128}, 4, QSizeF()), 2, 12);
    testing::VirtualClock clock;
    MapWidget map(scene, controller, clock);
    QSignalSpy ready(&map, &MapWidget::ready);
    EXPECT_FALSE(map.isReady());
    map.resize(640, 480);
    map.show();
    ASSERT_TRUE(testing::eventually([&] { return map.isReady(); }));
    EXPECT_EQ(controller.camera().size(), QSizeF(640, 480));
    // Painting again must not send the signal a second time.
    map.update();
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.count(), 1);
}

}  // namespace
}  // namespace varnek
