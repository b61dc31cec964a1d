#pragma once

#include <QFont>

class QColor;
class QLabel;
class QString;
class QWidget;

namespace varnek {

// A wrapping text of the settings views in the app's font at a pixel size, weight and colour.
QLabel* settingsText(const QString& text, int pixelSize, const QColor& color, QWidget* parent,
                     QFont::Weight weight = QFont::Normal);

}  // namespace varnek
