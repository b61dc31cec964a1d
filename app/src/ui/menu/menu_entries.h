#pragma once

#include <QList>
#include <QString>

namespace varnek {

struct CloudPolicy;

// The menu's entries: everything of the program without a place in the navigation rail.
enum class MenuEntry {
    settings,
    notifications,
    mapInfo,
    terms,
    sourceStatus,
    plugins,
    dmdata,
    drill,
    cencIntensity,
    jmaShindo,
    shakeMap,
    typhoon,
    localStations,
    live,
    momentTensor,
};

enum class MenuGroup { frequentlyUsed, dataAndTools, liveAndAdvanced };

// Stable names of entries and groups ("sourceStatus", "dataAndTools"), for object names.
QString menuKey(MenuEntry entry);
QString menuKey(MenuGroup group);

struct MenuGroupEntries {
    MenuGroup group;
    QList<MenuEntry> entries;  // in menu order
};

// The groups and entries the policy lets the menu show. Settings and the terms of use are
// always there; "Data & tools" stays even when empty, "Live & advanced" only with an entry.
// Without localStations the local-stations entry never shows. The ShakeMap and intensity
// database entries follow their feature alone: a paused source pauses the opened page instead.
QList<MenuGroupEntries> menuGroups(const CloudPolicy& policy, bool localStations);

}  // namespace varnek
