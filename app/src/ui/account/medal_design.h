#pragma once

#include <QRgb>
#include <QString>
#include <QStringView>

#include "texts/localized_text.h"

namespace varnek {

// What the medals panel draws for one medal id: its colour, its icon (a name
// of the icon font) and its name in the interface language.
struct MedalDesign {
    QRgb color;
    QString icon;
    QString name;

    friend bool operator==(const MedalDesign&, const MedalDesign&) = default;
};

// The design of a medal id. The service decides which medals exist; ids this
// build does not know (the empty one too) share one general medal.
MedalDesign medalDesign(QStringView id, TextLanguage language);

}  // namespace varnek
