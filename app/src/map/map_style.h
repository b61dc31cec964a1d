#pragma once

#include <QColor>
#include <QHash>
#include <QString>

#include <optional>

namespace varnek {

// The map's colour tables and symbol sizes. The tables are built from the
// shared palettes on first use and never change afterwards.
class MapStyle {
public:
    MapStyle() = delete;

    // JMA class text ("0", "1-" ... "7") -> fill colour; "0" shares the fill of "1-".
    static const QHash<QString, QColor>& jmaColors();
    // "0" ... "12" -> fill of the approximate JMA level; 9 and above share the class 7 fill.
    static const QHash<QString, QColor>& intensityColors();
    // Chinese warning colour words ("红色" ... "解除") -> tsunami accent.
    static const QHash<QString, QColor>& tsunamiLevelColors();
    // JMA grade words ("MajorWarning" ... "Forecast") -> tsunami accent.
    static const QHash<QString, QColor>& tsunamiGradeColors();
    static QColor tsunamiDefault();

    // Ink for text on an intensity badge: the class ink, else the ink of a whole
    // number read as an approximate level, else white.
    static QColor textColorForCode(const QString& code);

    // Colour of a live instrumental-intensity reading; none below -3 or for NaN.
    static std::optional<QColor> stationDotColor(double value);

    // Size factor of station symbols: 0.5 up to zoom 3, rising linearly to 1.35 at 11.
    static double stationScaleForZoom(double zoom);
};

}  // namespace varnek
