/*
 * Sizes and paints a chip from its text, an optional dot and a selected flag. sizeHint reserves
 * the same padding and dot space that paintEvent uses, so a change to one needs the same change in
 * the other. Theme colours are read at each paint, while the font is taken once in the
 * constructor.
 */
#include "ui/detail/choice_chip.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kChoiceChipPaddingX = 12;
constexpr qreal kChipRadius = 8;
constexpr qreal kDotRadius = 6;
constexpr int kDotGap = 6;

}  // namespace

ChoiceChip::ChoiceChip(const QString& text, QWidget* parent) : Pressable(parent) {
    setText(text);
    setAccessibleName(text);
    setFont(viewTheme(*this)->text[TextRole::labelLarge].font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChoiceChip::setSelected(bool selected) {
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

void ChoiceChip::setDot(const QColor& color) {
    m_dot = color;
    // The dot makes the chip wider, so the layout has to ask for sizeHint again; a repaint alone
    // would squeeze the text.
    updateGeometry();
    update();
}

QSize ChoiceChip::sizeHint() const {
    // A dot adds 2 * 6 + 6 = 18 pixels, so a text 40 wide gives 40 + 24 + 18 = 82.
    const int dot = m_dot ? int(2 * kDotRadius) + kDotGap : 0;
    return {QFontMetrics(font()).horizontalAdvance(text()) + 2 * kChoiceChipPaddingX + dot,
            kHeight};
}

void ChoiceChip::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the one-pixel outline falls wholly inside the widget instead of
    // being cut at its edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.secondaryContainer);
    } else {
        painter.setPen(QPen(colors.outline, 1));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawRoundedRect(box, kChipRadius, kChipRadius);
    // Comes after the fill and before the dot and text, which therefore stay on top.
    paintInteraction(painter, box, kChipRadius);

    QRectF content = QRectF(rect()).adjusted(kChoiceChipPaddingX, 0, -kChoiceChipPaddingX, 0);
    if (m_dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*m_dot);
        painter.drawEllipse(QPointF(content.left() + kDotRadius, content.center().y()), kDotRadius,
                            kDotRadius);
        content.setLeft(content.left() + 2 * kDotRadius + kDotGap);
    }
    painter.setPen(m_selected ? colors.onSecondaryContainer : colors.onSurfaceVariant);
    painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace varnek
