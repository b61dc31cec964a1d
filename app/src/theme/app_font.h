#pragma once

#include <QFont>
#include <QStringList>

#include "theme/text_theme.h"

namespace varnek {

// The application's font and, in order, the families that stand in for it: the CJK system
// fonts of Windows and macOS, then Noto Sans CJK, which the project installs elsewhere.
QStringList appFontFamilies();

// The font with the application's family and fallback list.
QFont withAppFont(QFont font);
// The application's font at a pixel size and weight, kept loaded (see residentFont).
QFont appFont(int pixelSize, QFont::Weight weight);
TextStyle withAppFont(TextStyle style);

// Every style of the set with the application's family and fallback list.
TextTheme applyAppFont(TextTheme theme);

}  // namespace varnek
