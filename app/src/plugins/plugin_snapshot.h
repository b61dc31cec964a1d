#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "plugins/protocol/plugin_card_data.h"
#include "plugins/protocol/plugin_event_data.h"
#include "plugins/protocol/plugin_metric_data.h"
#include "plugins/protocol/plugin_offer_data.h"
#include "plugins/protocol/plugin_overlay_data.h"
#include "plugins/protocol/plugin_station_data.h"

namespace varnek {

// One published item together with the plugin it came from.
template <class Item>
struct SourcedItem {
    QString pluginId{};
    QString pluginName{};  // the manifest name, or the plugin id when that is empty
    Item item{};
    QString id{};        // the item's id as the worker stores it
    bool alert = false;  // events and stations: the plugin may raise alerts; else false

    bool operator==(const SourcedItem&) const = default;
};

// What the enabled plugins publish at one moment. Only the runtime builds one; readers keep
// the snapshot they were given, and its lists never change.
struct PluginSnapshot {
    QList<SourcedItem<PluginEventData>> events{};
    QList<SourcedItem<PluginStationData>> stations{};
    QList<SourcedItem<PluginOverlayData>> overlays{};
    QList<SourcedItem<PluginCardData>> cards{};
    QList<SourcedItem<PluginMetricData>> metrics{};
    QList<SourcedItem<PluginTileData>> tiles{};
    QList<SourcedItem<PluginActionData>> actions{};
    QList<SourcedItem<PluginNotificationData>> notifications{};

    qsizetype totalItems() const {
        return events.size() + stations.size() + overlays.size() + cards.size() + metrics.size() +
               tiles.size() + actions.size() + notifications.size();
    }

    bool operator==(const PluginSnapshot&) const = default;
};

}  // namespace varnek
