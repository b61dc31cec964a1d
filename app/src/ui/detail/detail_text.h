#pragma once

#include <QColor>
#include <QString>

class QLabel;

namespace varnek {

// A label of a detail page: plain text (feed texts never read as markup) in the application's
// font at a pixel size and colour; it wraps when asked to.
QLabel* detailText(const QString& text, const QColor& color, double pixelSize, QWidget* parent,
                   bool bold = false, bool wrap = false);

}  // namespace varnek
