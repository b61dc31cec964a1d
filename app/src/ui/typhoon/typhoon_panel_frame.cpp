/*
 * Paints a rounded card by hand, a dim shadow first and the nearly opaque surface over it.
 */
#include "ui/typhoon/typhoon_panel_frame.h"

#include <QPainter>

#include "theme/app_theme.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

constexpr qreal kPanelRadius = 14;
constexpr double kPanelOpacity = 0.96;
constexpr int kShadowPx = 2;

}  // namespace

TyphoonPanelFrame::TyphoonPanelFrame(QWidget* parent) : QFrame(parent) {
    // The bottom margin is 12 + 2 = 14, because the lowest two pixels hold the shadow and not the
    // card.
    setContentsMargins(14, 12, 14, 12 + kShadowPx);
}

void TyphoonPanelFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Ending the card short of the bottom leaves room for the shifted shadow, which would
    // otherwise be clipped.
    const QRectF card = QRectF(rect()).adjusted(0, 0, 0, -kShadowPx);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(card.translated(0, kShadowPx), kPanelRadius, kPanelRadius);
    painter.setBrush(withOpacity(viewTheme(*this)->colors.surface, kPanelOpacity));
    painter.drawRoundedRect(card, kPanelRadius, kPanelRadius);
}

}  // namespace varnek
