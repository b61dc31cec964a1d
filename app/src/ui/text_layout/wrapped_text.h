#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace varnek {

// Text that takes as many lines as it needs at a width: lines break between
// words (and between CJK characters), and a word wider than the line breaks
// inside itself, so nothing is ever cut off at the side.
struct WrappedText {
    QString text;
    QFont font;

    // The height of all lines at the width.
    qreal height(qreal width) const;
    // The width of the widest line at the width (at most the width).
    qreal naturalWidth(qreal width) const;
    // Draws the lines from the top of box, each aligned within its width
    // (Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter); answers their height,
    // so a caller that draws needs no second layout to measure.
    qreal draw(QPainter& painter, const QRectF& box, const QColor& color,
               Qt::Alignment alignment = Qt::AlignLeft) const;
};

}  // namespace varnek
