/*
 * Paints a class numeral centred on its class colour, with the box size, corner radius, type size
 * and outline taken from the Look passed in, while the ink follows from the class alone.
 */
#include "ui/shakemap/shakemap_class_badge.h"

#include <QPainter>

#include "hazard/shakemap_palette.h"
#include "products/shakemap.h"
#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

QColor shakemapClassInk(int mmiClass) {
    return mmiClass >= 9 ? QColor(Qt::white) : QColor(0x1B, 0x1B, 0x1B);
}

ShakemapClassBadge::ShakemapClassBadge(int mmiClass, Look look, QWidget* parent)
    : QWidget(parent), m_class(mmiClass), m_look(look) {
    setObjectName(QStringLiteral("mmiBadge"));
    setFixedSize(look.size);
}

void ShakemapClassBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Both conditions must hold: class 2 is outlined when the Look asks for it, class 3 is not in
    // either case.
    const bool outlined = m_look.outlineWeakClasses && m_class <= 2;
    painter.setPen(outlined ? QPen(viewTheme(*this)->colors.outline, 0.8) : QPen(Qt::NoPen));
    painter.setBrush(shakemap_palette::mmiFill(m_class));
    // The half-pixel inset leaves room for the 0.8 pixel outline inside the widget's fixed size.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_look.radius,
                            m_look.radius);
    QFont font = withAppFont(QFont());
    font.setPixelSize(m_look.fontPx);
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.setPen(shakemapClassInk(m_class));
    painter.drawText(rect(), Qt::AlignCenter, shakemap::mmiRoman(m_class).toString());
}

}  // namespace varnek
