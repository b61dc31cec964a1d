#pragma once

#include <QList>

#include <optional>

#include "products/jma/jma_shindo_detail.h"

namespace varnek::jma_shindo_map {

// The automatic level aims at no more stations drawn than this.
inline constexpr qsizetype kAutoLevelStations = 600;
// Never more station markers than this: the strongest ones.
inline constexpr qsizetype kMaxDrawnStations = 1800;
// Above this many drawn stations the legend warns that panning may be slower.
inline constexpr qsizetype kManyDrawnStations = 1200;

// A point of a field survey, not an instrument: listed and counted, never drawn.
bool isSurveyPoint(const JmaShindoStation& station);

// The lowest level (an index into kJmaShindoCodes) at which no more than kAutoLevelStations
// stations, survey points included, are at or above it; 10 (only 7) when every level has more.
int autoLevel(const JmaShindoDetail& detail);

// The stations to draw at a level, weakest first (ties by drawing order), so stronger ones come
// later and lie on top: survey points and codes outside the scale are left out, and of more than
// kMaxDrawnStations only the strongest are kept.
QList<JmaShindoStation> visibleStations(const JmaShindoDetail& detail, int level);

// The box the camera fits before its margins: the drawn stations with the located hypocentres,
// or the detail's bounds when nothing is drawn; nothing when neither holds a point or the box
// is inverted (the camera then goes to the epicentre).
std::optional<JmaShindoBounds> fitBox(const JmaShindoDetail& detail, int level);

// The margin added on each side of a box's extent: 8 % of it, between 0.05 and 2 degrees.
double fitMargin(double extent);

}  // namespace varnek::jma_shindo_map
