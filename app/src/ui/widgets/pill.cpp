/*
 * Draws a short label whose border and fill are the same colour at the two opacities of its tint,
 * with the text at full strength. The bold theme font is set on the widget itself, so sizeHint
 * measures the font that paintEvent draws with.
 */
#include "ui/widgets/pill.h"

#include <QFontMetrics>
#include <QPainter>

#include "theme/app_theme.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kPaddingX = 8;
constexpr int kPaddingY = 3;
constexpr double kRadius = 6;

}  // namespace

Pill::Pill(const QString& text, const QColor& color, QWidget* parent, PillTint tint)
    : QWidget(parent), m_text(text), m_color(color), m_tint(tint) {
    setObjectName(QStringLiteral("pill"));
    setAccessibleName(text);
    QFont bold = viewTheme(*this)->text[TextRole::labelMedium].font;
    bold.setBold(true);
    setFont(bold);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Pill::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize Pill::sizeHint() const {
    const QFontMetrics metrics(font());
    // The extra 2 is the one-pixel border on both sides: a text 30 wide asks for 30 + 16 + 2 = 48.
    return {metrics.horizontalAdvance(m_text) + 2 * kPaddingX + 2,
            metrics.height() + 2 * kPaddingY + 2};
}

void Pill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(m_color, m_tint.border), 1));
    painter.setBrush(withOpacity(m_color, m_tint.fill));
    // Half a pixel of inset puts the one-pixel stroke wholly inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.setPen(m_color);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

}  // namespace varnek
