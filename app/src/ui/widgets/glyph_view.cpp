/*
 * Paints a single glyph at a pixel size fixed on construction; setGlyph swaps glyph and colour
 * together and needs only a repaint, since the widget's size never depends on them.
 */
#include "ui/widgets/glyph_view.h"

#include <QPainter>

#include "theme/material_icons.h"

namespace varnek {

GlyphView::GlyphView(QString glyph, QColor color, int size, QWidget* parent)
    : QWidget(parent), m_glyph(std::move(glyph)), m_color(std::move(color)), m_size(size) {
    setFixedSize(size, size);
}

void GlyphView::setGlyph(const QString& glyph, const QColor& color) {
    m_glyph = glyph;
    m_color = color;
    update();
}

void GlyphView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    material_icons::paint(painter, QRectF(rect()), m_glyph, m_size, m_color);
}

}  // namespace varnek
