#pragma once

#include "map/map_layer_view.h"

namespace varnek {

// A marker on the epicentre of the newest JMA earthquake information that is
// no early warning, while no early warning is active.
class JmaXmlGeophysicalLayers final : public MapLayerView {
    Q_OBJECT
public:
    explicit JmaXmlGeophysicalLayers(const MapLayerContext& context);
    ~JmaXmlGeophysicalLayers() override;

private:
    void buildLayers() override;
};

}  // namespace varnek
