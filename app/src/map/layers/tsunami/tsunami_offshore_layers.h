#pragma once

#include <QList>
#include <QStringList>

#include <memory>

#include "map/layers/tsunami/offshore_observation_painter.h"
#include "map/map_layer_view.h"
#include "models/tsunami_alert.h"

namespace varnek {

class StaticLayers;

// The offshore gauges of the live JMA XML reports, best reading per station
// in key order, and the coast names whose heights were estimated from them.
struct OffshoreObservationModel {
    QList<OffshoreObservationMark> marks;
    QStringList estimatedNames;  // sorted
};

namespace tsunami_offshore_layers {

OffshoreObservationModel buildOffshoreObservationModel(const QList<TsunamiAlert>& alerts);

// Some estimated name of two characters or more equals, lies in or contains
// the segment name; never for an empty name.
bool matchesEstimatedCoast(const QString& name, const QStringList& estimatedNames);

}  // namespace tsunami_offshore_layers

// Stems with rings at the offshore gauges of the JMA bulletins and a dashed
// line along the coast segments estimated from them. A new drawing is
// published only when what it shows changes.
class OffshoreObservationLayers final : public MapLayerView {
    Q_OBJECT
public:
    explicit OffshoreObservationLayers(const MapLayerContext& context);
    ~OffshoreObservationLayers() override;

private:
    void buildLayers() override;

    StaticLayers& m_geodata;
    std::shared_ptr<const OffshoreObservationPainter> m_painter;
};

}  // namespace varnek
