/*
 * Creates a wrapping label with the app's font, a pixel size, a weight and a text colour.
 */
#include "ui/settings/controls/settings_text.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

#include "theme/app_font.h"

namespace varnek {

QLabel* settingsText(const QString& text, int pixelSize, const QColor& color, QWidget* parent,
                     QFont::Weight weight) {
    auto* label = new QLabel(text, parent);
    QFont font = withAppFont(label->font());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    // Colours the text through the label's own palette, starting from a copy so its other colours
    // stay.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setWordWrap(true);
    return label;
}

}  // namespace varnek
