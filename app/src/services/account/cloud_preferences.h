#pragma once

#include <nlohmann/json_fwd.hpp>

#include "config/settings.h"

namespace varnek {

// The settings that follow the user's account between installations.
class CloudPreferences {
public:
    // The current settings with each synchronised key taken from the
    // service's map when its value has the right JSON type; other keys and
    // values of another type keep the local value. A language, basemap or
    // theme seed of another type than text or integer (null aside) fails
    // with TypeError.
    static Settings merge(const Settings& current, const nlohmann::json& cloud);
};

}  // namespace varnek
