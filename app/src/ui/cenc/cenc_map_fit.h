#pragma once

#include <QMarginsF>

#include "map/kit/projection/lat_lng_bounds.h"
#include "products/cenc_intensity_report.h"

// Where the intensity map page puts its camera for a report.
namespace varnek::cenc_map_fit {

// The view kept free for the info card above and the legend below.
inline const QMarginsF kInsets{28, 150, 28, 160};
// Without bounds the camera sits on the epicentre at this zoom.
inline constexpr double kEpicenterZoom = 9;

// The report's box widened on each axis by 8 % of its span, within 0.01 .. 1.0 degrees.
LatLngBounds paddedBox(const CencGeoBounds& bounds);

}  // namespace varnek::cenc_map_fit
