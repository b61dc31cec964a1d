/*
 * Draws one event as a clickable pill. Colour, text and icon are worked out once in the
 * constructor and the event is not kept, so another event or language needs a new chip. sizeHint()
 * and paintEvent() use the same paddings and icon sizes, and a change to the layout of one must be
 * made in the other.
 */
#include "ui/layout/alert_chip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/language/view_language.h"

namespace varnek {

namespace {

constexpr LocalizedText kEewLabel{u"紧急地震速报", u"Emergency Earthquake Early Warning",
                                  u"緊急地震速報", u"긴급 지진속보"};
constexpr LocalizedText kDeterminationLabel{u"地震测定", u"Quake determination",
                                            u"地震情報（測定）", u"지진 측정"};
constexpr int kChipIconSize = 18;
constexpr int kChipPaddingX = 12;
constexpr int kChipGap = 6;
constexpr double kChipFillOpacity = 0.14;

}  // namespace

namespace alert_chip {

QColor colorOf(const EarthquakeEvent& event) {
    if (!event.isEew) {
        return kGrey;
    }
    // A drill at warning level fails this test and falls through to amber.
    if (event.isWarningEew() && event.source != QStringLiteral("演练")) {
        return kCrimson;
    }
    return kAmber;
}

QString textOf(const EarthquakeEvent& event, TextLanguage language) {
    const LocalizedText& label = event.isEew ? kEewLabel : kDeterminationLabel;
    // One decimal is always shown: a magnitude of 6 that is not an early warning reads "Quake
    // determination · M6.0" in English.
    return label.in(language).toString() + QStringLiteral(" · M") +
           QString::number(event.magnitude, 'f', 1);
}

}  // namespace alert_chip

AlertChip::AlertChip(const EarthquakeEvent& first, QWidget* parent)
    : Pressable(parent),
      m_color(alert_chip::colorOf(first)),
      m_text(alert_chip::textOf(first,
                                parent != nullptr ? viewLanguage(*parent) : viewLanguage(*this))),
      m_icon(first.isEew ? QStringLiteral("warning_amber") : QStringLiteral("place")) {
    setObjectName(QStringLiteral("alertChip"));
    // Works on a copy of the current font, so only the weight changes and the family and size
    // stay.
    QFont semiBold = font();
    semiBold.setWeight(QFont::DemiBold);
    setFont(semiBold);
    setLabel(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AlertChip::sizeHint() const {
    // Two paddings, two icons with their gaps and the slack make 24 + 48 + 2 = 74 pixels around
    // the text, so a text of 100 gives a chip 174 wide.
    const int textWidth = QFontMetrics(font()).horizontalAdvance(m_text);
    // One pixel of slack each side: advances are rounded, and a cut-off magnitude misleads.
    return {2 * kChipPaddingX + 2 * (kChipIconSize + kChipGap) + textWidth + 2, kHeight};
}

// The bar's font reaches the chip after it was sized.
void AlertChip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // The size policy is fixed, so the width changes only when the layout asks for the hint
        // again.
        updateGeometry();
    }
    Pressable::changeEvent(event);
}

void AlertChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inside the widget on each side, so the smoothed edge is not cut off: a height
    // of 32 leaves a pill of 31 with a radius of 15.5.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = pill.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(m_color, kChipFillOpacity));
    painter.drawRoundedRect(pill, radius, radius);
    // Painted over the fill but before the icons and text, which therefore stay on top.
    paintInteraction(painter, pill, radius);

    const qreal middle = pill.center().y();
    QRectF box(kChipPaddingX, middle - kChipIconSize / 2.0, kChipIconSize, kChipIconSize);
    material_icons::paint(painter, box, m_icon, kChipIconSize, m_color);
    const QRectF chevron(width() - kChipPaddingX - kChipIconSize, box.top(), kChipIconSize,
                         kChipIconSize);
    material_icons::paint(painter, chevron, u"chevron_right", kChipIconSize, m_color);
    painter.setPen(m_color);
    // At a width of 174 the icon ends at 30 and the chevron starts at 144, so the text gets 144 -
    // 6 - 30 - 6 = 102 pixels from 36 on: its 100 and the slack of 2.
    const QRectF textBox(box.right() + kChipGap, pill.top(),
                         chevron.left() - kChipGap - box.right() - kChipGap, pill.height());
    // The text is shortened only when the chip is narrower than its hint.
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     QFontMetrics(font()).elidedText(m_text, Qt::ElideRight, int(textBox.width())));
}

}  // namespace varnek
