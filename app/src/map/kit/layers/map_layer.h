#pragma once

#include "models/lat_lng.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QPainter;

namespace varnek {

class MapCamera;

// Layers that change rarely are rasterised once into tiles on a worker; live
// layers paint every frame on the UI thread's behalf: on it, or on a thread it
// lends the painting to while it waits (unsplit_fills), so they may read what
// the UI thread owns but not rely on being on it.
enum class MapLayerCaching { Cached, Live };

struct MapPointerEvent {
    enum class Type { Down, Up, Cancel, Tap, Hover };
    Type type = Type::Tap;
    QPointF screen{};  // logical pixels in the view
    LatLng point{};    // under the camera the layer is given
};

// One drawing of the map. A layer is painted once per visible world copy with
// that copy's camera. A cached layer is painted on a worker thread, possibly
// while the UI thread hit-tests it, so its paint must read only data that no
// longer changes; a change of content means a new layer.
class MapLayer {
public:
    virtual ~MapLayer() = default;
    MapLayer(const MapLayer&) = delete;
    MapLayer& operator=(const MapLayer&) = delete;

    virtual void paint(QPainter& painter, const MapCamera& camera) const = 0;
    // A live layer's drawing while the zoom still moves: it may give up exactness that the eye
    // cannot follow in motion for the frame's time. The frames once the zoom settled are
    // painted with paint(). By default the same as paint().
    virtual void paintWhileZooming(QPainter& painter, const MapCamera& camera) const;
    // Values of what lies under the screen point, topmost first.
    virtual QList<QVariant> hitTest(const MapCamera& camera, const QPointF& screen) const;
    // Optional input filter: true keeps the pointer from the layers below and the map.
    virtual bool handlePointer(const MapPointerEvent& event, const MapCamera& camera);
    virtual QString tooltipAt(const MapCamera& camera, const QPointF& screen) const;
    // Texts that describe the layer's content to assistive technology.
    virtual QStringList accessibleLabels() const;
    // A live layer that moves asks for frames while this is true.
    virtual bool isAnimating() const;
    // What a moving layer's drawing under the camera depends on at this instant: equal keys
    // promise equal pixels, so a frame that would change none of them is not painted. None
    // (the default) when the drawing may change with every frame.
    virtual std::optional<quint64> frameKey(const MapCamera& camera) const;
    // True promises that the drawing is anchored to the map: under a camera moved by whole
    // device pixels it is the same drawing moved by them, and under a camera showing part of
    // a view it is that part of the view's drawing. A scrolling view then keeps its pixels
    // and paints only what comes into view. False (the default) for drawings placed in the
    // view, such as labels that avoid each other or a count of what is visible.
    virtual bool isAnchoredToMap() const;

    MapLayerCaching caching() const { return m_caching; }
    // Unique across all layers of the process, so a list of versions names a drawing.
    quint64 contentVersion() const { return m_contentVersion; }
    // The content version until the drawing changes in place (MapScene::requestRepaint), then a
    // new number of the same sequence each time: a list of them names what live layers draw.
    // Read and changed on the UI thread.
    quint64 drawingVersion() const { return m_drawingVersion; }

protected:
    explicit MapLayer(MapLayerCaching caching);

private:
    friend class MapScene;
    void drawingChanged();

    const MapLayerCaching m_caching;
    const quint64 m_contentVersion;
    quint64 m_drawingVersion;
};

}  // namespace varnek
