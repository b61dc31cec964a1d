#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include "geo_names/geo_utils.h"
#include "map/kit/layers/map_polygon.h"

namespace varnek {

struct AdminRegion;

// Administrative regions as map polygons filled by their forecast JMA class.
namespace admin_intensity_polygons {

inline constexpr int kMinZoomLevel = 3;
inline constexpr int kMaxZoomLevel = 10;
inline constexpr qsizetype kMaxPolygons = 900;

// The camera zoom rounded, then kept in 3..10.
int zoomLevel(double zoom);
// Simplification in degrees: about 0.8 of a pixel at the level, within 0.001..0.2.
double tolerance(int zoomLevel);

// The simplified rings of each region (by its index in the region list) per
// zoom level; a region simplified away is remembered as empty.
using RingCache = QMap<int, QHash<qsizetype, geo_utils::Polygon>>;

// The regions whose class is neither empty nor "0", highest class first (at
// most 900), each with its first ring as outline and the others as holes;
// regions without a ring of 3 points at the level are left out.
QList<MapPolygon> polygonsFor(const QList<AdminRegion>& regions,
                              const QHash<QString, QString>& classByRegion, int zoomLevel,
                              RingCache& cache);

// The look of one class: its fill, else the approximate level's, else near black.
QColor fillFor(const QString& classText);
// The border by the class's tone rank: wider and more opaque for stronger classes.
double borderWidthFor(const QString& classText);
QColor borderColorFor(const QString& classText);

}  // namespace admin_intensity_polygons
}  // namespace varnek
