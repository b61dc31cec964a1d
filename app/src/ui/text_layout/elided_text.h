#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace varnek {

// The lines that text takes at width, at most maxLines of them; when text needs more, the
// last shown line ends with an ellipsis, which replaces as much of it as needed to fit.
// Line breaks in text start new lines; a word wider than width breaks inside itself.
QStringList elidedLines(const QString& text, const QFont& font, qreal width, int maxLines);

// The least width at which elidedLines shows text whole: its widest paragraph's advance and the
// overhang of that paragraph's last glyph, which QFontMetricsF::horizontalAdvance leaves out (a
// bold face the system emboldens reaches a pixel past its advance).
qreal unelidedWidth(const QString& text, const QFont& font);

}  // namespace varnek
