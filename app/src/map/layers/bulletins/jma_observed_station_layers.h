#pragma once

#include <QList>
#include <QString>

#include "map/kit/layers/map_circle.h"
#include "map/kit/projection/lat_lng_bounds.h"
#include "map/layers/stations/station_badge.h"
#include "map/map_layer_view.h"
#include "state/sources/jma_observed_intensity_provider.h"

namespace varnek {

struct JmaColorTone;

namespace jma_observed_station_layers {

inline constexpr qsizetype kMaxBadges = 900;
inline constexpr double kCircleOpacity = 0.95;

// The intensity a class text's circle is sized by: "1-" 0.5, "5-" 4.8, "5+"
// 5.3, "6-" 5.8, "6+" 6.3, whole classes their number, anything else 1.
double shindoValue(const QString& intensity);
// The tone of a class text ("0" takes that of "1-"); null when it has none.
const JmaColorTone* toneOf(const QString& intensity);
// The tone's rank, or -1 when the text has no tone.
int severity(const QString& intensity);

// The stations inside the bounds widened by half a degree (either side of
// wrapped bounds), least severe first.
QList<JmaObservedStation> visibleBySeverity(const QList<JmaObservedStation>& stations,
                                            const LatLngBounds& bounds);

// A circle for every station with a tone, in the list's order: the class's
// colour, sized by its radius value's tone at the zoom's symbol scale.
QList<MapCircle> circlesFor(const QList<JmaObservedStation>& stations, double zoom);
// Square badges for the last 900 stations of the list that have a tone.
QList<StationBadge> badgesFor(const QList<JmaObservedStation>& stations);

}  // namespace jma_observed_station_layers

// The observed intensity of every JMA station of the newest earthquake report,
// while no early warning is active: a circle for every visible station and a
// square badge for the 900 most severe.
class JmaObservedStationLayers final : public MapLayerView {
    Q_OBJECT
public:
    explicit JmaObservedStationLayers(const MapLayerContext& context);
    ~JmaObservedStationLayers() override;

private:
    void buildLayers() override;

    bool m_published = false;  // the slot holds layers
};

}  // namespace varnek
