#pragma once

#include <QString>

#include "texts/localized_text.h"

namespace varnek {

// The fixed texts of the hypocentre card in one interface language. The
// Chinese ones keep their leading spaces: they are laid out by them.
struct HypoCardTexts {
    QString title;
    QString quality;
    QString depthLabel;
    QString inliers;
    QString outliers;
    QString oneSided;
    QString depthUncertain;
    QString quiet;
    // Set between the station count and the outliers text.
    QString outliersGap;

    static HypoCardTexts of(TextLanguage language);

    static QString reportSuffix(TextLanguage language, qint64 reportNum);
    static QString stations(TextLanguage language, qint64 count);
};

}  // namespace varnek
