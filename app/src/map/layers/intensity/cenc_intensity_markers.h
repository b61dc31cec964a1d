#pragma once

#include <QList>
#include <QString>

#include "map/kit/layers/map_marker.h"
#include "texts/localized_text.h"

namespace varnek {

struct CencIntensityReport;
struct CencStationIntensity;

namespace cenc_intensity_markers {

// The badge degree of an instrumental intensity: rounded, then kept in 1..12.
int degreeOf(double intensity);
// "<station> · Instrumental intensity 4.6" in the language.
QString stationTooltip(const CencStationIntensity& station, TextLanguage language);

}  // namespace cenc_intensity_markers

// A badge marker per station of the report, weakest first so that the
// strongest lie on top; none without a report or stations.
QList<MapMarker> cencIntensityMarkers(TextLanguage language, const CencIntensityReport* report);

}  // namespace varnek
