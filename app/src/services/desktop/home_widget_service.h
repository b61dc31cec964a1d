#pragma once

#include <QDateTime>
#include <QList>

#include <nlohmann/json.hpp>

#include "models/earthquake_event.h"
#include "models/tsunami_alert.h"

namespace varnek {

namespace home_widget_service {

// The home-screen summary of the live state: the newest earthquakes, the tsunami situation and
// up to three rows that need attention. Keys in a fixed order; fixed texts in Chinese; clock
// texts in China time (UTC+8) whatever the computer's zone.
nlohmann::ordered_json buildHomeWidgetPayload(const QList<EarthquakeEvent>& activeEews,
                                              const QList<TsunamiAlert>& tsunamiAlerts,
                                              const QList<EarthquakeEvent>& events,
                                              const QDateTime& now);

}  // namespace home_widget_service

// Where the summary goes. This platform has no home-screen summary view, so nothing is stored
// or sent and every push answers false.
class HomeWidgetService {
public:
    static HomeWidgetService& instance();

    virtual ~HomeWidgetService() = default;
    virtual bool push(const nlohmann::ordered_json& payload);
};

}  // namespace varnek
