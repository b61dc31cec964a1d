#pragma once

#include <QColor>
#include <QList>
#include <QStringView>
#include <QtGlobal>

#include <optional>

#include "models/lat_lng.h"
#include "products/typhoon.h"

// Colours and geometry of typhoon tracks.
namespace varnek::typhoon_style {

QColor typhoonGradeColor(TyphoonGrade grade);
// The colour of a forecast track by its agency's Chinese short name ("中国", "日本", ...).
QColor typhoonAgencyColor(QStringView agency);

// The outline of a wind-radius area: 16 points per quadrant, clockwise from
// north, each quadrant at its own radius (so quadrants meet with a radial step).
// Longitudes stay continuous with the centre's, also across the antimeridian.
QList<LatLng> windCirclePolygon(const LatLng& center, const WindRadii& radii);

// Index of the track point nearest to position within maxDegrees (longitude
// differences scaled by the cosine of the position's latitude, across the
// antimeridian); the later point wins a tie. Nothing when none is that close.
std::optional<qsizetype> nearestTyphoonPoint(const QList<TyphoonPoint>& track,
                                             const LatLng& position, double maxDegrees);

}  // namespace varnek::typhoon_style
