/*
 * Measures and paints wrapped text. Height, natural width and drawing go through layOut, so a
 * height measured at some width matches what draw takes at that width. Each call builds a new
 * QTextLayout and keeps nothing for the next.
 */
#include "ui/text_layout/wrapped_text.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace varnek {
namespace {

// Lays the text out at the width; returns the total height.
qreal layOut(QTextLayout& layout, qreal width, Qt::Alignment alignment) {
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Keeps the shaped glyphs after endLayout, for the reading or drawing that follows.
    layout.setCacheEnabled(true);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A zero or negative width, as from a collapsed box, is laid out as 1.
        line.setLineWidth(qMax<qreal>(1, width));
        // Without a position of its own each line would sit at the top, over the others.
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

}  // namespace

qreal WrappedText::height(qreal width) const {
    QTextLayout layout(text, font);
    return layOut(layout, width, Qt::AlignLeft);
}

qreal WrappedText::naturalWidth(qreal width) const {
    QTextLayout layout(text, font);
    layOut(layout, width, Qt::AlignLeft);
    qreal widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
    }
    // A single glyph can be wider than the line, hence the cap.
    return std::min(widest, width);
}

qreal WrappedText::draw(QPainter& painter, const QRectF& box, const QColor& color,
                        Qt::Alignment alignment) const {
    QTextLayout layout(text, font);
    // Vertical flags are masked out; the text starts at the top of box.
    const qreal height = layOut(layout, box.width(), alignment & Qt::AlignHorizontal_Mask);
    painter.save();
    painter.setPen(color);
    layout.draw(&painter, box.topLeft());
    painter.restore();
    return height;
}

}  // namespace varnek
