/*
 * Draws a label whose size follows its text: the constructor sets the font, sizeHint measures the
 * text in that font, and the paint handler picks colours by style and centres the text on the
 * rounded background.
 */
#include "ui/moment_tensor/mini_chip.h"

#include <QFontMetrics>
#include <QPainter>

#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kMiniChipPaddingX = 7;
constexpr int kMiniChipPaddingY = 2;
constexpr double kMiniChipRadius = 6;
constexpr int kMiniChipPixelSize = 11;

}  // namespace

MiniChip::MiniChip(QString text, Style style, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_style(style) {
    setObjectName(QStringLiteral("miniChip"));
    // The text is painted by hand, not held in a label, so a screen reader gets it through the
    // accessible name.
    setAccessibleName(m_text);
    QFont font = withAppFont(QFont());
    font.setPixelSize(kMiniChipPixelSize);
    font.setBold(true);
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MiniChip::sizeHint() const {
    const QFontMetrics metrics(font());
    // The padding counts on both sides: a text 40 wide gives 40 + 2 * 7 = 54.
    return {metrics.horizontalAdvance(m_text) + 2 * kMiniChipPaddingX,
            metrics.height() + 2 * kMiniChipPaddingY};
}

void MiniChip::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    // These are the colours for Style::secondary; the branches below replace them.
    QColor fill = colors.secondaryContainer;
    QColor ink = colors.onSecondaryContainer;
    if (m_style == Style::accent) {
        fill = colors.primaryContainer;
        ink = colors.onPrimaryContainer;
    } else if (m_style == Style::neutral) {
        fill = colors.surfaceContainerHighest;
        ink = colors.onSurfaceVariant;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), kMiniChipRadius, kMiniChipRadius);
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

}  // namespace varnek
