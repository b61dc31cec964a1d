/*
 * Puts one marker for a JMA earthquake report on the map, and none while an early warning event is
 * active. Changes to the report list or to the active warnings ask for a rebuild. buildLayers
 * chooses the report afresh on each pass, so the view carries no state between them.
 */
#include "map/layers/bulletins/jma_xml_geophysical_layers.h"

#include "map/kit/layers/marker_layer.h"
#include "map/layers/bulletins/jma_xml_layers.h"
#include "map/layers/bulletins/quake_info_marker.h"
#include "state/sources/bulletin_providers.h"
#include "state/sources/earthquake_provider.h"

namespace varnek {

JmaXmlGeophysicalLayers::JmaXmlGeophysicalLayers(const MapLayerContext& context)
    : MapLayerView(context, MapSlot::JmaXmlGeophysical) {
    ProviderScope& scope = context.scope;
    scope.listen(jmaXmlReportsProvider, this, [this](const auto&) { rebuild(); });
    scope.listenSelect(earthquakeProvider, this, activeEewsOf, [this](const auto&) { rebuild(); });
    rebuild();
}

JmaXmlGeophysicalLayers::~JmaXmlGeophysicalLayers() = default;

void JmaXmlGeophysicalLayers::buildLayers() {
    ProviderScope& scope = context().scope;
    const std::shared_ptr<const EarthquakeSnapshot> snapshot = scope.watch(earthquakeProvider);
    const std::shared_ptr<const QList<JmaXmlReport>> reports = scope.watch(jmaXmlReportsProvider);
    std::optional<JmaXmlReport> report;
    // During an active event the report stays unset, and the empty list published below replaces
    // an earlier marker.
    if (!models::hasActiveEewEvent(snapshot->activeEews)) {
        report = jma_xml_layers::latestNonWarningEarthquakeInfo(*reports);
    }
    MapLayerList layers;
    if (report) {
        const QString label = quake_info_marker::labelText(*report);
        // Both coordinates are dereferenced unchecked because latestNonWarningEarthquakeInfo
        // passes over reports that lack either. The paint callback captures the label by value,
        // since it can run after this function has returned.
        layers.append(std::make_shared<MarkerLayer>(QList<MapMarker>{
            MapMarker{{*report->latitude, *report->longitude},
                      {quake_info_marker::kBoxWidth, quake_info_marker::kBoxHeight},
                      [label](QPainter& painter, const QRectF& box) {
                          quake_info_marker::paint(painter, box, label);
                      },
                      quake_info_marker::tooltipText(*report),
                      label,
                      {}}}));
    }
    publish(std::move(layers));
}

}  // namespace varnek
