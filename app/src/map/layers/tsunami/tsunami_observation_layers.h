#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

#include "map/layers/tsunami/tsunami_observation_painter.h"
#include "map/map_layer_view.h"
#include "models/tsunami_alert.h"

namespace varnek {

class StaticLayers;

namespace tsunami_observation_layers {

inline constexpr qsizetype kMaxPillars = 320;
inline constexpr double kMaxDrawnHeight = 12.0;

// areaCode|code|name -> the station with the highest maxHeight among the
// bulletins' coastal tide stations; a missing maxHeight counts as -1 and the
// later of equals wins. Only live "JMA XML" reports, the latest of each series.
QMap<QString, TsunamiStationInfo> coastalTsunamiStations(const QList<TsunamiAlert>& alerts);

// Keeps the better of a station and the one already kept under its key.
void offerBestStation(QMap<QString, TsunamiStationInfo>& best, const TsunamiStationInfo& station);

// 4 from 3 m, 3 from 1 m, 2 from 0.3 m, else 1.
int heightRank(double metres);

// The tide-station table's coordinates of a bulletin station name, found
// with all whitespace removed.
std::optional<LatLng> tideStationPosition(const StaticLayers& geodata, const QString& name);

}  // namespace tsunami_observation_layers

// A pillar at every coastal tide station of the JMA bulletins, coloured and
// notched by the highest wave it reported. A new drawing is published only
// when the pillars change; the camera of each frame places them.
class TsunamiObservationLayers final : public MapLayerView {
    Q_OBJECT
public:
    explicit TsunamiObservationLayers(const MapLayerContext& context);
    ~TsunamiObservationLayers() override;

private:
    void buildLayers() override;

    StaticLayers& m_geodata;
    std::shared_ptr<const TsunamiObservationPainter> m_painter;
};

}  // namespace varnek
