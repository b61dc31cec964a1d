/*
 * Measures one line of text and turns it into an image with two blurred shadows, which painting
 * then copies. The constructor fixes the size, image makes the raster for a pixel ratio and keeps
 * it, and paint picks the ratio from the painter and places that raster on whole device pixels.
 */
#include "map/layers/stations/station_text_layout.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "map/kit/render/same_pixels.h"
#include "map/layers/shadow_blur.h"

namespace varnek {
namespace {

constexpr double kLabelShadowRadius = 2.4;
constexpr double kLabelShadowOpacity = 0xCC / 255.0;
constexpr double kLabelShadowOffset = 0.8;

// Works in logical pixels on an image of device pixels, hence the scale by ratio. The
// left-to-right direction keeps AlignLeft on the left, since Qt mirrors it in a right-to-left
// layout.
void drawLabelText(QImage& image, const QString& text, const QFont& font, const QColor& color,
                   double ratio) {
    QImage pixels = samePixels(image);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.scale(ratio, ratio);
    painter.setFont(font);
    painter.setPen(color);
    const double padding = StationTextLayout::kPaddingPx;
    painter.drawText(QRectF(padding, padding, image.width() / ratio, image.height() / ratio),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
}

}  // namespace

StationTextLayout::StationTextLayout(QString text, TextStyle style)
    : m_text(std::move(text)), m_style(std::move(style)) {
    // Measures the members, because the parameters have been moved from by now.
    const QFontMetricsF metrics(m_style.font);
    m_size = QSizeF(metrics.horizontalAdvance(m_text), metrics.height());
}

const QImage& StationTextLayout::image(double pixelRatio) const {
    const double ratio = std::isfinite(pixelRatio) && pixelRatio > 0.0 ? pixelRatio : 1.0;
    if (!m_image.isNull() && m_imageRatio == ratio) {
        return m_image;
    }
    const QSize size(static_cast<int>(std::ceil((width() + 2 * kPaddingPx) * ratio)),
                     static_cast<int>(std::ceil((height() + 2 * kPaddingPx) * ratio)));
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    // Drawn in white and not in the label's colour, so the shadow's strength does not depend on
    // that colour.
    drawLabelText(mask, m_text, m_style.font, Qt::white, ratio);
    const QImage shadow = shadow_blur::blackShadowOf(
        mask, shadow_blur::sigmaForRadius(kLabelShadowRadius) * ratio, kLabelShadowOpacity);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QImage pixels = samePixels(image);
        QPainter painter(&pixels);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // One shadow lies down and to the right, the other up and to the left; at ratio 2 each is
        // 1.6 device pixels off on both axes. The text goes on last, over both.
        for (const double sign : {1.0, -1.0}) {
            const double offset = sign * kLabelShadowOffset * ratio;
            painter.drawImage(QPointF(offset, offset), shadow);
        }
    }
    drawLabelText(image, m_text, m_style.font, m_style.color, ratio);
    m_image = std::move(image);
    m_imageRatio = ratio;
    return m_image;
}

void StationTextLayout::paint(QPainter& painter, const QPointF& topLeft) const {
    // The painter's device pixels per logical pixel: the raster is copied
    // pixel for pixel at a whole device pixel, never resampled.
    const double ratio = std::max(1.0, painter.deviceTransform().m11());
    const QImage& raster = image(ratio);
    // Steps back by the padding so that the text, not the image's edge, lands on topLeft. At ratio
    // 2, (10.3, 20) becomes (8.6, 28) and is drawn at (9, 28).
    const QPointF device = (topLeft - QPointF(kPaddingPx, kPaddingPx)) * ratio;
    painter.save();
    painter.scale(1.0 / ratio, 1.0 / ratio);
    painter.drawImage(QPoint(static_cast<int>(std::lround(device.x())),
                             static_cast<int>(std::lround(device.y()))),
                      raster);
    painter.restore();
}

}  // namespace varnek
