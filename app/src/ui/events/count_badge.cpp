/*
 * Paints the event count in a rounded pill that is as wide as its number needs. The text kept by
 * setCount drives everything: sizeHint measures it and paintEvent draws it, both with badgeFont so
 * that they agree.
 */
#include "ui/events/count_badge.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "theme/app_font.h"
#include "theme/app_theme.h"

namespace varnek {

namespace {

constexpr QRgb kTextColor = 0x9AA0A6;
constexpr double kFillOpacity = 0.08;
constexpr double kHorizontalPadding = 8;
constexpr int kHeight = 20;

QFont badgeFont() {
    QFont font = withAppFont(QFont());
    font.setPixelSize(12);
    font.setBold(true);
    return font;
}

}  // namespace

CountBadge::CountBadge(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("countBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hide();
}

// A count below 1 becomes an empty text, and an empty text hides the badge.
void CountBadge::setCount(qsizetype count) {
    const QString text = count < 1 ? QString() : QString::number(count);
    if (text != m_text) {
        m_text = text;
        setAccessibleName(m_text);
        // The size policy is fixed, so a wider number gets its room only when the layout asks for
        // sizeHint again.
        updateGeometry();
        update();
    }
    setVisible(!m_text.isEmpty());
}

QSize CountBadge::sizeHint() const {
    const double width = QFontMetricsF(badgeFont()).horizontalAdvance(m_text);
    // Rounded up so the text is not cut: 13.2 wide plus 16 of padding gives 30.
    return {static_cast<int>(std::ceil(width + 2 * kHorizontalPadding)), kHeight};
}

void CountBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(Qt::white, kFillOpacity));
    const double radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setFont(badgeFont());
    painter.setPen(QColor(kTextColor));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, m_text);
}

}  // namespace varnek
