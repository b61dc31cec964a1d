#pragma once

#include <QList>
#include <QString>

#include "map/kit/layers/map_marker.h"
#include "products/jma/jma_shindo_detail.h"

namespace varnek::jma_shindo_map {

// The side of a station's badge: 0.9 of its tone's badge size, of 22 for a code without a tone.
double badgeSize(QStringView code);

// One round badge per station in the list's order (later ones lie on top): the code's label on
// its tone's fill with a white rim and a soft shadow; hovering shows the station's name and
// intensity. Every badge of one code is a copy of one picture made once per screen density.
QList<MapMarker> stationMarkers(const QList<JmaShindoStation>& stations);

// The epicentres: of each located hypocentre, the first one plain and the later ones faded;
// label names the symbol for assistive technology.
QList<MapMarker> epicenterMarkers(const QList<JmaShindoEvent>& hypocenters, const QString& label);

}  // namespace varnek::jma_shindo_map
