/*
 * Turns stations and epicentres into map markers that carry a position, a size and a function that
 * paints them later. A station's badge is drawn once per code and density into an image: first a
 * blurred shadow, then the rimmed disc, then the label. The marker's function looks that image up
 * while painting, since the density is known only from the painter. Epicentres are painted
 * directly on each call, without a stored picture. badgeSize gives both the marker's size and the
 * disc's size, so the two agree.
 */
#include "ui/jma_shindo/jma_shindo_map_markers.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "map/layers/epicentre_icon.h"
#include "map/layers/shadow_blur.h"
#include "products/jma/jma_shindo_codes.h"
#include "theme/app_font.h"
#include "theme/jma_palette.h"

namespace varnek::jma_shindo_map {

namespace {

constexpr double kShindoBadgeShare = 0.9;
constexpr double kUntonedBadge = 22;
constexpr double kRimShare = 0.7;
constexpr double kUntonedRimScale = 1.2;
constexpr double kRimOpacity = 0.9;
constexpr double kShindoBadgeLabelShare = 0.46;
// Room around the disc for its shadow, in logical pixels.
constexpr double kShindoBadgeShadowRoom = 5;
constexpr double kShindoBadgeShadowRadius = 2.5;
constexpr double kShindoBadgeShadowOpacity = 0.55;
constexpr double kEpicenterSide = 40;
constexpr double kLaterEpicenterOpacity = 0.55;
const QColor kUntonedFill(0x9E, 0x9E, 0x9E);

// Works in logical pixels and lets the painter's scale turn them into device pixels. Without a
// tone the disc is 0.9 * 22 = 19.8 wide and the rim 0.7 * 1.2 = 0.84.
QImage drawShindoBadge(QStringView code, double ratio) {
    const JmaColorTone* tone = jmaShindoTone(code);
    const double size = badgeSize(code);
    const double rim = kRimShare * (tone != nullptr ? tone->borderWidth : kUntonedRimScale);
    // Shadow room is added on both sides and the result rounded up, so nothing is cut off: 19.8 at
    // ratio 2 gives (19.8 + 10) * 2 = 59.6, so 60 pixels.
    const int edge = int(std::ceil((size + 2 * kShindoBadgeShadowRoom) * ratio));
    const QRectF disc(kShindoBadgeShadowRoom, kShindoBadgeShadowRoom, size, size);

    QImage mask(edge, edge, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        // One logical pixel lower than the badge, so the shadow shows mostly beneath it.
        painter.drawEllipse(disc.translated(0, 1));
    }
    // The mask is already in device pixels, so the blur has to grow with the ratio too.
    QImage image = shadow_blur::blackShadowOf(
        mask, shadow_blur::sigmaForRadius(kShindoBadgeShadowRadius) * ratio,
        kShindoBadgeShadowOpacity);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(ratio, ratio);
    painter.setBrush(tone != nullptr ? tone->fill : kUntonedFill);
    QColor rimColor(Qt::white);
    rimColor.setAlphaF(kRimOpacity);
    painter.setPen(QPen(rimColor, rim));
    // A pen is centred on its outline; moving in by half the rim keeps the outer edge on the
    // disc's edge.
    const double inset = rim / 2.0;
    painter.drawEllipse(disc.adjusted(inset, inset, -inset, -inset));

    const QString label = jmaShindoCodeText(code);
    QFont font =
        appFont(std::max(1, int(std::lround(kShindoBadgeLabelShare * size))), QFont::Black);
    const double width = QFontMetricsF(font).horizontalAdvance(label);
    const double height = font.pixelSize();  // one line, line height 1.0
    // Leaves one pixel between rim and label on each side, and never drops below 1 so that the
    // scale stays positive. For the 19.8 disc this is 16.12: a label 20 wide shrinks to about
    // 0.81, a narrower one than the room keeps its size.
    const double room = std::max(size - 2.0 * (rim + 1.0), 1.0);
    const double scale = width > 0.0 ? std::min({room / width, room / height, 1.0}) : 1.0;
    painter.translate(disc.center());
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(tone != nullptr ? tone->ink : QColor(Qt::black));
    painter.drawText(QRectF(-width / 2.0, -height / 2.0, width, height),
                     Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, label);
    painter.end();
    // Set only after painting. A painter opened on an image with ratio 2 scales by 2 itself, which
    // would double the scale applied above.
    image.setDevicePixelRatio(ratio);
    return image;
}

// Map layers that paint live do so on the UI thread only.
const QImage& shindoBadgeImage(const QString& code, double ratio) {
    static QHash<QString, QImage> images;
    // The density is part of the key because an image drawn for one would be blurred at another.
    // Entries are not removed, and an insert can move them, so use the returned reference before
    // the next call.
    const QString key = code + u'@' + QString::number(ratio);
    auto found = images.constFind(key);
    if (found == images.constEnd()) {
        found = images.insert(key, drawShindoBadge(code, ratio));
    }
    return *found;
}

// Device pixels per logical pixel under the painter: its device's density, times its scale
// where a cached layer's tile is drawn scaled.
double densityOf(const QPainter& painter) {
    const double device = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1;
    return device * std::abs(painter.worldTransform().m11());
}

}  // namespace

double badgeSize(QStringView code) {
    const JmaColorTone* tone = jmaShindoTone(code);
    return kShindoBadgeShare * (tone != nullptr ? tone->badgeSize : kUntonedBadge);
}

QList<MapMarker> stationMarkers(const QList<JmaShindoStation>& stations) {
    QList<MapMarker> markers;
    markers.reserve(stations.size());
    for (const JmaShindoStation& station : stations) {
        const double size = badgeSize(station.shindoChar);
        const QString tooltip = station.name + QStringLiteral("  ") + station.label;
        markers.append({LatLng{station.latitude, station.longitude}, QSizeF(size, size),
                        [code = station.shindoChar](QPainter& painter, const QRectF& box) {
                            // The code is captured by value, as the painting happens after the
                            // station list may be gone.
                            const QImage& image = shindoBadgeImage(code, densityOf(painter));
                            // The picture is larger than the box by the shadow room, so it is
                            // centred on the box and the shadow falls outside it.
                            const QSizeF side = image.deviceIndependentSize();
                            painter.drawImage(
                                box.center() - QPointF(side.width() / 2.0, side.height() / 2.0),
                                image);
                        },
                        tooltip});
    }
    return markers;
}

QList<MapMarker> epicenterMarkers(const QList<JmaShindoEvent>& hypocenters, const QString& label) {
    QList<MapMarker> markers;
    bool first = true;
    for (const JmaShindoEvent& hypocenter : hypocenters) {
        if (!hypocenter.latitude || !hypocenter.longitude) {
            // An entry without a position still uses up the first place, so the ones after it are
            // drawn faded.
            first = false;
            continue;
        }
        const double opacity = first ? 1.0 : kLaterEpicenterOpacity;
        first = false;
        markers.append({LatLng{*hypocenter.latitude, *hypocenter.longitude},
                        QSizeF(kEpicenterSide, kEpicenterSide),
                        [opacity](QPainter& painter, const QRectF& box) {
                            // Multiplied rather than replaced, to keep an opacity already set on
                            // the painter.
                            painter.setOpacity(painter.opacity() * opacity);
                            paintEpicentreIcon(painter, box);
                        },
                        {},
                        label});
    }
    return markers;
}

}  // namespace varnek::jma_shindo_map
