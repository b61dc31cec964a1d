#pragma once

#include <QList>

#include <memory>

#include "map/kit/layers/map_polygon.h"

namespace varnek {

class PolygonLayer;
struct CencIntensityReport;

namespace cenc_report_contours {

inline constexpr double kFillOpacity = 0.3;
inline constexpr double kBorderOpacity = 0.95;
inline constexpr double kBorderWidth = 1.5;
// Under the main map's other layers the areas stay in the background.
inline constexpr double kSubduedFillOpacity = 0.16;
inline constexpr double kSubduedBorderOpacity = 0.65;
inline constexpr double kSubduedBorderWidth = 1.0;

// One polygon per isoseismal area of the report, in report order, in the fill
// of its degree.
QList<MapPolygon> polygonsFor(const CencIntensityReport& report, bool subdued);

}  // namespace cenc_report_contours

// The isoseismal areas of a CENC report as a cached polygon layer; null for a
// report without areas.
std::shared_ptr<PolygonLayer> cencReportContours(const CencIntensityReport& report, bool subdued);

}  // namespace varnek
