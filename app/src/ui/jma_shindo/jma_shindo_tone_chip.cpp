/*
 * Turns a code into text, ink and fill at construction and does not keep it, so another code needs
 * another chip. Painting then lays the fill under what QLabel draws.
 */
#include "ui/jma_shindo/jma_shindo_tone_chip.h"

#include <QPainter>

#include "products/jma/jma_shindo_codes.h"
#include "theme/app_font.h"
#include "theme/jma_palette.h"

namespace varnek {

namespace {

constexpr int kToneChipPixels = 12;
constexpr double kToneChipRadius = 8;

}  // namespace

JmaShindoToneChip::JmaShindoToneChip(QStringView code, QWidget* parent) : QLabel(parent) {
    setText(lookUpJmaTable(kJmaShindoCharLabels, code).value_or(code).toString());
    setAlignment(Qt::AlignCenter);
    setContentsMargins(8, 3, 8, 3);
    setFont(appFont(kToneChipPixels, QFont::ExtraBold));
    // Without a tone m_fill stays an invalid colour, which paintEvent() takes as no fill, and the
    // inherited ink remains.
    if (const JmaColorTone* tone = jmaShindoTone(code)) {
        m_fill = tone->fill;
        QPalette ink = palette();
        ink.setColor(QPalette::WindowText, tone->ink);
        setPalette(ink);
    }
}

void JmaShindoToneChip::paintEvent(QPaintEvent* event) {
    if (m_fill.isValid()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), kToneChipRadius, kToneChipRadius);
    }
    // Runs last so the text lies on the fill, and after the block above has ended its own painter
    // on this widget.
    QLabel::paintEvent(event);
}

}  // namespace varnek
