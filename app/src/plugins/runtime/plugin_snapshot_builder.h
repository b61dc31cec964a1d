#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "plugins/manifest/plugin_manifest.h"
#include "plugins/plugin_snapshot.h"
#include "plugins/runtime/plugin_item_lists.h"
#include "plugins/runtime/plugin_snapshot_kind.h"

namespace varnek {

// Builds the snapshot of what the enabled plugins hold, each kind remade only where it changed.
class PluginSnapshotBuilder {
public:
    // One enabled plugin, in snapshot order.
    struct Source {
        QString id;
        QString name;  // as the snapshot shows it
        bool alert;    // its events and stations may raise alerts
        const PluginManifest* manifest;
        const PluginItemLists* items;
        PluginItemLists::Changes changes;  // taken since the last build
    };

    std::shared_ptr<const PluginSnapshot> build(const QList<Source>& sources);
    // Forgets what was built: the next build makes every list anew.
    void reset();

private:
    PluginSnapshotKind<PluginEventData> m_events;
    PluginSnapshotKind<PluginStationData> m_stations;
    PluginSnapshotKind<PluginOverlayData> m_overlays;
    PluginSnapshotKind<PluginCardData> m_cards;
    PluginSnapshotKind<PluginMetricData> m_metrics;
    PluginSnapshotKind<PluginTileData> m_tiles;
    PluginSnapshotKind<PluginActionData> m_actions;
    PluginSnapshotKind<PluginNotificationData> m_notifications;
};

}  // namespace varnek
