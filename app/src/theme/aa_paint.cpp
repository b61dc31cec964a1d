/*
 * Builds fill and stroke presets and puts them on a painter.
 */
#include "theme/aa_paint.h"

#include <QPainter>

namespace varnek {

// The settings stay on the painter afterwards; a caller that needs the old ones wraps this in save
// and restore.
void AaPaint::applyTo(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(pen);
    painter.setBrush(brush);
}

AaPaint aaFill(const QColor& color) {
    return AaPaint{.pen = QPen(Qt::NoPen), .brush = QBrush(color)};
}

AaPaint aaStroke(const QColor& color, double width) {
    return AaPaint{.pen = QPen(QBrush(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin),
                   .brush = QBrush(Qt::NoBrush)};
}

}  // namespace varnek
