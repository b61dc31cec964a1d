/*
 * Draws theme-styled text cut to a number of lines, and tells layouts how much room it needs.
 * Measuring and painting both go through textFont and elidedLines, so the height answered for a
 * width fits the lines painted at it. Nothing measured is stored: font, colour and lines are
 * worked out again on each call, and the setters only ask for a new layout and repaint.
 */
#include "ui/text_layout/clamped_text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "ui/text_layout/elided_text.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

// A maxLines of 0 or less counts as 1. The height depends on the width only when the text may
// wrap, so a single line doesn't ask the layout for it.
ClampedText::ClampedText(QString text, TextRole role, Ink ink, int maxLines, QWidget* parent)
    : QWidget(parent),
      m_text(std::move(text)),
      m_role(role),
      m_ink(ink),
      m_maxLines(std::max(1, maxLines)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(m_maxLines > 1);
    setSizePolicy(policy);
    setAccessibleName(m_text);
}

void ClampedText::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

void ClampedText::setRole(TextRole role) {
    m_role = role;
    updateGeometry();
    update();
}

void ClampedText::setBold(bool bold) {
    m_bold = bold;
    updateGeometry();
    update();
}

QFont ClampedText::textFont() const {
    QFont font = viewTheme(*this)->text[m_role].font;
    if (m_bold) {
        font.setWeight(QFont::Bold);
    }
    return font;
}

QColor ClampedText::inkColor(const ColorScheme& colors) const {
    switch (m_ink) {
        case Ink::muted:
            return colors.onSurfaceVariant;
        case Ink::error:
            return colors.error;
        case Ink::accent:
            return colors.primary;
        case Ink::normal:
            break;
    }
    return colors.onSurface;
}

QStringList ClampedText::shownLines() const {
    return elidedLines(m_text, textFont(), width(), m_maxLines);
}

// One line asks for its full natural width. Wrapping text asks for at most 480 px: a natural width
// of 700 gives 480 and the height of the lines it then takes.
QSize ClampedText::sizeHint() const {
    const QFont font = textFont();
    const QFontMetricsF metrics(font);
    const qreal natural = unelidedWidth(m_text, font);
    if (m_maxLines == 1) {
        return {int(std::ceil(natural)), int(std::ceil(metrics.height()))};
    }
    // Wide enough for the text on one line, within reason; the layout narrows it.
    const int width = int(std::ceil(std::min<qreal>(natural, 480)));
    return {width, heightForWidth(width)};
}

// Room for the ellipsis alone on one line, the least that still shows there is text.
QSize ClampedText::minimumSizeHint() const {
    const QFontMetricsF metrics(textFont());
    return {int(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")))),
            int(std::ceil(metrics.height()))};
}

// Spacing counts only between lines: three lines with a spacing of 20 and a height of 16 need 2 ×
// 20 + 16 = 56. At least one line is counted, so the widget keeps its height without text.
int ClampedText::heightForWidth(int width) const {
    const QFontMetricsF metrics(textFont());
    const qsizetype lines =
        std::max<qsizetype>(1, elidedLines(m_text, textFont(), width, m_maxLines).size());
    return int(std::ceil(metrics.lineSpacing() * qreal(lines - 1) + metrics.height()));
}

void ClampedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFont font = textFont();
    painter.setFont(font);
    painter.setPen(inkColor(viewTheme(*this)->colors));
    const QFontMetricsF metrics(font);
    // drawText with a point takes the baseline, so the first line starts one ascent below the top
    // edge.
    qreal y = metrics.ascent();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    for (const QString& line : elidedLines(m_text, font, width(), m_maxLines)) {
        // Each line is placed by its own width, so in a right-to-left layout they all end at the
        // right edge.
        const qreal x = rightToLeft ? width() - metrics.horizontalAdvance(line) : 0;
        painter.drawText(QPointF(x, y), line);
        y += metrics.lineSpacing();
    }
}

}  // namespace varnek
