/*
 * Makes and drops the one StreetBasemap as the client policy changes. rebuild() runs at
 * construction and on each change cloudProvider reports, and it can be repeated freely: a refusal
 * destroys the basemap, which empties its scene slot.
 */
#include "map/layers/basemap/upstream_basemap.h"

#include "map/layers/basemap/street_basemap.h"
#include "map/tiles/tile_client_provider.h"
#include "state/clock_provider.h"
#include "state/sources/cloud_providers.h"

namespace varnek {

UpstreamBasemap::UpstreamBasemap(ProviderScope& scope, MapScene& scene, MapController& controller,
                                 QWidget& map, double maxZoom, double minZoom, QObject* parent)
    : QObject(parent),
      m_scope(scope),
      m_scene(scene),
      m_controller(controller),
      m_map(&map),
      m_maxZoom(maxZoom),
      m_minZoom(minZoom) {
    scope.listen(cloudProvider, this, [this](const auto&) { rebuild(); });
    rebuild();
}

// Defined here because destroying the unique_ptr needs the complete StreetBasemap.
UpstreamBasemap::~UpstreamBasemap() = default;

void UpstreamBasemap::rebuild() {
    const CloudPolicy& policy = m_scope.watch(cloudProvider)->policy;
    const bool allowed =
        policy.allows(QLatin1String(kFeature)) && policy.source(QLatin1String(kSource));
    if (!allowed || !m_map) {
        m_basemap.reset();
        return;
    }
    // Kept as it is, so its tiles and failure records survive a policy change that still allows
    // it.
    if (m_basemap) {
        return;
    }
    TileClient& client = m_scope.read(tileClientProvider);
    if (client.hosts().street.isEmpty()) {
        return;
    }
    m_basemap =
        std::make_unique<StreetBasemap>(m_scene, m_controller, m_scope.read(clockProvider).get(),
                                        client, m_maxZoom, m_minZoom, *m_map);
}

}  // namespace varnek
