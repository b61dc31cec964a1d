/*
 * Draws a label and a level as one line of text beside a coloured dot, inside a tinted and
 * outlined pill. sizeHint and paintEvent use the same padding, dot and gap constants and the same
 * textFont, so the room asked for fits what is drawn.
 */
#include "ui/shakemap/shakemap_alert_chip.h"

#include <QFontMetrics>
#include <QPainter>

#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "ui/shakemap/shakemap_alert_dot.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

constexpr int kAlertDotPx = 10;
constexpr int kAlertDotGap = 6;
constexpr int kAlertChipPadX = 10;
constexpr int kAlertChipHeight = 28;
constexpr double kAlertChipRadius = 20;
constexpr double kAlertChipFill = 0.16;

}  // namespace

ShakemapAlertChip::ShakemapAlertChip(const QString& label, ShakemapAlert alert,
                                     const QString& levelText, QWidget* parent)
    : QWidget(parent), m_text(label + QStringLiteral(" · ") + levelText), m_alert(alert) {
    setObjectName(QStringLiteral("alertChip"));
}

QFont ShakemapAlertChip::textFont() const {
    QFont font = withAppFont(QFont());
    font.setPixelSize(12);
    return font;
}

QSize ShakemapAlertChip::sizeHint() const {
    const int text = QFontMetrics(textFont()).horizontalAdvance(m_text);
    // The fixed parts take 36 pixels (10 + 10 + 6 + 10), so a text 80 pixels wide asks for 116 by
    // 28.
    return {2 * kAlertChipPadX + kAlertDotPx + kAlertDotGap + text, kAlertChipHeight};
}

void ShakemapAlertChip::paintEvent(QPaintEvent*) {
    const QColor colour = shakemapAlertColor(m_alert);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 pixel outline, which is centred on the path, inside the
    // widget.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // At a height of 28 the pill is 27 high, so the radius is 13.5 and the ends are half circles.
    const double radius = std::min(kAlertChipRadius, pill.height() / 2);
    painter.setPen(QPen(colour, 1.0));
    painter.setBrush(withOpacity(colour, kAlertChipFill));
    painter.drawRoundedRect(pill, radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(
        QRectF(kAlertChipPadX, (height() - kAlertDotPx) / 2.0, kAlertDotPx, kAlertDotPx));
    painter.setFont(textFont());
    painter.setPen(viewTheme(*this)->colors.onSurface);
    painter.drawText(QRect(kAlertChipPadX + kAlertDotPx + kAlertDotGap, 0, width(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

}  // namespace varnek
