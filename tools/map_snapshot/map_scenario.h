#pragma once

#include "config/settings.h"
#include "map_scenario_bulletins.h"
#include "models/earthquake_event.h"
#include "models/station.h"
#include "models/tsunami_alert.h"
#include "models/viewport.h"
#include "services/hypo/hypo_estimate.h"
#include "services/hypo/hypo_trigger.h"
#include "services/products/cenc/cenc_service.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <nlohmann/json.hpp>

namespace varnek {

class ProviderScope;

// A named situation on the map, read from scenarios/<name>.json:
//   "camera": {"lat", "lon", "zoom"}          the camera request (default: the map's own start)
//   "settings": {...}                          settings.json keys over the defaults
//   "instant": "2024-01-01T00:00:30.000Z"      the wall clock (default 2024-01-01T00:00:00Z)
//   "events", "activeEews": [event...]         {"id", "lat", "lon", "depth", "magnitude",
//                                               "originTime", "reportTime", "source",
//                                               "reportNum", "isEew", "cancelled", "condition",
//                                               "kind", "maxShindo", "hypoCenter"}
//   "seededStations": {"count", "seed", "south", "north", "west", "east", "strongShare",
//                      "clearOf": {"lat", "lon", "degrees"}}   generated stations, first
//   "stations": [{"id", "name", "lat", "lon", "kind", "pga", "shindo"}...]   after them
//   "estimate": {"lat", "lon", "depth", "magnitude", "originTime", "estimatedAt", "id",
//                "reportNum", "triggers": [trigger...], "siblings": [estimate...]}
//   "triggers": [{"stationId", "lat", "lon", "network"}...]   confirmed shake triggers
//   "tsunami": [{"eventId", "source", "issueTime", "serial", "level", "headline", "regions",
//                "cancelled", "drill", "areas": [{"name", "section"}...],
//                "stations": [{"name", "code", "areaCode", "maxHeight", "currentHeight",
//                              "maxHeightCondition", "currentCondition", "offshore"}...]}...]
//                                              the live tsunami bulletins
//   official bulletins: see ScenarioBulletins
//   "cenc": {"event": {...}, "report": {...}}  the latest CENC report, as the feed writes it
//   "plugins": [{"manifest", "data"}...]       folder plugins run by the real runtime
struct MapScenario {
    std::optional<Viewport> camera;
    Settings settings;
    qint64 instantMs = 0;
    QList<EarthquakeEvent> events;
    QList<EarthquakeEvent> activeEews;
    QList<Station> stations;
    std::optional<HypoEstimate> estimate;
    QList<HypoTrigger> triggers;
    QList<TsunamiAlert> tsunami;
    ScenarioBulletins bulletins;
    std::optional<CencProduct> cenc;
    nlohmann::json plugins = nlohmann::json::array();

    // Throws std::runtime_error naming the file and what is wrong.
    static MapScenario read(const QString& path);
    // Puts everything but the camera into the scope's providers.
    void publish(ProviderScope& scope) const;
};

namespace map_scenario {

QString scenariosDir();
// The scenario names in the folder, sorted.
QStringList names();

}  // namespace map_scenario
}  // namespace varnek
