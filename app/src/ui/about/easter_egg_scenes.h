#pragma once

#include <QPointF>

#include <array>

class QPainter;

namespace varnek::easter_egg_scenes {

// Both pictures are drawn in a frame of this size; the caller scales the painter to its box.
inline constexpr qreal kFrameWidth = 300;
inline constexpr qreal kFrameHeight = 150;
inline constexpr int kStarCount = 7;

// The stars of the whale, in the order they are lit.
inline constexpr std::array<QPointF, kStarCount> kWhaleStars{
    QPointF(47, 79),  QPointF(78, 57),  QPointF(122, 54), QPointF(166, 64),
    QPointF(201, 76), QPointF(241, 48), QPointF(234, 93)};

// A pelican riding a bicycle along a road; phase runs from 0 to 1 over one cycle of the ride.
void paintRide(QPainter& painter, qreal phase);
// The night sky with the first `lit` whale stars lit; all of them draw the whale.
void paintNightSky(QPainter& painter, int lit);

}  // namespace varnek::easter_egg_scenes
