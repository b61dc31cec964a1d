/*
 * Keeps the land and fault layers matched to the camera's zoom bucket. The source's changed
 * signal, camera moves and the fault switch all call rebuild(); buildLayers() then compares the
 * bucket and the land list with those of the last request and, if either differs, hands a new
 * build to m_build, whose callback publishes the layers and emits readyChanged().
 */
#include "map/static_base_layers.h"

#include "map/kit/layers/polygon_layer.h"
#include "map/kit/widget/map_controller.h"
#include "map/static_layers.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace varnek {
namespace {

constexpr int kLowestBucket = 3;
constexpr int kHighestBucket = 10;
constexpr double kFaultHitbox = 10.0;
constexpr double kFaultCullingMargin = 10.0;

MapLayerList baseLayers(QList<MapPolygon> land, QList<MapPolyline> faults,
                        const StaticBaseLayers::FaultHitHandler& onFaultHit) {
    MapLayerList layers{std::make_shared<PolygonLayer>(std::move(land))};
    if (!faults.isEmpty()) {
        layers.append(std::make_shared<PolylineLayer>(
            std::move(faults), PolylineLayerOptions{.caching = MapLayerCaching::Cached,
                                                    .minimumHitbox = kFaultHitbox,
                                                    .cullingMargin = kFaultCullingMargin,
                                                    .onHit = onFaultHit}));
    }
    return layers;
}

}  // namespace

StaticBaseLayers::StaticBaseLayers(const MapLayerContext& context, StaticLayers& source,
                                   bool showFault, FaultHitHandler onFaultHit)
    : MapLayerView(context, MapSlot::StaticBase),
      m_source(source),
      m_showFault(showFault),
      m_onFaultHit(std::move(onFaultHit)),
      m_build(context.scene.layerBuilds(), [this](MapLayerList layers) {
          publish(std::move(layers));
          Q_EMIT readyChanged();
      }) {
    connect(&m_source, &StaticLayers::changed, this, [this] {
        rebuild();
        Q_EMIT readyChanged();
    });
    connect(&context.controller, &MapController::cameraChanged, this, [this] { rebuild(); });
    // The signal is connected before this call and rebuild() follows it: a load still running is
    // picked up through changed(), one already finished by the rebuild() below.
    m_source.ensureLoaded();
    rebuild();
}

// So 5.5 gives bucket 6, while 1.2 is raised to 3 and 14.0 lowered to 10.
int StaticBaseLayers::bucketFor(double zoom) {
    // std::round rounds halves away from zero.
    return std::clamp(static_cast<int>(std::round(zoom)), kLowestBucket, kHighestBucket);
}

bool StaticBaseLayers::isReady() const {
    return m_source.loaded() && !m_build.isBusy();
}

void StaticBaseLayers::setShowFault(bool showFault) {
    if (showFault == m_showFault) {
        return;
    }
    m_showFault = showFault;
    // The early return in buildLayers() looks at the bucket and the land only, so without this the
    // new switch value would build nothing.
    invalidate();
    rebuild();
}

void StaticBaseLayers::invalidate() {
    m_built = false;
    m_bucket.reset();
    m_land = {};
}

void StaticBaseLayers::buildLayers() {
    if (!m_source.loaded()) {
        return;
    }
    const int bucket = bucketFor(context().controller.camera().zoom());
    QList<MapPolygon> land = m_source.landForZoom(bucket);
    // isSharedWith() compares storage, not points; landForZoom() returns its cached list, so
    // panning inside one bucket ends here cheaply.
    if (m_built && m_bucket == bucket && land.isSharedWith(m_land)) {
        return;
    }
    m_bucket = bucket;
    m_land = land;
    m_built = true;
    QList<MapPolyline> faults = m_showFault ? m_source.faultsForZoom(bucket) : QList<MapPolyline>{};
    // The lambda owns its inputs and does not capture this, as it runs on a worker.
    m_build.request([land = std::move(land), faults = std::move(faults), onHit = m_onFaultHit] {
        return baseLayers(land, faults, onHit);
    });
}

}  // namespace varnek
