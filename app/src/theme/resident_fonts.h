#pragma once

#include <QFont>

namespace varnek {

// The font, sharing its loaded engines with a copy the program keeps for its whole run.
//
// Qt's font cache drops what it loaded for a font (the match of its family list, its engines
// and their glyph caches) a while after the last QFont that used it is gone, once the cache
// holds more than a few megabytes. A view that makes its fonts anew in each paint then loads
// them anew on its first paint after an idle spell, such as the first report of a warning:
// the application's list of CJK families is matched again one by one on the UI thread. A
// resident font keeps what it loaded for the scripts the program writes in (Latin, Han,
// kana) from its first use on.
//
// On the UI thread only, as fonts are loaded per thread; elsewhere the font is returned as is.
QFont residentFont(const QFont& font);

}  // namespace varnek
