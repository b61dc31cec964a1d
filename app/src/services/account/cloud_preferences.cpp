#include "services/account/cloud_preferences.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/json_members.h"

namespace varnek {

namespace {

using nlohmann::json;
using Changes = Settings::Changes;

template <typename T>
struct Key {
    const char* name;
    std::optional<T> Changes::*field;
};

// The synchronised settings by the type their cloud value must have.
constexpr Key<QString> kTextKeys[] = {
    {"appLanguage", &Changes::appLanguage},
    {"basemap", &Changes::basemap},
};
constexpr Key<bool> kBooleanKeys[] = {
    {"autoZoom", &Changes::autoZoom},
    {"soundEnabled", &Changes::soundEnabled},
    {"showFault", &Changes::showFault},
    {"showBoundary", &Changes::showBoundary},
    {"showTsunamiArea", &Changes::showTsunamiArea},
    {"showPWave", &Changes::showPWave},
    {"showSWave", &Changes::showSWave},
    {"showStationLayer", &Changes::showStationLayer},
    {"showCityLabels", &Changes::showCityLabels},
    {"showShindoRanking", &Changes::showShindoRanking},
    {"showShindoLegend", &Changes::showShindoLegend},
    {"showWaveCountdown", &Changes::showWaveCountdown},
    {"showStationLabels", &Changes::showStationLabels},
    {"hideStationOnEew", &Changes::hideStationOnEew},
    {"showQuakeInfoInEewView", &Changes::showQuakeInfoInEewView},
    {"showKnet", &Changes::showKnet},
    {"showSnet", &Changes::showSnet},
    {"showSeisjs", &Changes::showSeisjs},
    {"showPalert", &Changes::showPalert},
    {"showKma", &Changes::showKma},
    {"showNmefcTsunami", &Changes::showNmefcTsunami},
    {"showJmaTsunami", &Changes::showJmaTsunami},
    {"showNoaaTsunami", &Changes::showNoaaTsunami},
    {"showCancelledTsunami", &Changes::showCancelledTsunami},
    {"hypoEnabled", &Changes::hypoEnabled},
    {"ttsVerbose", &Changes::ttsVerbose},
};
constexpr Key<double> kNumberKeys[] = {
    {"soundQuakeInfoThreshold", &Changes::soundQuakeInfoThreshold},
    {"soundShindo0", &Changes::soundShindo0},
    {"soundShindo1", &Changes::soundShindo1},
    {"soundShindo2", &Changes::soundShindo2},
    {"ttsRate", &Changes::ttsRate},
    {"ttsPitch", &Changes::ttsPitch},
    {"ttsVolume", &Changes::ttsVolume},
    {"stationMinShindo", &Changes::stationMinShindo},
};
// Any number, truncated toward zero.
constexpr Key<qint64> kTruncatedKeys[] = {
    {"soundPga1", &Changes::soundPga1},
    {"soundPga2", &Changes::soundPga2},
};

const json* present(const json& cloud, const char* key) {
    return json_members::memberOf(cloud, key);
}

qint64 truncated(double value) {
    // 2^63 as a double; anything at or beyond it saturates instead of overflowing.
    constexpr double kLimit = 9'223'372'036'854'775'808.0;
    if (value >= kLimit) {
        return std::numeric_limits<qint64>::max();
    }
    if (value <= -kLimit) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(std::trunc(value));
}

}  // namespace

Settings CloudPreferences::merge(const Settings& current, const json& cloud) {
    json_members::requireObject(cloud, "cloud settings");
    Changes changes;
    for (const Key<QString>& key : kTextKeys) {
        if (const json* value = present(cloud, key.name)) {
            changes.*key.field = json_members::textValue(*value, key.name);
        }
    }
    if (const json* seed = present(cloud, "themeSeed")) {
        changes.themeSeed = json_members::integerValue(*seed, "themeSeed");
    }
    for (const Key<bool>& key : kBooleanKeys) {
        if (const json* value = present(cloud, key.name); value && value->is_boolean()) {
            changes.*key.field = value->get<bool>();
        }
    }
    for (const Key<double>& key : kNumberKeys) {
        if (const json* value = present(cloud, key.name); value && value->is_number()) {
            changes.*key.field = value->get<double>();
        }
    }
    for (const Key<qint64>& key : kTruncatedKeys) {
        if (const json* value = present(cloud, key.name); value && value->is_number()) {
            changes.*key.field = value->is_number_integer() && !value->is_number_unsigned()
                                     ? value->get<qint64>()
                                     : truncated(value->get<double>());
        }
    }
    return current.copyWith(changes);
}

}  // namespace varnek
