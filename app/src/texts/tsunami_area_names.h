#pragma once

#include <QString>
#include <QStringView>

// Tsunami forecast areas, forecast points and bulletin terms in the interface
// language. Unknown names pass through trimmed.
namespace varnek::tsunami_area_names {

// Looked up as a JMA forecast area (Japanese name), then an NMEFC forecast
// point (Chinese name), then a bulletin term.
QString localizedTsunamiArea(const QString& name, QStringView languageCode);

// A "·"-separated line, every part translated; parts are joined with " · ".
QString localizedTsunamiRegionLine(const QString& line, QStringView languageCode);

}  // namespace varnek::tsunami_area_names
