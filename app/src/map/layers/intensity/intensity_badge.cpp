#include "map/layers/intensity/intensity_badge.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "hazard/cenc_palette.h"
#include "theme/app_font.h"

namespace varnek {

namespace {

constexpr double kCencBadgeShadowSpread = 3.0;  // logical pixels beyond the circle
constexpr double kCencBadgeShadowDrop = 1.5;    // the light comes from above
constexpr double kCencBadgeShadowOpacity = 0.45;
constexpr double kCencBadgeLabelInset = 0.6;  // of the border width, inside the border
constexpr double kCencBadgeFontFactor = 0.5;  // of the badge size

void paintCencBadgeShadow(QPainter& painter, const QPointF& centre, double radius) {
    const QPointF dropped = centre + QPointF(0.0, kCencBadgeShadowDrop);
    const double outer = radius + kCencBadgeShadowSpread;
    QRadialGradient shadow(dropped, outer);
    const double solidUntil = std::max(0.0, (radius - kCencBadgeShadowSpread) / outer);
    shadow.setColorAt(0.0, QColor(0, 0, 0, int(255 * kCencBadgeShadowOpacity)));
    shadow.setColorAt(solidUntil, QColor(0, 0, 0, int(255 * kCencBadgeShadowOpacity)));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(dropped, outer, outer);
}

void paintBadge(QPainter& painter, int degree, const QPointF& centre) {
    const CencIntensityTone& tone = cenc_palette::cencToneForDegree(degree);
    const double size = cenc_palette::cencIconSize(degree);
    const double border = cenc_palette::cencIconBorderWidth(degree);
    const double radius = size / 2.0;

    painter.setRenderHint(QPainter::Antialiasing);
    paintCencBadgeShadow(painter, centre, radius);
    painter.setBrush(tone.fill);
    painter.setPen(QPen(tone.ink, border));
    // The stroke lies on the circle's edge: inset by half of it the badge keeps its size.
    const double drawn = radius - border / 2.0;
    painter.drawEllipse(centre, drawn, drawn);

    QFont font = withAppFont(QGuiApplication::font());
    font.setWeight(QFont::Black);
    font.setPixelSize(std::max(1, qRound(size * kCencBadgeFontFactor)));
    const QString label = cenc_palette::cencDegreeLabel(degree);
    const QFontMetricsF metrics(font);
    const QRectF textBox = metrics.tightBoundingRect(label);
    const double room = size - 2.0 * border * (1.0 + kCencBadgeLabelInset);
    const double scale = std::min(
        {1.0, room / std::max(1.0, textBox.width()), room / std::max(1.0, textBox.height())});
    painter.setFont(font);
    painter.setPen(tone.ink);
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.drawText(-textBox.center(), label);
}

// The logical side of a badge's picture: the badge, its shadow and a pixel to spare.
int spriteSide(int degree) {
    return int(std::ceil(cenc_palette::cencIconSize(degree) +
                         2.0 * (kCencBadgeShadowSpread + kCencBadgeShadowDrop))) +
           2;
}

// Each degree's badge drawn once per pixel ratio: a map of hundreds of stations copies a
// picture per badge and frame instead of shading, measuring and writing each one again.
QImage badgeSprite(int degree, qreal ratio) {
    static QMutex lock;
    static QHash<QPair<int, int>, QImage> sprites;
    const QMutexLocker locked(&lock);
    QImage& sprite = sprites[qMakePair(degree, qRound(ratio * 100))];
    if (sprite.isNull()) {
        const int side = spriteSide(degree);
        sprite = QImage(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
        sprite.setDevicePixelRatio(ratio);
        sprite.fill(Qt::transparent);
        QPainter painter(&sprite);
        paintBadge(painter, degree, QPointF(side / 2.0, side / 2.0));
    }
    return sprite;
}

}  // namespace

void IntensityBadge::paint(QPainter& painter, const QRectF& box) const {
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const double half = spriteSide(degree) / 2.0;
    painter.drawImage(box.center() - QPointF(half, half), badgeSprite(degree, ratio));
}

}  // namespace varnek
