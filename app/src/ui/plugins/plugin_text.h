#pragma once

#include <QFont>

class QColor;
class QFrame;
class QLabel;
class QString;
class QWidget;

namespace varnek {

// A wrapping label of the plugin views in the app's font: plain text always, since most of
// what they show is written by a plugin, which may not bring markup or links.
QLabel* plainText(const QString& text, int pixelSize, const QColor& color, QWidget* parent,
                  QFont::Weight weight = QFont::Normal);

// A thin horizontal rule between the parts of the plugin views.
QFrame* pluginDivider(QWidget* parent);

}  // namespace varnek
