/*
 * Turns the page's view state into the stack of layers the map draws for one typhoon. The entry
 * point, build, finds the current point, then lets small helpers make the wind areas, the graded
 * track, the forecasts, the dots and the markers. Layers are appended from bottom to top, so the
 * order of the steps in build is the order of painting. Nothing is kept between calls: the same
 * state gives the same layers, and a changed state needs a new call.
 */
#include "ui/typhoon/typhoon_map_layers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "hazard/typhoon_style.h"
#include "map/kit/layers/circle_layer.h"
#include "map/kit/layers/marker_layer.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/kit/layers/polyline_layer.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/typhoon/typhoon_view_state.h"

namespace varnek::typhoon_map_layers {
namespace {

const QColor kFlagRed(0xD8, 0x1E, 0x06);
constexpr double kMapLabelFontPx = 12.0;
constexpr double kMapLabelOpacity = 0.7;

struct WindLook {
    QColor color;
    double fill;
};

// Appends one wind area, or nothing when the point has no radii for that strength. The fill is
// translucent so the map shows through, while the outline keeps the full colour.
void addWindArea(QList<MapPolygon>& areas, const LatLng& centre,
                 const std::optional<WindRadii>& radii, const WindLook& look) {
    if (!radii) {
        return;
    }
    MapPolygon area;
    area.points = typhoon_style::windCirclePolygon(centre, *radii);
    area.color = withOpacity(look.color, look.fill);
    area.borderColor = look.color;
    area.borderStrokeWidth = 1.4;
    areas.append(std::move(area));
}

// Returns null rather than an empty layer when the point has none of the three radii; build tests
// for this before appending.
std::shared_ptr<MapLayer> windAreas(const TyphoonPoint& point) {
    QList<MapPolygon> areas;
    // Weakest first, so the strongest lies on top.
    addWindArea(areas, point.position, point.radius7, {QColor(0xEE, 0xA0, 0x1D), 0.22});
    addWindArea(areas, point.position, point.radius10, {QColor(0xFF, 0x6A, 0x1F), 0.28});
    addWindArea(areas, point.position, point.radius12, {QColor(0xE5, 0x39, 0x35), 0.34});
    if (areas.isEmpty()) {
        return nullptr;
    }
    return std::make_shared<PolygonLayer>(std::move(areas));
}

// Adds the track as two layers, a white underlay and the coloured segments above it. The widths
// 5.5 and 3.0 leave a white rim of 1.25 on either side. A single point makes no line, so nothing
// is added.
void addTrack(MapLayerList& layers, const QList<TyphoonPoint>& points) {
    if (points.size() < 2) {
        return;
    }
    MapPolyline underlay;
    underlay.color = withOpacity(Qt::white, 0.85);
    underlay.strokeWidth = kUnderlayWidth;
    // A segment takes the colour of the point it leads to; segments of one colour in a row are
    // one line, so a track is stroked as a few lines instead of one per point.
    QList<MapPolyline> segments;
    for (qsizetype i = 0; i < points.size(); ++i) {
        underlay.points.append(points[i].position);
        if (i == 0) {
            continue;
        }
        const QColor color = typhoon_style::typhoonGradeColor(points[i].grade);
        // Colours are compared, not grades, so neighbouring grades that share a colour would join
        // as well. With points P0 to P3 whose colours are A, B, B, C, the lines become P0-P1-P2 in
        // B and P2-P3 in C; the colour of P0 is not used for a line.
        if (segments.isEmpty() || segments.back().color != color) {
            MapPolyline segment;
            // A new line starts at the previous point, so it touches the line before it and leaves
            // no gap where the colour changes.
            segment.points = {points[i - 1].position};
            segment.color = color;
            segment.strokeWidth = kSegmentWidth;
            segments.append(std::move(segment));
        }
        // Runs for a line just begun too, which gets its second position here.
        segments.back().points.append(points[i].position);
    }
    layers.append(std::make_shared<PolylineLayer>(QList{underlay}));
    layers.append(std::make_shared<PolylineLayer>(std::move(segments)));
}

}  // namespace

// Each agency gets one line fanning out from the track point. A dot carries two colours: its fill
// tells the forecast grade, its ring the agency, the same colour as the line.
ForecastDrawing forecastDrawing(const TyphoonPoint& point, const QSet<QString>& hidden) {
    ForecastDrawing drawn;
    for (const TyphoonForecast& forecast : point.forecasts) {
        if (hidden.contains(forecast.agency)) {
            continue;
        }
        const QColor color = typhoon_style::typhoonAgencyColor(forecast.agency);
        MapPolyline line;
        line.points.append(point.position);
        for (const TyphoonForecastPoint& ahead : forecast.points) {
            // The comparison is exact, so just a forecast point with identical coordinates is
            // dropped. Its dot would otherwise sit beneath the current-point marker.
            if (ahead.position.latitude == point.position.latitude &&
                ahead.position.longitude == point.position.longitude) {
                continue;
            }
            line.points.append(ahead.position);
            drawn.dots.append(MapCircle{ahead.position,
                                        kForecastDotRadius,
                                        typhoon_style::typhoonGradeColor(ahead.grade),
                                        color,
                                        1.6,
                                        {}});
        }
        // Just the starting position is left when all of the agency's points were skipped. Dots
        // are added together with positions, so such an agency has left no dots either.
        if (line.points.size() < 2) {
            continue;
        }
        line.color = color;
        line.strokeWidth = kForecastWidth;
        line.dash = DashPattern{8.0, 6.0};
        drawn.lines.append(std::move(line));
    }
    return drawn;
}

namespace {

QList<MapCircle> trackDots(const QList<TyphoonPoint>& points) {
    QList<MapCircle> dots;
    dots.reserve(points.size());
    for (const TyphoonPoint& point : points) {
        dots.append(MapCircle{point.position,
                              pointRadius(point.grade),
                              typhoon_style::typhoonGradeColor(point.grade),
                              withOpacity(Qt::black, 0.55),
                              1.0,
                              {}});
    }
    return dots;
}

void paintFlag(QPainter& painter, const QRectF& box) {
    material_icons::paint(painter, box, u"tour", kFlagIconPx, kFlagRed);
}

// Paints the text on a dark rounded plate, centred at the bottom of the box. The 8 pixels taken
// off before eliding are added back as side padding, so in a box 150 wide the text gets at most
// 142 and the plate stays inside the box.
void paintLabel(QPainter& painter, const QRectF& box, const QString& text) {
    QFont font = painter.font();
    font.setPixelSize(int(kMapLabelFontPx));
    font.setBold(true);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, box.width() - 8.0);
    const QSizeF size(metrics.horizontalAdvance(shown) + 8.0, metrics.height() + 2.0);
    const QRectF label(box.center().x() - size.width() / 2, box.bottom() - size.height(),
                       size.width(), size.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(Qt::black, kMapLabelOpacity));
    painter.drawRoundedRect(label, 3.0, 3.0);
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignCenter, shown);
}

// The closure holds copies of the colour, the flag and the name, since it is stored in the marker
// and runs after this function has returned.
MapMarker currentMarker(const TyphoonPoint& point, bool latest, const QString& name) {
    const QColor fill = typhoon_style::typhoonGradeColor(point.grade);
    auto paint = [fill, latest, name](QPainter& painter, const QRectF& box) {
        // The label changes the painter's font, pen and brush; save and restore keep that from
        // reaching whatever is painted next.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const double diameter = latest ? kLatestDiscPx : kPastDiscPx;
        const QRectF disc(box.center().x() - diameter / 2, box.center().y() - diameter / 2,
                          diameter, diameter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(Qt::black, 0.25));
        // The shadow is the disc moved down by 2 and grown by 1 on each side, painted first so the
        // disc covers most of it.
        painter.drawEllipse(disc.translated(0, 2).adjusted(-1, -1, 1, 1));
        painter.setPen(QPen(Qt::white, 2.5));
        painter.setBrush(fill);
        painter.drawEllipse(disc);
        if (latest) {
            material_icons::paint(painter, disc, u"cyclone", 20.0, withOpacity(Qt::black, 0.87));
        }
        paintLabel(painter, box, name);
        painter.restore();
    };
    return MapMarker{point.position, kCurrentMarkerBox, paint, {}, name, {}};
}

}  // namespace

// Radii grow by 0.6 per grade step, from 3.0 to 6.0. The switch has no default, so a compiler can
// warn when a new grade is not handled; the last return serves values outside the enumerators.
double pointRadius(TyphoonGrade grade) {
    switch (grade) {
        case TyphoonGrade::td:
        case TyphoonGrade::unknown:
            return 3.0;
        case TyphoonGrade::ts:
            return 3.6;
        case TyphoonGrade::sts:
            return 4.2;
        case TyphoonGrade::ty:
            return 4.8;
        case TyphoonGrade::sty:
            return 5.4;
        case TyphoonGrade::superTy:
            return 6.0;
    }
    return 3.0;
}

double pickRadiusDegrees(double zoom) {
    // 5760 is 16 pixels times 360 degrees, divided by the width of the world in pixels. At zoom 5
    // that is 5760 / (32 * 256), about 0.70 degrees, and each further zoom level halves it.
    return 5760.0 / (std::exp2(zoom) * 256.0);
}

MapLayerList build(const TyphoonViewState& state, const QString& nameText,
                   const std::function<void(const TyphoonLanding&)>& onLanding) {
    const TyphoonPoint* current = state.currentPoint();
    // Without a current point there is nothing to draw, not even the marker. The dereference of
    // the typhoon below relies on this return.
    if (current == nullptr) {
        return {};
    }
    const Typhoon& typhoon = *state.typhoon;
    // Areas and lines are drawn into the map's tiles on workers: a pan or a zoom copies tiles
    // instead of projecting and stroking the whole track on the UI loop each frame, and after a
    // point step the old tiles stand in until the new ones are made. Dots stay live: they are
    // copies of sprites made for the view's pixel ratio, which a tile's painter does not have.
    MapLayerList layers;
    if (state.showWindRadii) {
        if (auto areas = windAreas(*current)) {
            layers.append(std::move(areas));
        }
    }
    addTrack(layers, typhoon.points);
    // With forecasts switched off the drawing stays empty, so both tests below fail. Lines and
    // dots are appended separately because the track's dots go between them.
    const ForecastDrawing forecasts =
        state.showForecasts ? forecastDrawing(*current, state.hiddenAgencies) : ForecastDrawing{};
    if (!forecasts.lines.isEmpty()) {
        layers.append(std::make_shared<PolylineLayer>(forecasts.lines));
    }
    if (state.showPoints) {
        layers.append(std::make_shared<CircleLayer>(trackDots(typhoon.points)));
    }
    if (!forecasts.dots.isEmpty()) {
        layers.append(std::make_shared<CircleLayer>(forecasts.dots));
    }
    QList<MapMarker> markers;
    if (state.showLandfalls) {
        for (const TyphoonLanding& landing : typhoon.landings) {
            // The closure copies the callback and the landing, as a tap comes long after this loop
            // has ended.
            markers.append(MapMarker{landing.position,
                                     {kFlagBoxPx, kFlagBoxPx},
                                     paintFlag,
                                     landing.address,
                                     landing.address,
                                     [onLanding, landing] { onLanding(landing); }});
        }
    }
    // The current marker is added whatever the switches say, so the marker layer has content and
    // needs no test for being empty. It comes after the flags to lie above them.
    markers.append(currentMarker(*current, state.isLatestPoint(), nameText));
    layers.append(std::make_shared<MarkerLayer>(std::move(markers)));
    return layers;
}

}  // namespace varnek::typhoon_map_layers
