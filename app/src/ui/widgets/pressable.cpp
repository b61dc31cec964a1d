/*
 * Gives subclasses the input handling and the shared drawing of a button, while the picture itself
 * is left to them. The mouse and key state lives in QAbstractButton, and paintInteraction reads it
 * at paint time, so a subclass calls it from its paintEvent. Both painting helpers save and
 * restore the painter, so the caller's pen and brush survive them.
 */
#include "ui/widgets/pressable.h"

#include <QKeyEvent>
#include <QPainter>

#include "ui/widgets/view_theme.h"

namespace varnek {

Pressable::Pressable(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint when the pointer enters or leaves; without it the hover wash could appear
    // late or linger.
    setAttribute(Qt::WA_Hover);
}

void Pressable::setLabel(const QString& label) {
    setToolTip(label);
    setAccessibleName(label);
}

void Pressable::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Pressable::paintInteraction(QPainter& painter, const QRectF& rect, qreal radius) const {
    const ColorScheme& colors = viewTheme(*this)->colors;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
        QColor wash = colors.onSurface;
        wash.setAlphaF(isDown() ? 0.12f : 0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(rect, radius, radius);
    }
    if (hasFocus()) {
        painter.setPen(QPen(colors.primary, 2));
        painter.setBrush(Qt::NoBrush);
        // The 2-pixel pen reaches one pixel to either side of its path, so this inset keeps the
        // ring inside rect.
        painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    }
    painter.restore();
}

QRectF Pressable::paintCard(QPainter& painter, const QColor& fill, qreal radius) const {
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(card, radius, radius);
    painter.restore();
    paintInteraction(painter, card, radius);
    return card;
}

}  // namespace varnek
