#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "map/map_layer_view.h"
#include "models/lat_lng.h"
#include "models/noaa_tsunami_message.h"

namespace varnek {

class NoaaTsunamiGeo;

// One coast to draw: a zone, or a threatened country, at the level that won it.
struct NoaaLineDraw {
    QString key{};  // the zone code, or "country:" and the country's code (or first alias)
    NoaaLevel level = NoaaLevel::information;
    QList<QList<LatLng>> lines{};
    QDateTime issuedAt{};
};

namespace noaa_tsunami_layers {

// Higher levels win a coast and are drawn later: warning 5, threat 4,
// advisory 3, watch 2, information 1, cancelled 0.
int drawPriority(NoaaLevel level);
// The tsunami palette rank whose accent draws the level.
int paletteRank(NoaaLevel level);
// 9 px for warnings and threats, 5 px otherwise.
double lineWidth(NoaaLevel level);

// The coasts of the alert messages: each zone of an alert segment, and for a
// threat each country it names that the geometry knows. A coast goes to the
// higher level, of equal levels to the strictly later message. Ascending by
// priority.
QList<NoaaLineDraw> noaaLineDraws(const QList<NoaaTsunamiMessage>& messages,
                                  const NoaaTsunamiGeo& geo);

}  // namespace noaa_tsunami_layers

// The alert coasts of the current NOAA tsunami messages in their level's
// colour, with a dot per forecast site and a ring per epicentre. The coasts
// change with messages only and are rasterised once; the dots are live.
class NoaaTsunamiLayers final : public MapLayerView {
    Q_OBJECT
public:
    // The geometry is the process's one holder unless a test gives its own.
    explicit NoaaTsunamiLayers(const MapLayerContext& context, NoaaTsunamiGeo* geo = nullptr);
    ~NoaaTsunamiLayers() override;

    bool isReady() const override;

private:
    void buildLayers() override;

    NoaaTsunamiGeo& m_geo;
    bool m_awaitingGeometry = false;  // alerts to draw, coasts not loaded yet
};

}  // namespace varnek
