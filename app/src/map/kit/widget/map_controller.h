#pragma once

#include "map/kit/projection/lat_lng_bounds.h"
#include "map/kit/projection/map_camera.h"

#include <QMarginsF>
#include <QObject>

#include <optional>

namespace varnek {

// How fitBounds places a box in the view.
struct MapFitOptions {
    QMarginsF padding{};              // logical pixels kept free on each side
    double minZoom = 0.0;             // lowest zoom of the fit, within the map's range
    std::optional<double> maxZoom{};  // none: the map's highest zoom holds
    bool forceIntegerZoom = false;    // round the fitted zoom down to a whole number
};

// The one owner of a map's camera. Every change is announced with whether a
// user gesture caused it; moves made through this interface are not gestures.
class MapController : public QObject {
    Q_OBJECT
public:
    MapController(const MapCamera& initial, double minZoom, double maxZoom,
                  QObject* parent = nullptr);

    const MapCamera& camera() const { return m_camera; }
    double minZoom() const { return m_minZoom; }
    double maxZoom() const { return m_maxZoom; }

    // Moves at once; the zoom is clamped to the map's range.
    void move(const LatLng& center, double zoom);
    void fitBounds(const LatLngBounds& bounds, const MapFitOptions& options);

    // For the view that turns user input into camera moves.
    void moveByGesture(const LatLng& center, double zoom);
    // The view's size changes the camera without being a move of anyone's.
    void setViewSize(const QSizeF& size, double pixelRatio);

Q_SIGNALS:
    void cameraChanged(const varnek::MapCamera& camera, bool hasGesture);

private:
    void apply(const MapCamera& next, bool hasGesture);

    MapCamera m_camera;
    double m_minZoom;
    double m_maxZoom;
};

}  // namespace varnek
