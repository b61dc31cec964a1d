/*
 * Makes the small building blocks shared by the plugin views, a label and a divider.
 */
#include "ui/plugins/plugin_text.h"

#include <QFrame>
#include <QLabel>

#include "ui/settings/controls/settings_text.h"

namespace varnek {

QLabel* plainText(const QString& text, int pixelSize, const QColor& color, QWidget* parent,
                  QFont::Weight weight) {
    QLabel* label = settingsText(text, pixelSize, color, parent, weight);
    // QLabel guesses the format by default, so text that looks like markup would be rendered as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFrame* pluginDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

}  // namespace varnek
