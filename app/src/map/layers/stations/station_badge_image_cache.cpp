/*
 * Renders intensity badges into images and keeps them in one process-wide hash. Lookups build a
 * string key from look, shape, tone and ratio, and rasterise only on a miss. Alternatively, a
 * whole set can be rasterised without touching the hash and then merged through keep(). The hash
 * has no lock, so everything that reads or writes it belongs on one thread.
 */
#include "map/layers/stations/station_badge_image_cache.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "map/layers/shadow_blur.h"
#include "theme/jma_palette.h"

namespace varnek {
namespace {

constexpr double kBadgeShadowRadius = 2.5;
constexpr double kBadgeShadowOpacity = 0xAA / 255.0;
constexpr double kBadgeSquareCorner = 0.22;
constexpr double kBadgeLabelSize = 0.46;

QHash<QString, QImage>& badgeImages() {
    static QHash<QString, QImage> images;
    return images;
}

// Zero, negative, infinite and NaN ratios become 1, which keeps the image size calculation valid.
double usableBadgeRatio(double ratio) {
    return std::isfinite(ratio) && ratio > 0.0 ? ratio : 1.0;
}

// The corner radius follows the full plate size rather than the box, so the inset outline has the
// same radius as the fill.
QPainterPath plateOutline(StationBadgeShape shape, const QRectF& box, double size) {
    QPainterPath path;
    if (shape == StationBadgeShape::square) {
        const double corner = kBadgeSquareCorner * size;
        path.addRoundedRect(box, corner, corner);
    } else {
        path.addEllipse(box);
    }
    return path;
}

}  // namespace

namespace station_badge {

QString shapeName(StationBadgeShape shape) {
    return shape == StationBadgeShape::square ? QStringLiteral("square") : QStringLiteral("circle");
}

}  // namespace station_badge

QImage StationBadgeImageCache::imageFor(const StationBadgeLook& look, StationBadgeShape shape,
                                        const JmaColorTone& tone) {
    // The ratio is normalised before the key is built, so an unusable ratio and a ratio of 1 share
    // an entry.
    const double ratio = usableBadgeRatio(look.pixelRatio);
    const QString found = key(look, shape, tone, ratio);
    QHash<QString, QImage>& images = badgeImages();
    if (const auto hit = images.constFind(found); hit != images.constEnd()) {
        return *hit;
    }
    QImage image = rasterize(look, shape, tone, ratio);
    // The test runs before the insert: with 64 held the new image becomes the 65th, and the next
    // miss empties the hash. Images already handed out stay valid, since QImage shares its data by
    // reference count.
    if (images.size() > kMaxImages) {
        images.clear();
    }
    images.insert(found, image);
    return image;
}

qsizetype StationBadgeImageCache::cachedCount() {
    return badgeImages().size();
}

bool StationBadgeImageCache::holds(const StationBadgeLook& look, StationBadgeShape shape,
                                   const JmaColorTone& tone) {
    return badgeImages().contains(key(look, shape, tone, usableBadgeRatio(look.pixelRatio)));
}

StationBadgeImageCache::Made StationBadgeImageCache::rasterizeEveryTone(
    const StationBadgeLook& look, StationBadgeShape shape) {
    const double ratio = usableBadgeRatio(look.pixelRatio);
    Made made;
    // Works on local data and never reads the hash, so tones already held are drawn again here and
    // dropped later by keep().
    for (const JmaColorTone& tone : jma_palette::kJmaTones) {
        made.append({key(look, shape, tone, ratio), rasterize(look, shape, tone, ratio)});
    }
    return made;
}

void StationBadgeImageCache::keep(Made images) {
    QHash<QString, QImage>& held = badgeImages();
    // Images already held are removed first so that the size test counts only real additions: 60
    // held plus 5 new fit, 60 plus 6 do not.
    images.removeIf([&held](const auto& made) { return held.contains(made.first); });
    // As for one new image: rather than hold more than 64, the cache starts over.
    if (held.size() + images.size() > kMaxImages + 1) {
        held.clear();
    }
    for (auto& [key, image] : images) {
        held.insert(key, std::move(image));
    }
}

// The base colour is left out because the label is painted in the tone's ink. Any further look
// property that affects the drawing must be added here, or stale images would be returned.
QString StationBadgeImageCache::key(const StationBadgeLook& look, StationBadgeShape shape,
                                    const JmaColorTone& tone, double ratio) {
    const QFont& font = look.base.font;
    return QStringList{
        tone.code.toString(),
        station_badge::shapeName(shape),
        QString::number(ratio),
        QString::number(tone.badgeSize * look.textScale),
        look.direction == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr"),
        font.family(),
        font.families().join(QLatin1Char(',')),
        QString::number(font.weight()),
        QString::number(font.letterSpacing())}
        .join(QLatin1Char('|'));
}

QImage StationBadgeImageCache::rasterize(const StationBadgeLook& look, StationBadgeShape shape,
                                         const JmaColorTone& tone, double ratio) {
    const double size = tone.badgeSize;
    const double outline = tone.borderWidth;
    // A 20 px plate at ratio 1.5 gives (20 + 16) x 1.5 = 54 device pixels; fractions round up so
    // the edge is not cut off.
    const int edge = static_cast<int>(std::ceil((size + 2 * kMarginPx) * ratio));
    const QRectF plate(kMarginPx, kMarginPx, size, size);
    const QPainterPath path = plateOutline(shape, plate, size);

    QImage mask(edge, edge, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the mask is read for the shadow.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        painter.fillPath(path, Qt::black);
    }
    // The blur works on device pixels, so the logical sigma is multiplied by the ratio. The result
    // becomes the canvas, with plate and label painted over the shadow.
    QImage image = shadow_blur::blackShadowOf(
        mask, shadow_blur::sigmaForRadius(kBadgeShadowRadius) * ratio, kBadgeShadowOpacity);

    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(ratio, ratio);
    painter.fillPath(path, tone.fill);
    // The outline lies inside the plate, as a border of the box does.
    const double inset = outline / 2.0;
    painter.strokePath(plateOutline(shape, plate.adjusted(inset, inset, -inset, -inset), size),
                       QPen(tone.ink, outline));

    QFont font = look.base.font;
    // At least 1, because Qt rejects a pixel size of zero or less.
    font.setPixelSize(
        std::max(1, static_cast<int>(std::lround(kBadgeLabelSize * size * look.textScale))));
    font.setWeight(QFont::Black);
    const QString label = tone.label.toString();
    const double width = QFontMetricsF(font).horizontalAdvance(label);
    const double height = font.pixelSize();  // a line height of 1.0
    const double fit = std::max(size - 2.0 * (outline + 1.0), 1.0);
    // Shrinks the label to fit but never enlarges it: with size 20 and outline 1 the room is 16,
    // so a label 20 wide is scaled by 0.8. An empty label keeps scale 1 and avoids dividing by
    // zero.
    const double scale =
        width > 0.0 && height > 0.0 ? std::min({fit / width, fit / height, 1.0}) : 1.0;
    painter.save();
    // Moving the origin to the plate's centre makes the scaling shrink the label evenly around it.
    painter.translate(size / 2.0 + kMarginPx, size / 2.0 + kMarginPx);
    painter.scale(scale, scale);
    painter.setLayoutDirection(look.direction);
    painter.setFont(font);
    painter.setPen(tone.ink);
    painter.drawText(QRectF(-width / 2.0, -height / 2.0, width, height),
                     Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, label);
    painter.restore();
    painter.end();
    // Set only after painting: a painter opened on an image with this ratio would apply it on top
    // of the explicit scale.
    image.setDevicePixelRatio(ratio);
    return image;
}

}  // namespace varnek
