#pragma once

#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "models/noaa_tsunami_message.h"
#include "services/bulletins/noaa_fetch.h"

// The NOAA tsunami messages of the feed in their JSON form.
namespace varnek::noaa_tsunami_wire {

// The resource's object: its time and every message, cancelled ones only when asked. Data
// that is not an object and any malformed message fail the whole read.
NoaaFetch noaaFetchFromFeed(const std::optional<nlohmann::json>& data, bool includeCancelled);

// One message object. A missing, null or mistyped required member, a centre, level or status
// that is not one of their names, or a time beyond the calendar's range fails with a format
// error naming the key; members kept only for the service's own checks are checked and
// dropped.
NoaaTsunamiMessage noaaTsunamiMessageFromFeed(const nlohmann::json& object);

}  // namespace varnek::noaa_tsunami_wire
