/*
 * Assembles one immutable snapshot from the item lists of the given plugins, one list per kind.
 * For each kind, partsOf picks the plugins that publish it and points at their items and changes,
 * and that kind's PluginSnapshotKind member decides whether to reuse, patch or remake its list.
 * Those members remember the last build, so the changes passed in must cover exactly the time
 * since then.
 */
#include "plugins/runtime/plugin_snapshot_builder.h"

#include <algorithm>

namespace varnek {

namespace {

using Source = PluginSnapshotBuilder::Source;

// The sources that publish the kind, with their items and changes of it.
template <class Item>
QList<typename PluginSnapshotKind<Item>::Part> partsOf(
    const QList<Source>& sources, QList<Item> PluginItemLists::*items,
    PluginItemChanges PluginItemLists::Changes::*changes, bool publishes(const PluginManifest&),
    bool alerts) {
    // The parts hold pointers into the sources, which must therefore stay unchanged until the
    // kind's build returns. The order of the sources is kept.
    QList<typename PluginSnapshotKind<Item>::Part> parts;
    for (const Source& source : sources) {
        if (publishes(*source.manifest)) {
            parts.append({&source.id, &source.name, alerts && source.alert, &(source.items->*items),
                          &(source.changes.*changes)});
        }
    }
    return parts;
}

// The capability is a template argument so that each instance is a plain function that partsOf can
// take as its filter.
template <PluginCapability capability>
bool declares(const PluginManifest& manifest) {
    return manifest.has(capability);
}

// Declaring the capability is not enough; the manifest must also hold the overlay permission.
bool showsOverlays(const PluginManifest& manifest) {
    return manifest.has(PluginCapability::overlay) && manifest.permissions.overlay;
}

}  // namespace

std::shared_ptr<const PluginSnapshot> PluginSnapshotBuilder::build(const QList<Source>& sources) {
    using Lists = PluginItemLists;
    using Changes = PluginItemLists::Changes;
    auto snapshot = std::make_shared<PluginSnapshot>();
    snapshot->events = m_events.build(partsOf(sources, &Lists::events, &Changes::events,
                                              declares<PluginCapability::events>, true));
    snapshot->stations = m_stations.build(partsOf(sources, &Lists::stations, &Changes::stations,
                                                  declares<PluginCapability::stations>, true));
    snapshot->overlays = m_overlays.build(
        partsOf(sources, &Lists::overlays, &Changes::overlays, showsOverlays, false));
    // Higher priority comes first, and the stable sort keeps plugin and item order among equals:
    // priorities 1, 5, 5 from plugins A, B, C give B, C, A. Because an order is given, any change
    // to the cards remakes the whole list.
    snapshot->cards = m_cards.build(
        partsOf(sources, &Lists::cards, &Changes::cards, declares<PluginCapability::cards>, false),
        [](QList<SourcedItem<PluginCardData>>& cards) {
            std::stable_sort(cards.begin(), cards.end(), [](const auto& a, const auto& b) {
                return a.item.priority > b.item.priority;
            });
        });
    snapshot->metrics = m_metrics.build(partsOf(sources, &Lists::metrics, &Changes::metrics,
                                                declares<PluginCapability::metrics>, false));
    snapshot->tiles = m_tiles.build(
        partsOf(sources, &Lists::tiles, &Changes::tiles, declares<PluginCapability::tiles>, false));
    snapshot->actions = m_actions.build(partsOf(sources, &Lists::actions, &Changes::actions,
                                                declares<PluginCapability::actions>, false));
    snapshot->notifications =
        m_notifications.build(partsOf(sources, &Lists::notifications, &Changes::notifications,
                                      declares<PluginCapability::notifications>, false));
    return snapshot;
}

// A kind compares plugin ids, item counts and reported changes, so a new plugin name or alert flag
// alone does not reach its list until a reset.
void PluginSnapshotBuilder::reset() {
    m_events.reset();
    m_stations.reset();
    m_overlays.reset();
    m_cards.reset();
    m_metrics.reset();
    m_tiles.reset();
    m_actions.reset();
    m_notifications.reset();
}

}  // namespace varnek
