#pragma once

#include <QList>

#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "models/tsunami_alert.h"

// The tsunami warnings of China's marine forecast centre in the feed's JSON form.
namespace varnek::nmefc_alert_wire {

// How many warnings show their coastal regions.
inline constexpr int kCoastalRowLimit = 6;

// One alert (source "NMEFC") per element, in order. With coastalRows, the first six warnings
// that are not cancelled carry their "regions"; no other element's "regions" is read. Data
// that is not a list and any malformed element fail the whole list.
QList<TsunamiAlert> nmefcAlertsFromFeed(const std::optional<nlohmann::json>& data,
                                        bool coastalRows);

}  // namespace varnek::nmefc_alert_wire
