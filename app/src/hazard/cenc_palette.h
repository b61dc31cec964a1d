#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

// Colours and icon sizes of the twelve degrees of the Chinese intensity scale.
// Every function clamps the degree to 1..12 first.
namespace varnek {

struct CencIntensityTone {
    int degree;  // 1..12
    QStringView label;
    QColor fill;
    QColor ink;
    QColor accent;
    bool darkInk;  // dark text reads on the fill
};

namespace cenc_palette {

const CencIntensityTone& cencToneForDegree(int degree);
QColor cencAccentForDegree(int degree);
QString cencDegreeLabel(int degree);
// Logical pixels: 21.05 for degree 1 up to 32.6 for degree 12.
double cencIconSize(int degree);
double cencIconBorderWidth(int degree);

}  // namespace cenc_palette
}  // namespace varnek
