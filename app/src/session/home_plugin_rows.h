#pragma once

#include <QtGlobal>

#include "models/earthquake_event.h"
#include "models/station.h"
#include "plugins/plugin_snapshot.h"

namespace varnek::home_plugin_rows {

// A plugin's event as the home screen lists it: id "plugin:<plugin id>:<item id>", the place
// after the plugin name in brackets, missing times taken as nowMs. Only a plugin with the alert
// permission can publish an early warning; without it the event is a plain report.
EarthquakeEvent toEvent(const SourcedItem<PluginEventData>& sourced, qint64 nowMs);

// A plugin's station: id "<plugin id>:<item id>", so two plugins never share a station; an empty
// kind becomes "插件:<plugin id>".
Station toStation(const SourcedItem<PluginStationData>& sourced);

}  // namespace varnek::home_plugin_rows
