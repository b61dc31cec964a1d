#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "io/insertion_ordered_map.h"
#include "plugins/state/installed_plugin.h"
#include "plugins/state/plugin_state.h"

namespace varnek {

// The installed plugins for the user interface, in discovery order, with their run states.
struct PluginCatalog {
    QList<InstalledPlugin> plugins{};
    InsertionOrderedMap<PluginState> states{};  // by plugin id
    qint64 revision = 0;

    // The state of the id, else the default state (switched off, health disabled) of that id.
    PluginState stateOf(const QString& id) const;
    // The installed plugins that are switched on.
    qsizetype enabledCount() const;
    // The states in the map, installed or not, that are switched on and in error.
    qsizetype errorCount() const;
};

}  // namespace varnek
