#pragma once

#include <QString>
#include <QStringView>

#include "texts/localized_text.h"

namespace varnek {

// How a JMA class is named in the interface language: the divided classes as
// "5弱" / "5-lower" / "5弱" / "5약" and so on, "1-" (intensity below 0.5) as "0",
// every other class as its code.
QString intensityClassLabel(QStringView code, TextLanguage language);

}  // namespace varnek
