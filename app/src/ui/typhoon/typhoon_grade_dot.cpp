/*
 * Paints one antialiased circle that fills a widget of fixed size.
 */
#include "ui/typhoon/typhoon_grade_dot.h"

#include <QPainter>

namespace varnek {

TyphoonGradeDot::TyphoonGradeDot(QColor color, int diameter, QWidget* parent)
    : QWidget(parent), m_color(color) {
    setFixedSize(diameter, diameter);
}

void TyphoonGradeDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 140), 1.0));
    painter.setBrush(m_color);
    // The pen is centred on the path, so half its width is drawn outside; the half-pixel inset
    // keeps the outline within the widget. A 14 px dot gets a 13 px ellipse.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace varnek
