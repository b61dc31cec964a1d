/*
 * Lays out an icon and a label in one row and leaves the pointer feedback to Pressable, which
 * paints it when paintEvent() asks.
 */
#include "ui/detail/card_link.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/detail/detail_text.h"
#include "ui/widgets/glyph_view.h"

namespace varnek {

namespace {

constexpr int kCardLinkIcon = 13;
constexpr double kCardLinkPixels = 12;
constexpr double kCardLinkRadius = 6;

}  // namespace

CardLink::CardLink(const QString& icon, const QString& text, const QColor& color, QWidget* parent)
    : Pressable(parent) {
    setLabel(text);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(4);
    row->addWidget(new GlyphView(icon, color, kCardLinkIcon, this));
    QLabel* label = detailText(text, color, kCardLinkPixels, this);
    // Changes the weight on a copy of the label's font, so the size and family set by detailText()
    // stay.
    QFont semiBold = label->font();
    semiBold.setWeight(QFont::DemiBold);
    label->setFont(semiBold);
    row->addWidget(label);
}

// Runs before the children are painted, so the highlight lies behind the icon and text.
void CardLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintInteraction(painter, QRectF(rect()), kCardLinkRadius);
}

}  // namespace varnek
