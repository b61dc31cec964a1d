/*
 * Builds a plain-text label whose application font is set before styleLabel receives the label
 * with the colour, pixel size and weight; the parent owns it.
 */
#include "ui/detail/detail_text.h"

#include <QLabel>

#include "theme/app_font.h"
#include "ui/cards/card_parts.h"

namespace varnek {

QLabel* detailText(const QString& text, const QColor& color, double pixelSize, QWidget* parent,
                   bool bold, bool wrap) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(withAppFont(QFont()));
    card_parts::styleLabel(*label, color, pixelSize, bold);
    label->setWordWrap(wrap);
    return label;
}

}  // namespace varnek
