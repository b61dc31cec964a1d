#pragma once

#include <nlohmann/json_fwd.hpp>

#include "models/tsunami_alert.h"

// The JMA tsunami bulletins of the feed in their JSON form.
namespace varnek::tsunami_alert_wire {

// One bulletin object. A missing, null or mistyped required member, a malformed area or
// station, or a time beyond the calendar's range fails with a format error naming the key;
// members kept only for the service's own checks are checked and dropped.
TsunamiAlert tsunamiAlertFromFeed(const nlohmann::json& object);

}  // namespace varnek::tsunami_alert_wire
