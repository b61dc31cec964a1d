#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>

#include "plugins/manifest/plugin_manifest.h"
#include "plugins/protocol/plugin_message.h"
#include "plugins/runtime/plugin_item_index.h"

namespace varnek {

// What changed in one kind's list since its changes were last taken.
struct PluginItemChanges {
    bool reshaped = false;        // items came, went or moved: earlier positions do not hold
    QList<qsizetype> replaced{};  // positions of items replaced in place, while not reshaped

    bool any() const { return reshaped || !replaced.isEmpty(); }
};

// The items one plugin's worker holds, each kind in the order received. Events, stations and
// overlays are held under "<plugin id>:<item id>", so that two plugins never share an id; a
// station without a kind takes "插件:<plugin id>". The other kinds keep their own ids.
struct PluginItemLists {
    // A plugin flooding one kind costs its own oldest items, never the program's memory.
    static constexpr qsizetype kMaxItemsPerKind = 10000;

    QList<PluginEventData> events{};
    QList<PluginStationData> stations{};
    QList<PluginOverlayData> overlays{};
    QList<PluginCardData> cards{};
    QList<PluginMetricData> metrics{};
    QList<PluginTileData> tiles{};
    QList<PluginActionData> actions{};
    QList<PluginNotificationData> notifications{};

    // What a delivery reports as the plugin's item count: tiles and actions are not counted.
    qsizetype countedItems() const;

    // Merges one message of the plugin: a snapshot first empties each kind it brings, a patch
    // replaces the first held item of an id and appends the others. Kinds the manifest does not
    // declare are dropped; overlays are held without the overlay permission (publishing decides).
    // The rules apply when the manifest declares them. Answers the lines to log, in order: the
    // message's own, then one warning for each kind that went over its limit.
    QList<PluginLogData> apply(const PluginMessage& message, const PluginManifest& manifest);

    struct Changes {
        PluginItemChanges events{};
        PluginItemChanges stations{};
        PluginItemChanges overlays{};
        PluginItemChanges cards{};
        PluginItemChanges metrics{};
        PluginItemChanges tiles{};
        PluginItemChanges actions{};
        PluginItemChanges notifications{};
    };
    // What changed since the last time, for a reader that copies the lists to update only that.
    Changes takeChanges() { return std::exchange(m_changes, {}); }

private:
    void applyRule(const PluginRuleData& rule);

    struct Indexes {
        PluginItemIndex events{};
        PluginItemIndex stations{};
        PluginItemIndex overlays{};
        PluginItemIndex cards{};
        PluginItemIndex metrics{};
        PluginItemIndex tiles{};
        PluginItemIndex actions{};
        PluginItemIndex notifications{};
    };
    Indexes m_indexes;
    Changes m_changes;
};

}  // namespace varnek
