#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

// The five tsunami level tones shared by the tsunami card, table and map layers.
namespace varnek {

struct TsunamiTone {
    int rank;  // 0 cancelled ... 4 major warning
    QStringView label;
    QColor fill;
    QColor ink;
    QColor accent;
    bool darkInk;  // dark text reads on the fill

    QString accentHex() const;
};

namespace tsunami_palette {

// The tone of a rank; a rank outside 0..4 gets the strongest tone.
const TsunamiTone& tsunamiToneForRank(int rank);
QColor tsunamiAccentForRank(int rank);

// Whether dark text reads on a "#RRGGBB" fill: the tone's own choice for the
// five tone fills, else by relative luminance.
bool tsunamiUseDarkInk(const QString& colorText);

}  // namespace tsunami_palette
}  // namespace varnek
