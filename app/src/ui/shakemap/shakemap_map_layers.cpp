/*
 * Turns the page's state into the vector layers drawn over the raster. build() collects the
 * rupture, the contours and the markers in paint order. Colours, sizes and labels are settled
 * first, in contourLook() and stationLook(), and the painting functions only follow those looks.
 * Layers and marker callbacks hold copies of what they need, so they don't refer back to the state
 * they were built from. The one thing kept between calls is a cache of glyph pictures, filled
 * while painting.
 */
#include "ui/shakemap/shakemap_map_layers.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "hazard/shakemap_palette.h"
#include "map/kit/layers/marker_layer.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/kit/layers/polyline_layer.h"
#include "map/layers/epicentre_icon.h"
#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "ui/shakemap/shakemap_map_state.h"

namespace varnek {

QString shakemap_map_page::fmt(double value) {
    const int decimals = value >= 100 ? 0 : value >= 10 ? 1 : value >= 1 ? 2 : 3;
    return QString::number(value, 'f', decimals);
}

namespace shakemap_map_layers {
namespace {

const QColor kStationNoMmiGrey(0xB0, 0xB0, 0xB0);
const QColor kLogContourColour(0x3A, 0x3A, 0x3A);
constexpr double kRuptureFill = 0.18;
constexpr double kRuptureBorderPx = 2.4;
constexpr double kContourHaloOpacity = 0.7;
constexpr double kContourLabelRadius = 8.0;
constexpr int kContourLabelFontPx = 11;  // 10.5 px, rounded as every label of the program
constexpr double kFlaggedStationOpacity = 0.45;
constexpr double kFeltReportOpacity = 0.85;

// The tolerance lets a value such as 6.0000001 still count as whole, while 6.5 doesn't. NaN and
// infinity are never whole.
bool isWholeContour(double value) {
    return std::isfinite(value) && std::abs(value - std::round(value)) < 1e-6;
}

// Integer halves darken the colour and keep its hue: (255, 145, 0) becomes (127, 72, 0). The
// result is opaque whatever alpha came in.
QColor halvedColour(const QColor& colour) {
    return QColor(colour.red() / 2, colour.green() / 2, colour.blue() / 2);
}

// A station without MMI ranks as the weakest: among the felt reports it is the first to be cut,
// and within its kind it is painted lowest.
double stationMmiOrZero(const ShakemapStation& station) {
    return station.mmi.value_or(0.0);
}

// The pill is centred in the box and takes the text's width plus 6 px on either side, but never
// more than the box: a 25 px text gets 37 px, a 40 px text the full 44.
void paintShakemapContourLabel(QPainter& painter, const QRectF& box, const QString& text,
                               const QColor& border) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = withAppFont(painter.font());
    font.setPixelSize(kContourLabelFontPx);
    font.setBold(true);
    painter.setFont(font);
    // Measured only after size and weight are set, as the pill's width must fit the font that is
    // really drawn.
    const QFontMetricsF metrics(font);
    const double width = std::min(box.width(), metrics.horizontalAdvance(text) + 12.0);
    const QRectF pill(box.center().x() - width / 2, box.top() + 1, width, box.height() - 2);
    painter.setPen(QPen(border, 1.0));
    painter.setBrush(withOpacity(Qt::white, 0.9));
    painter.drawRoundedRect(pill, kContourLabelRadius, kContourLabelRadius);
    painter.setPen(withOpacity(Qt::black, 0.85));
    painter.drawText(pill, Qt::AlignCenter, text);
    painter.restore();
}

// The glyph's picture at device resolution, drawn once per colour, shape, size and scale.
const QImage& stationGlyphImage(const QColor& fill, bool triangle, double sizePx, double scale) {
    // The returned reference points into this hash, and a later insert may move its entries, so a
    // caller has to finish with the picture before asking for another. Entries are never dropped,
    // and there is no lock, so painting has to stay on one thread.
    static QHash<QString, QImage> cache;
    const QString key =
        QStringLiteral("%1/%2/%3/%4").arg(fill.rgba()).arg(triangle).arg(sizePx).arg(scale);
    auto found = cache.find(key);
    if (found != cache.end()) {
        return *found;
    }
    // Rounded up so that a fractional scale doesn't cut the edge: 13 px at 1.25 is 16.25, which
    // needs 17 device pixels.
    const int side = int(std::ceil(sizePx * scale));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that the path below can be given in logical pixels at any
    // scale.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = sizePx;
    const double h = sizePx;
    QPainterPath path;
    if (triangle) {
        path.moveTo(w / 2, 1);
        path.lineTo(w - 1, h - 2);
        path.lineTo(1, h - 2);
        path.closeSubpath();
    } else {
        path.addEllipse(QRectF(1, 1, w - 2, h - 2));
    }
    painter.fillPath(path, fill);
    // The wide white stroke goes first and the black one covers its middle, which leaves a white
    // rim of 0.6 px on each side of the black line.
    painter.strokePath(path, QPen(withOpacity(Qt::white, 0.9), 2.2));
    painter.strokePath(path, QPen(withOpacity(Qt::black, 0.75), 1.0));
    painter.end();
    return *cache.insert(key, std::move(image));
}

// Null means that there is nothing to draw, and build() then adds no layer. Each ring becomes a
// polygon of its own, so a ring inside another is filled too and doesn't cut a hole.
std::shared_ptr<MapLayer> shakemapRuptureLayer(const ShakemapMapState& state) {
    if (!state.layers.rupture || !state.rupture.hasPolygons()) {
        return nullptr;
    }
    QList<MapPolygon> polygons;
    for (const QList<LatLng>& ring : state.rupture.polygons) {
        MapPolygon polygon;
        polygon.points = ring;
        polygon.color = withOpacity(kRuptureColour, kRuptureFill);
        polygon.borderColor = kRuptureColour;
        polygon.borderStrokeWidth = kRuptureBorderPx;
        polygons.append(std::move(polygon));
    }
    return std::make_shared<PolygonLayer>(std::move(polygons));
}

// Contours belong to the shaking field, so switching the field off hides them even if their own
// switch is on. Halos, lines and labels are gathered separately over all contours, so that the
// halo of one contour can't cover the line of another.
void addShakemapContours(MapLayerList& layers, const ShakemapMapState& state) {
    if (!state.layers.shakingField || !state.layers.contours || state.contours.isEmpty()) {
        return;
    }
    QList<MapPolyline> halos;
    QList<MapPolyline> lines;
    QList<MapMarker> labels;
    for (const ShakemapContour& contour : state.contours) {
        const ContourLook look = contourLook(state.metric, contour);
        for (const QList<LatLng>& points : contour.lines) {
            MapPolyline halo;
            halo.points = points;
            halo.color = withOpacity(Qt::white, kContourHaloOpacity);
            // The halo shows 1.1 px on each side of its line: a whole contour of 1.8 px gets a
            // halo of 4.0 px.
            halo.strokeWidth = look.width + kHaloExtraWidth;
            halos.append(halo);
            MapPolyline line;
            line.points = points;
            line.color = look.colour;
            line.strokeWidth = look.width;
            lines.append(std::move(line));
        }
        if (look.label && look.labelAt) {
            labels.append(MapMarker{
                *look.labelAt,
                kContourLabelBox,
                [text = *look.label, colour = look.colour](QPainter& painter, const QRectF& box) {
                    paintShakemapContourLabel(painter, box, text, colour);
                },
                {},
                *look.label,
                {}});
        }
    }
    layers.append(std::make_shared<PolylineLayer>(std::move(halos)));
    layers.append(std::make_shared<PolylineLayer>(std::move(lines)));
    if (!labels.isEmpty()) {
        layers.append(std::make_shared<MarkerLayer>(std::move(labels)));
    }
}

}  // namespace

// A whole value gets the wide line in every metric, but only for MMI does it decide about the
// label: MMI 6.5 stays thin and bare, while 0.5 of a log metric is thin and labelled 0.500.
ContourLook contourLook(ShakemapMetric metric, const ShakemapContour& contour) {
    const double v = contour.value;
    const bool whole = isWholeContour(v);
    const bool mmi = metric == ShakemapMetric::mmi;
    ContourLook look;
    look.colour =
        mmi ? halvedColour(shakemap_palette::mmiFill(shakemap::mmiClass(v))) : kLogContourColour;
    look.width = whole ? kWholeContourWidth : kHalfContourWidth;
    if (mmi && !whole) {
        return look;
    }
    // A contour may consist of several separate lines, and only one carries the label. Length is
    // counted in points, not in distance, and on a tie the first line wins.
    const QList<LatLng>* longest = nullptr;
    for (const QList<LatLng>& line : contour.lines) {
        if (longest == nullptr || line.size() > longest->size()) {
            longest = &line;
        }
    }
    if (longest == nullptr || longest->isEmpty()) {
        return look;
    }
    // The middle point is a vertex of the line, so the label sits on it: index 2 of five points,
    // index 0 of a single one.
    look.labelAt = longest->at(longest->size() / 2);
    look.label =
        mmi ? shakemap::mmiRoman(shakemap::mmiClass(v)).toString() : shakemap_map_page::fmt(v);
    return look;
}

// A flag outweighs the kind: a flagged felt report is drawn at 0.45, not at 0.85 or a product of
// the two.
StationLook stationLook(const ShakemapStation& station) {
    const bool seismic = station.kind == ShakemapStationKind::seismic;
    StationLook look;
    look.fill = station.mmi ? shakemap_palette::mmiFill(shakemap::mmiClass(*station.mmi))
                            : kStationNoMmiGrey;
    look.triangle = seismic;
    look.opacity = station.flagged ? kFlaggedStationOpacity : seismic ? 1.0 : kFeltReportOpacity;
    look.sizePx = seismic ? kSeismicGlyphPx : kReportGlyphPx;
    return look;
}

// The glyph takes its size from the look and is centred, because the marker's box is larger to
// make it easier to tap. Opacity is applied here and not in the picture, so flagged and plain
// stations share one cached image, and an opacity already set on the painter is kept.
void paintStationGlyph(QPainter& painter, const QRectF& box, const StationLook& look) {
    const double scale = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage& image = stationGlyphImage(look.fill, look.triangle, look.sizePx, scale);
    const QRectF target(box.center().x() - look.sizePx / 2, box.center().y() - look.sizePx / 2,
                        look.sizePx, look.sizePx);
    painter.save();
    painter.setOpacity(painter.opacity() * look.opacity);
    painter.drawImage(target, image);
    painter.restore();
}

QList<ShakemapStation> visibleStations(const ShakemapMapState& state) {
    QList<ShakemapStation> shown;
    QList<ShakemapStation> reports;
    for (const ShakemapStation& station : state.stations) {
        if (station.kind == ShakemapStationKind::seismic) {
            if (state.layers.stations) {
                shown.append(station);
            }
        } else if (state.layers.feltReports) {
            reports.append(station);
        }
    }
    // Only felt reports are capped. Of 900 reports the 200 weakest go; the stable sort lets
    // reports of equal MMI keep their order, so the same input always loses the same ones.
    if (reports.size() > kMaxFeltReports) {
        std::stable_sort(reports.begin(), reports.end(),
                         [](const ShakemapStation& a, const ShakemapStation& b) {
                             return stationMmiOrZero(a) > stationMmiOrZero(b);
                         });
        reports.resize(kMaxFeltReports);
    }
    shown += reports;
    std::stable_sort(shown.begin(), shown.end(),
                     [](const ShakemapStation& a, const ShakemapStation& b) {
                         const bool aSeismic = a.kind == ShakemapStationKind::seismic;
                         const bool bSeismic = b.kind == ShakemapStationKind::seismic;
                         // With different kinds, a comes first exactly when b is seismic, which
                         // puts the circles below the triangles. Within a kind the strongest comes
                         // last and so ends up on top.
                         if (aSeismic != bSeismic) {
                             return bSeismic;
                         }
                         return stationMmiOrZero(a) < stationMmiOrZero(b);
                     });
    return shown;
}

// The order of the appends is the paint order. The marker layer is added without a check, since it
// holds at least the epicentre.
MapLayerList build(const ShakemapMapState& state, const MapTexts& texts,
                   const std::function<void(const ShakemapStation&)>& onStation) {
    MapLayerList layers;
    if (auto rupture = shakemapRuptureLayer(state)) {
        layers.append(std::move(rupture));
    }
    addShakemapContours(layers, state);
    QList<MapMarker> markers;
    for (const ShakemapStation& station : visibleStations(state)) {
        const StationLook look = stationLook(station);
        // The margin widens the tap area only: a seismic glyph of 22 px gets a box of 32 px, a
        // report of 13 px one of 23 px.
        const double side = look.sizePx + kTapMarginPx;
        markers.append(MapMarker{
            {station.latitude, station.longitude},
            {side, side},
            [look](QPainter& painter, const QRectF& box) { paintStationGlyph(painter, box, look); },
            {},
            station.title(),
            [onStation, station] { onStation(station); }});
    }
    const ShakemapEvent& event = state.event();
    // Appended after the stations so that no glyph covers the epicentre. It has no tap callback.
    markers.append(MapMarker{{event.latitude, event.longitude},
                             {kEpicentreBoxPx, kEpicentreBoxPx},
                             paintEpicentreIcon,
                             texts.epicentre,
                             texts.epicentre,
                             {}});
    layers.append(std::make_shared<MarkerLayer>(std::move(markers)));
    return layers;
}

}  // namespace shakemap_map_layers
}  // namespace varnek
