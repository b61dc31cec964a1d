#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace varnek {

// The lines that text takes at width, at most maxLines of them; when text needs more, the
// last shown line ends with an ellipsis, which replaces as much of it as needed to fit.
// Line breaks in text start new lines; a word wider than width breaks inside itself.
QStringList elidedLines(const QString& text, const QFont& font, qreal width, int maxLines);

}  // namespace varnek
