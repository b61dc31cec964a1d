/*
 * Gives a card its column with fixed margins and paints the rounded surface behind it; a separate
 * helper recolours a widget's text.
 */
#include "ui/account/account_card.h"

#include <QPainter>
#include <QVBoxLayout>

#include "ui/widgets/view_theme.h"

namespace varnek {

AccountCard::AccountCard(QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this)) {
    m_column->setContentsMargins(16, 12, 16, 12);
    m_column->setSpacing(8);
}

void AccountCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(viewTheme(*this)->colors.surfaceContainerLow);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

// Changes one role in a copy of the widget's palette, so its other colours stay as they are.
void setTextInk(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

}  // namespace varnek
