// The forecast's round trip through the native core: the regions it hands over and
// the classes it reads back.
#include "services/aggregation/admin_intensity_forecast.h"

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "native/native_core.h"

namespace varnek {
namespace {

// Text members are taken as they are; any other value by its JSON text.
QString nativeForecastText(const nlohmann::json& item, const char* key, const QString& missing) {
    // A number 4 is returned as "4". A member that is present but null gives the text "null", not
    // the `missing` value.
    const auto member = item.find(key);
    if (member == item.end()) {
        return missing;
    }
    return QString::fromStdString(member->is_string() ? member->get<std::string>()
                                                      : member->dump());
}

// Our regions as the library keeps them, each with its amplification.
NativeForecastRegions nativeRegions(const QList<AdminRegion>& regions,
                                    const AdminArvTable::Map& amplification) {
    // Each end is the running total after its ring or region. Two regions, the first with rings of
    // 4 and 3 points and the second with one ring of 5, give ringEnds 4, 7, 12 and regionRingEnds
    // 2, 3.
    NativeForecastRegions flat;
    flat.regions.reserve(4 * std::size_t(regions.size()));
    flat.regionRingEnds.reserve(std::size_t(regions.size()));
    for (const AdminRegion& region : regions) {
        for (const geo_utils::Ring& ring : region.rings) {
            for (const LatLng& point : ring) {
                flat.points.insert(flat.points.end(), {point.longitude, point.latitude});
            }
            // Points are stored as longitude and latitude in turn, so half the array's size is the
            // number of points so far.
            flat.ringEnds.push_back(std::uint32_t(flat.points.size() / 2));
        }
        // Every region adds its four numbers and one ring end, even without rings. That keeps its
        // position equal to its index in the list, which forecastNear uses to find the name again.
        flat.regions.insert(flat.regions.end(),
                            {region.center.longitude, region.center.latitude, region.radiusKm,
                             amplification.value(region.name, 1.0)});
        flat.regionRingEnds.push_back(std::uint32_t(flat.ringEnds.size()));
    }
    return flat;
}

}  // namespace

void AdminIntensityForecast::handRegionsTo(NativeCore& core) {
    // A different serial means that other regions were handed over since. If the call throws, the
    // old number stays and the next forecast tries again.
    if (m_regionsHandedOver == 0 || core.forecastRegionsSerial() != m_regionsHandedOver) {
        m_regionsHandedOver = core.setForecastRegions(nativeRegions(m_regions, m_amplification));
    }
}

void AdminIntensityForecast::forecastNear(NativeCore& core, const EarthquakeEvent& event,
                                          InsertionOrderedMap<QString>& classes) {
    handRegionsTo(core);
    const std::vector<NativeRegionClass> reached =
        core.forecastJmaNear(event.magnitude, event.depthKm, event.longitude, event.latitude);
    // All indexes are checked before the first class is stored, so a bad one throws while
    // `classes` is still untouched and the formula can start from an empty map.
    for (const NativeRegionClass& region : reached) {
        if (region.region >= std::uint32_t(m_regions.size())) {
            throw NativeCoreError("varnek_forecast_jma_near named a region it was not given");
        }
    }
    // Several polygons may carry the same region name; raise leaves the strongest of their
    // classes.
    for (const NativeRegionClass& region : reached) {
        admin_forecast_classes::raise(classes, m_regions[region.region].name, region.intensity);
    }
}

bool AdminIntensityForecast::forecastInJson(NativeCore& core, const EarthquakeEvent& event,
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
        // The code is only the candidate's index as text. The answer is matched by name, so
        // nothing below reads it back.
        region["code"] = std::to_string(candidate.index);
        region["name"] = candidate.region->name.toStdString();
        // No outline is sent: the single point is the site candidatesFor chose, with that region's
        // amplification.
        region["polygons"] = Ordered::array();
        region["points"] = Ordered::array({std::move(point)});
        region["centroid"] = nullptr;
        regions.push_back(std::move(region));
    }
    request["regions"] = std::move(regions);

    const nlohmann::json answer = core.forecastJma(request.dump());
    const auto forecast = answer.find("forecast");
    // False sends compute on to the formula. An empty list is still an answer and returns true, so
    // no region is then forecast.
    if (forecast == answer.end() || !forecast->is_array()) {
        return false;
    }
    for (const nlohmann::json& item : *forecast) {
        // Entries that are not objects or have no name are skipped, and the rest of the answer
        // still counts.
        if (!item.is_object()) {
            continue;
        }
        const QString name = nativeForecastText(item, "name", QString());
        if (name.isEmpty()) {
            continue;
        }
        // A missing intensity reads as "0", which raise does not store.
        admin_forecast_classes::raise(classes, name,
                                      nativeForecastText(item, "intensity", QStringLiteral("0")));
    }
    return true;
}

}  // namespace varnek
