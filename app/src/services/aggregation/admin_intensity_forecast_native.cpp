// The forecast's round trip through the native core: the sites it hands over and
// the classes it reads back.
#include "services/aggregation/admin_intensity_forecast.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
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

// The classes as the core numbers them, with the value that ranks them.
struct SiteClass {
    const char* text;
    double value;
};
constexpr std::array<SiteClass, 10> kSiteClasses{{{"0", 0.0},
                                                  {"1", 1.0},
                                                  {"2", 2.0},
                                                  {"3", 3.0},
                                                  {"4", 4.0},
                                                  {"5-", 5.0},
                                                  {"5+", 5.5},
                                                  {"6-", 6.0},
                                                  {"6+", 6.5},
                                                  {"7", 7.0}}};

}  // namespace

bool AdminIntensityForecast::forecastNatively(const EarthquakeEvent& event,
                                              const std::vector<Candidate>& candidates,
                                              InsertionOrderedMap<QString>& classes) {
    NativeCore& core = *NativeCore::instance();
    if (core.forecastsSites()) {
        // Each candidate's site handed over as numbers: no text is written or read, which for a
        // few hundred regions cost more than estimating them. The classes are raised strongest
        // first, a class's regions in candidate order, as the core lists a request's regions.
        std::vector<double> lonLatArv;
        lonLatArv.reserve(3 * candidates.size());
        for (const Candidate& candidate : candidates) {
            lonLatArv.insert(lonLatArv.end(), {candidate.site.longitude, candidate.site.latitude,
                                               candidate.amplification});
        }
        const std::vector<std::uint8_t> numbers = core.forecastJmaSites(
            event.magnitude, event.depthKm, event.longitude, event.latitude, lonLatArv);
        const auto valueOf = [&](std::size_t i) {
            return numbers[i] < kSiteClasses.size() ? kSiteClasses[numbers[i]].value : 0.0;
        };
        std::vector<std::size_t> order(numbers.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return valueOf(a) > valueOf(b); });
        for (const std::size_t i : order) {
            if (valueOf(i) <= 0.0) {
                break;  // "0", and a number the core does not give, raise nothing
            }
            admin_forecast_classes::raise(classes, candidates[i].region->name,
                                          QString::fromLatin1(kSiteClasses[numbers[i]].text));
        }
        return true;
    }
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

    const nlohmann::json answer = core.forecastJma(request.dump());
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
