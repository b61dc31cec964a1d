#pragma once

#include "map/kit/layers/map_polygon.h"
#include "map/kit/layers/polyline_layer.h"
#include "map/latest_build.h"
#include "map/map_layer_view.h"

#include <functional>
#include <optional>

namespace varnek {

class StaticLayers;

// Land and fault lines under everything else, built from the shipped geodata
// simplified for the camera's zoom bucket. Both layers are cached: they are
// rasterised into tiles once per zoom and only rebuilt when the bucket, the
// bucket's land list or the fault switch changes. A rebuild projects every
// point, so it runs on the scene's layer worker; the layers of the bucket
// before are drawn until it is done.
class StaticBaseLayers final : public MapLayerView {
    Q_OBJECT
public:
    using FaultHitHandler = std::function<void(const MapHitResult&)>;

    StaticBaseLayers(const MapLayerContext& context, StaticLayers& source, bool showFault,
                     FaultHitHandler onFaultHit);

    // The zoom rounded half away from zero, clamped to the buckets 3..10.
    static int bucketFor(double zoom);

    void setShowFault(bool showFault);
    // False while the geodata loads or the layers of the bucket are built.
    bool isReady() const override;

private:
    void buildLayers() override;
    void invalidate();

    StaticLayers& m_source;
    bool m_showFault;
    FaultHitHandler m_onFaultHit;
    std::optional<int> m_bucket;
    QList<MapPolygon> m_land;
    bool m_built = false;
    LatestBuild<MapLayerList> m_build;
};

}  // namespace varnek
