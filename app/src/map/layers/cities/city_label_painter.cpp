#include "map/layers/cities/city_label_painter.h"

#include <QPainter>

#include "map/layers/cities/city_label_image.h"

namespace varnek {

CityLabelPainter::CityLabelPainter(QList<CityLabel> labels, double pixelRatio)
    : m_labels(std::move(labels)), m_pixelRatio(pixelRatio) {
    const double ratio = CityLabelImageCache::usableRatio(pixelRatio);
    const double padding = CityLabelImageCache::kPaddingPx;
    m_inks.reserve(m_labels.size());
    for (const CityLabel& label : m_labels) {
        QImage image = CityLabelImageCache::imageFor(label.name, label.tier, ratio);
        const double textHeight = image.height() / ratio - 2 * padding;
        m_inks.append({label.point, label.tier == 0 ? kTierZeroDotRadius : kDotRadius,
                       std::move(image), label.point + QPointF(kTextGap, -textHeight / 2.0)});
    }
}

void CityLabelPainter::paint(QPainter& painter, double scale, QPointF shift) const {
    const double ratio = CityLabelImageCache::usableRatio(m_pixelRatio);
    const double padding = CityLabelImageCache::kPaddingPx;
    QColor dot(Qt::white);
    dot.setAlphaF(kDotAlpha);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    for (const Ink& ink : m_inks) {
        const QPointF point = ink.point * scale + shift;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawEllipse(point, ink.dotRadius, ink.dotRadius);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Unmoved, the text keeps its own origin to the last bit.
        const QPointF textOrigin = ink.textOrigin + (point - ink.point);
        const QRectF target(textOrigin - QPointF(padding, padding),
                            QSizeF(ink.image.width() / ratio, ink.image.height() / ratio));
        painter.drawImage(target, ink.image);
    }
    painter.restore();
}

bool CityLabelPainter::shouldRepaint(const CityLabelPainter& previous) const {
    return previous.m_pixelRatio != m_pixelRatio || previous.m_labels != m_labels;
}

}  // namespace varnek
