#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <functional>

#include "map/kit/layers/map_marker.h"
#include "texts/localized_text.h"

namespace varnek {

struct CencEvent;

// The epicentre marker of the latest CENC report on the main map: a ring
// icon on the point and, under it, a chip naming the report.
namespace cenc_latest_chip {

inline constexpr QRgb kPaleAccent = 0xFF97D8D0;
inline constexpr double kMarkerWidth = 180.0;
inline constexpr double kMarkerHeight = 72.0;
inline constexpr double kIconSize = 18.0;
inline constexpr double kChipTop = 47.0;  // below the marker's top, just under the icon
inline constexpr double kChipFontSize = 10.0;

// The pale teal below degree 1, else the degree's accent.
QColor accentFor(qint64 maxDegree);
// "CENC · M5.8 · Maximum degree 7": the magnitude when known, the degree when above 0.
QString chipText(const CencEvent& event, qint64 maxDegree, TextLanguage language);
// Three lines: the report's title, place (the event's place name), the full time.
QString chipTooltip(const CencEvent& event, const QString& place, TextLanguage language);

// Centred on the epicentre; tappable when onTap is set.
MapMarker epicentreMarker(const CencEvent& event, const QString& place, qint64 maxDegree,
                          TextLanguage language, std::function<void()> onTap);

}  // namespace cenc_latest_chip
}  // namespace varnek
