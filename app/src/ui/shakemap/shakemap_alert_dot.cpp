/*
 * Maps an alert level to a fixed colour and paints a small antialiased dot in it.
 */
#include "ui/shakemap/shakemap_alert_dot.h"

#include <QPainter>

namespace varnek {

QColor shakemapAlertColor(ShakemapAlert alert) {
    switch (alert) {
        case ShakemapAlert::green:
            return QColor(0x2E9F5B);
        case ShakemapAlert::yellow:
            return QColor(0xE0B100);
        case ShakemapAlert::orange:
            return QColor(0xEE7A1A);
        case ShakemapAlert::red:
            // Red leaves the switch for the final return, which also gives a value outside the
            // enum a colour.
            break;
    }
    return QColor(0xD7263D);
}

ShakemapAlertDot::ShakemapAlertDot(ShakemapAlert alert, const QString& tip, QWidget* parent)
    : QWidget(parent), m_alert(alert) {
    setObjectName(QStringLiteral("alertDot"));
    setFixedSize(kSize, kSize);
    setToolTip(tip);
    setAccessibleName(tip);
}

void ShakemapAlertDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shakemapAlertColor(m_alert));
    // One pixel off each side makes a 10 pixel dot in the 12 pixel widget, with room for the
    // smoothed edge.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
}

}  // namespace varnek
