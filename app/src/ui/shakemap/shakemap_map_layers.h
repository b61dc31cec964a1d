#pragma once

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

#include "map/kit/render/map_scene.h"
#include "models/lat_lng.h"
#include "products/shakemap.h"

class QPainter;
class QRectF;

namespace varnek {

struct ShakemapMapState;

namespace shakemap_map_page {

// A ground-motion value with as many decimals as its size deserves: 0.050, 2.50, 12.3, 250.
QString fmt(double value);

}  // namespace shakemap_map_page

namespace shakemap_map_layers {

inline constexpr double kWholeContourWidth = 1.8;
inline constexpr double kHalfContourWidth = 1.0;
inline constexpr double kHaloExtraWidth = 2.2;
inline constexpr QSizeF kContourLabelBox{44.0, 20.0};
inline constexpr double kSeismicGlyphPx = 22.0;
inline constexpr double kReportGlyphPx = 13.0;
inline constexpr double kTapMarginPx = 10.0;
inline constexpr double kEpicentreBoxPx = 40.0;
inline constexpr int kMaxFeltReports = 700;
inline const QColor kRuptureColour{0xE9, 0x1E, 0x63};

// How one contour is drawn: its colour, width and label (none for half MMI classes and for a
// contour without points).
struct ContourLook {
    QColor colour;
    double width = 0.0;
    std::optional<QString> label{};
    std::optional<LatLng> labelAt{};
};
ContourLook contourLook(ShakemapMetric metric, const ShakemapContour& contour);

// A station's glyph: its class colour (grey without MMI), shape and opacity.
struct StationLook {
    QColor fill;
    bool triangle = false;  // a seismic station; a felt report is a circle
    double opacity = 1.0;
    double sizePx = 0.0;
};
StationLook stationLook(const ShakemapStation& station);

// Paints a station glyph of the look into the box, from a picture kept per colour, shape and
// size, so that hundreds of glyphs cost a blit each.
void paintStationGlyph(QPainter& painter, const QRectF& box, const StationLook& look);

// The stations to draw, in drawing order: felt reports before seismic stations, each kind by
// MMI from low to high, only the 700 strongest felt reports; switched-off kinds left out.
QList<ShakemapStation> visibleStations(const ShakemapMapState& state);

struct MapTexts {
    QString epicentre;
};

// What the map draws above the raster, bottom to top, layers without content left out: the
// rupture, contour halos, contour lines and labels, stations and the epicentre.
MapLayerList build(const ShakemapMapState& state, const MapTexts& texts,
                   const std::function<void(const ShakemapStation&)>& onStation);

}  // namespace shakemap_map_layers
}  // namespace varnek
