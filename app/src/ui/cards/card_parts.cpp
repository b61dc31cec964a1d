/*
 * Paints the small widgets of a card by hand, in colours handed in through setters. The setters
 * store their values and schedule a repaint, and the paint events draw from that stored state.
 * Pill and styleLabel also write the text colour into the palette, because QLabel draws the text
 * itself.
 */
#include "ui/cards/card_parts.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

#include "theme/material_icons.h"

namespace varnek::card_parts {

void styleLabel(QLabel& label, const QColor& color, double pixelSize, bool bold) {
    QFont font = label.font();
    // Qt needs a pixel size above zero, so 0.3 becomes 1, while 11.5 rounds to 12.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setBold(bold);
    label.setFont(font);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

IconView::IconView(QString iconName, double size, QWidget* parent)
    : QWidget(parent), m_iconName(std::move(iconName)), m_size(size) {
    // Rounding up makes room for a fractional glyph: 17.5 gets a side of 18, while the icon is
    // still painted with the unrounded size.
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
}

void IconView::setColor(const QColor& color) {
    if (color != m_color) {
        m_color = color;
        update();
    }
}

void IconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    material_icons::paint(painter, QRectF(rect()), m_iconName, m_size, m_color);
}

Pill::Pill(QWidget* parent) : QLabel(parent) {
    // The margins hold the text away from the rounded ends, since the fill covers the whole
    // widget.
    setContentsMargins(6, 1, 6, 1);
    setAlignment(Qt::AlignCenter);
}

void Pill::setColors(const QColor& fill, const QColor& ink, const QColor& border) {
    m_fill = fill;
    m_ink = ink;
    m_border = border;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ink);
    setPalette(palette);
    update();
}

void Pill::paintEvent(QPaintEvent* event) {
    {
        // This painter must end before QLabel opens its own on the same widget, hence the inner
        // scope. The text comes second so that it lies on top of the fill.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps a border 1 wide inside the widget and on whole pixels.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // A box 12 high gets radius 6 and fully round ends; one 20 high stops at 8.
        const double radius = std::min(box.height() / 2.0, 8.0);
        // An invalid colour, the default argument of setColors, means no border.
        painter.setPen(m_border.isValid() ? QPen(m_border, 1.0) : QPen(Qt::NoPen));
        painter.setBrush(m_fill);
        painter.drawRoundedRect(box, radius, radius);
    }
    QLabel::paintEvent(event);
}

Swatch::Swatch(QSize size, double radius, QWidget* parent) : QWidget(parent), m_radius(radius) {
    setFixedSize(size);
}

void Swatch::setColor(const QColor& color) {
    if (color != m_color) {
        m_color = color;
        update();
    }
}

void Swatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

ProgressTrack::ProgressTrack(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressTrack::setValue(double fraction, const QColor& fill, const QColor& track) {
    // Fractions outside the range are drawn as empty or full: 1.3 becomes 1.
    m_fraction = std::clamp(fraction, 0.0, 1.0);
    m_fill = fill;
    m_track = track;
    update();
}

void ProgressTrack::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF box(rect());
    const double radius = box.height() / 2.0;
    painter.setBrush(m_track);
    painter.drawRoundedRect(box, radius, radius);
    // At zero only the track shows. A fraction of 0.25 on a track 200 wide fills 50.
    if (m_fraction > 0) {
        painter.setBrush(m_fill);
        painter.drawRoundedRect(
            QRectF(box.topLeft(), QSizeF(box.width() * m_fraction, box.height())), radius, radius);
    }
}

CardFrame::CardFrame(QWidget* parent) : QFrame(parent) {}

void CardFrame::setColors(const QColor& surface, const QColor& border) {
    m_surface = surface;
    m_border = border;
    update();
}

// QFrame's own painting is not called, so a frame shape or line width set on the card has no
// visible effect.
void CardFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_border, 1.0));
    painter.setBrush(m_surface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace varnek::card_parts
