/*
 * Draws a fixed set of placed labels, each a dot with its text image to the right. The constructor
 * resolves each label into an Ink entry at the same index, holding images and positions, so paint
 * and inkBounds need no text layout. Positions are logical pixels until they are multiplied by the
 * ratio.
 */
#include "map/layers/cities/city_label_painter.h"

#include <QPainter>

#include <cmath>

#include "map/kit/layers/dot_sprites.h"
#include "map/kit/render/device_pixels.h"
#include "map/layers/cities/city_label_image.h"

namespace varnek {
namespace {

// The dots of every city label painter: two looks per pixel ratio.
DotSprites& cityDots() {
    static DotSprites sprites;
    return sprites;
}

QImage dotFor(int tier, double ratio) {
    QColor white(Qt::white);
    white.setAlphaF(CityLabelPainter::kDotAlpha);
    const double radius =
        tier == 0 ? CityLabelPainter::kTierZeroDotRadius : CityLabelPainter::kDotRadius;
    return cityDots().spriteFor({radius, white, Qt::transparent, 0.0}, ratio);
}

}  // namespace

CityLabelPainter::CityLabelPainter(QList<CityLabel> labels, double pixelRatio)
    : m_labels(std::move(labels)), m_pixelRatio(pixelRatio) {
    const double ratio = CityLabelImageCache::usableRatio(pixelRatio);
    m_inks.reserve(m_labels.size());
    for (const CityLabel& label : m_labels) {
        QImage image = CityLabelImageCache::imageFor(label.name, label.tier, ratio);
        // The text height is recovered from the image, including its rounding up: 13.4 at ratio 2
        // makes an image 43 high, which gives 21.5 - 8 = 13.5. Half of it raises the origin,
        // centring the text on the dot.
        const double textHeight = image.height() / ratio - 2 * CityLabelImageCache::kPaddingPx;
        m_inks.append({label.point, dotFor(label.tier, ratio), std::move(image),
                       label.point + QPointF(kTextGap, -textHeight / 2.0)});
    }
}

void CityLabelPainter::paint(QPainter& painter, double scale, QPointF shift) const {
    const double ratio = CityLabelImageCache::usableRatio(m_pixelRatio);
    const double padding = CityLabelImageCache::kPaddingPx;
    const DevicePixels devicePixels(painter);
    for (const Ink& ink : m_inks) {
        // Scale and shift move the position only; dot and text keep their size. A point at (100,
        // 50) with scale 2 and shift (-30, 10) lands at (170, 110).
        const QPointF point = ink.point * scale + shift;
        DotSprites::draw(painter, ink.dot, point * ratio);
        // Unmoved, the text keeps its own origin to the last bit.
        const QPointF textOrigin = ink.textOrigin + (point - ink.point);
        // At the nearest device pixel, halves rounded up.
        const QPointF device = (textOrigin - QPointF(padding, padding)) * ratio;
        // floor(x + 0.5) rounds halves the same way on both sides of zero: 10.5 gives 11 and -10.5
        // gives -10, where std::round would give -11.
        painter.drawImage(QPoint(static_cast<int>(std::floor(device.x() + 0.5)),
                                 static_cast<int>(std::floor(device.y() + 0.5))),
                          ink.image);
    }
}

// The index must be one of labels(). CityLayers::drawsAlike uses this box to decide whether a
// label is wholly out of view, so it must not be smaller than what paint can touch.
QRectF CityLabelPainter::inkBounds(qsizetype label) const {
    const Ink& ink = m_inks.at(label);
    const double ratio = CityLabelImageCache::usableRatio(m_pixelRatio);
    const double padding = CityLabelImageCache::kPaddingPx;
    const QSizeF dot = QSizeF(ink.dot.size()) / ratio;
    const QRectF dotBox(ink.point - QPointF(dot.width(), dot.height()) / 2.0, dot);
    // Covers the whole image with its padding, since the shadows spread beyond the text.
    const QRectF textBox(ink.textOrigin - QPointF(padding, padding),
                         QSizeF(ink.image.size()) / ratio);
    // Either lands on the nearest device pixel.
    const double rounding = 1.0 / ratio;
    return (dotBox | textBox).adjusted(-rounding, -rounding, rounding, rounding);
}

}  // namespace varnek
