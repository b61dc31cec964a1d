// The forecast's round trip through the native core: the request it sends and
// the class list it reads back.
#include "services/aggregation/admin_intensity_forecast.h"

#include <string>

#include <nlohmann/json.hpp>

#include "native/native_core.h"

namespace varnek {
namespace {

// Text members are taken as they are; any other value by its JSON text.
QString nativeForecastText(const nlohmann::json& item, const char* key, const QString& missing) {
    const auto member = item.find(key);
    if (member == item.end()) {
        return missing;
    }
    return QString::fromStdString(member->is_string() ? member->get<std::string>()
                                                      : member->dump());
}

}  // namespace

bool AdminIntensityForecast::forecastNatively(const EarthquakeEvent& event,
                                              const std::vector<Candidate>& candidates,
                                              InsertionOrderedMap<QString>& classes) {
    using Ordered = nlohmann::ordered_json;
    Ordered request = Ordered::object();
    request["mjma"] = event.magnitude;
    request["depth_km"] = event.depthKm;
    request["lon"] = event.longitude;
    request["lat"] = event.latitude;
    Ordered regions = Ordered::array();
    for (const Candidate& candidate : candidates) {
        Ordered point = Ordered::object();
        point["lon"] = candidate.site.longitude;
        point["lat"] = candidate.site.latitude;
        point["arv"] = candidate.amplification;
        Ordered region = Ordered::object();
        region["code"] = std::to_string(candidate.index);
        region["name"] = candidate.region->name.toStdString();
        region["polygons"] = Ordered::array();
        region["points"] = Ordered::array({std::move(point)});
        region["centroid"] = nullptr;
        regions.push_back(std::move(region));
    }
    request["regions"] = std::move(regions);

    const nlohmann::json answer = NativeCore::instance()->forecastJma(request.dump());
    const auto forecast = answer.find("forecast");
    if (forecast == answer.end() || !forecast->is_array()) {
        return false;
    }
    for (const nlohmann::json& item : *forecast) {
        if (!item.is_object()) {
            continue;
        }
        const QString name = nativeForecastText(item, "name", QString());
        if (name.isEmpty()) {
            continue;
        }
        admin_forecast_classes::raise(classes, name,
                                      nativeForecastText(item, "intensity", QStringLiteral("0")));
    }
    return true;
}

}  // namespace varnek
