/*
 * Draws one line of text cut to the widget's current width. The full string stays in m_text and is
 * cut afresh at each paint, so a resize leaves nothing to keep in step. The size hints measure the
 * full string, not the cut one, so the wish for room does not shrink with the widget.
 */
#include "ui/widgets/elided_line.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace varnek {

ElidedLine::ElidedLine(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLine::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

void ElidedLine::setColor(const QColor& color) {
    m_color = color;
    update();
}

QString ElidedLine::shownText() const {
    return QFontMetricsF(font()).elidedText(m_text, Qt::ElideRight, width());
}

QSize ElidedLine::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))),
            static_cast<int>(std::ceil(metrics.height()))};
}

QSize ElidedLine::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void ElidedLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    // An invalid colour, the state before setColor, falls back to the palette's text colour.
    painter.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     shownText());
}

void ElidedLine::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The size hint is measured in the font, so the parent layout must ask for it again.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
}

}  // namespace varnek
