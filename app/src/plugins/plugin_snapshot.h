#pragma once

#include <QList>
#include <QString>

#include "plugins/protocol/plugin_event_data.h"
#include "plugins/protocol/plugin_station_data.h"
#include "reactive/provider_scope.h"

namespace varnek {

// One published item together with the plugin it came from.
template <class Item>
struct SourcedItem {
    QString pluginId{};
    QString pluginName{};  // the manifest name, or the plugin id when that is empty
    Item item{};
    QString id{};        // the item's id as the worker stores it
    bool alert = false;  // events and stations: the plugin may raise alerts
};

// What the enabled plugins publish at one moment. Readers keep the snapshot they were given.
struct PluginSnapshot {
    QList<SourcedItem<PluginEventData>> events{};
    QList<SourcedItem<PluginStationData>> stations{};
};

// The plugin runtime's current snapshot; replaced whole on every change.
class PluginSnapshotNotifier : public Notifier<PluginSnapshot> {
public:
    PluginSnapshotNotifier() : Notifier(std::make_shared<const PluginSnapshot>()) {}
};

extern const Provider<PluginSnapshotNotifier> pluginSnapshotProvider;

}  // namespace varnek
