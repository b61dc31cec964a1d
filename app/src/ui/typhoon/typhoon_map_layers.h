#pragma once

#include <QColor>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <functional>

#include "map/kit/layers/map_circle.h"
#include "map/kit/layers/map_polyline.h"
#include "map/kit/render/map_scene.h"
#include "products/typhoon.h"

namespace varnek {

struct TyphoonViewState;

namespace typhoon_map_layers {

inline constexpr double kUnderlayWidth = 5.5;
inline constexpr double kSegmentWidth = 3.0;
inline constexpr double kForecastWidth = 2.0;
inline constexpr double kForecastDotRadius = 4.5;
inline constexpr double kFlagBoxPx = 34.0;
inline constexpr double kFlagIconPx = 30.0;
inline constexpr QSizeF kCurrentMarkerBox{150.0, 70.0};
inline constexpr double kLatestDiscPx = 34.0;
inline constexpr double kPastDiscPx = 26.0;

// The radius of a track point's circle by its grade, logical pixels.
double pointRadius(TyphoonGrade grade);
// How far from a tap a track point is still picked, in degrees: 16 pixels of a 256-pixel tile
// world at the equator.
double pickRadiusDegrees(double zoom);

// The forecast lines and points drawn from a track point: agencies in hidden are left out, a
// forecast point on the track point itself is skipped, and a line needs two positions.
struct ForecastDrawing {
    QList<MapPolyline> lines;
    QList<MapCircle> dots;
};
ForecastDrawing forecastDrawing(const TyphoonPoint& point, const QSet<QString>& hidden);

// What the map draws of the page's typhoon, bottom to top, layers without content left out:
// wind-radius areas, the track underlay, the graded segments, forecast lines, track points,
// forecast points, then the landfall flags and the current-point marker. Only the current
// point's wind areas and forecasts are computed. nameText is the marker's label.
MapLayerList build(const TyphoonViewState& state, const QString& nameText,
                   const std::function<void(const TyphoonLanding&)>& onLanding);

}  // namespace typhoon_map_layers
}  // namespace varnek
