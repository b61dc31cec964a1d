#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include "config/settings.h"

namespace varnek {

// The settings that follow the user's account between installations: 39 keys
// of settings.json, always in the same order.
class CloudPreferences {
public:
    static constexpr int kKeyCount = 39;

    // The synchronised keys of the settings, in their fixed order: booleans,
    // integers, real numbers and texts as JSON of those types.
    static nlohmann::ordered_json encode(const Settings& settings);

    // The SHA-256 of the encoded settings' compact JSON text, as 64 lower-case
    // hexadecimal digits. Real numbers are written as numberText writes them,
    // whole ones with ".0", so that a digest stored by any version compares
    // equal to one computed now for the same settings.
    static QString digest(const Settings& settings);
    // The compact text the digest is taken of.
    static QByteArray digestText(const Settings& settings);

    // The current settings with each synchronised key taken from the
    // service's map when its value has the right JSON type; other keys and
    // values of another type keep the local value. A language, basemap or
    // theme seed of another type than text or integer (null aside) fails
    // with TypeError.
    static Settings merge(const Settings& current, const nlohmann::json& cloud);
};

}  // namespace varnek
