#include <string>
#include <tuple>
#include <vector>

#include "api/c_text.h"
#include "api/export_guard.h"
#include "json/read_error.h"
#include "json/schema.h"
#include "seismic/forecast.h"
#include "varnek_core.h"

namespace varnek_core::api::varnek_forecast_jma {

struct Req {
    double mjma = 0.0;
    double depth_km = 0.0;
    double lon = 0.0;
    double lat = 0.0;
    std::vector<seismic::forecast::ForecastRegion> regions;
};

}  // namespace varnek_core::api::varnek_forecast_jma

namespace varnek_core::json {

template <>
struct RecordSchema<seismic::forecast::ObservationPoint> {
    using T = seismic::forecast::ObservationPoint;
    static constexpr std::string_view name = "ObservationPoint";
    static constexpr auto fields =
        std::make_tuple(field("lon", &T::lon), field("lat", &T::lat), field("arv", &T::arv));
};

template <>
struct RecordSchema<seismic::forecast::ForecastRegion> {
    using T = seismic::forecast::ForecastRegion;
    static constexpr std::string_view name = "ForecastRegion";
    static constexpr auto fields = std::make_tuple(
        field("code", &T::code), field("name", &T::name), field("polygons", &T::polygons),
        field("points", &T::points), field("centroid", &T::centroid));
};

template <>
struct RecordSchema<api::varnek_forecast_jma::Req> {
    using T = api::varnek_forecast_jma::Req;
    static constexpr std::string_view name = "Req";
    static constexpr auto fields = std::make_tuple(
        field("mjma", &T::mjma), field("depth_km", &T::depth_km), field("lon", &T::lon),
        field("lat", &T::lat), field("regions", &T::regions));
};

template <>
struct RecordSchema<seismic::forecast::RegionForecast> {
    using T = seismic::forecast::RegionForecast;
    static constexpr std::string_view name = "RegionForecast";
    static constexpr auto fields = std::make_tuple(field("code", &T::code), field("name", &T::name),
                                                   field("intensity", &T::intensity));
};

template <>
struct RecordSchema<seismic::forecast::ForecastResult> {
    using T = seismic::forecast::ForecastResult;
    static constexpr std::string_view name = "ForecastResult";
    static constexpr auto fields =
        std::make_tuple(field("forecast", &T::forecast), field("warning_areas", &T::warning_areas));
};

}  // namespace varnek_core::json

extern "C" {

char* varnek_forecast_jma(const char* request, size_t len) {
    namespace api = varnek_core::api;
    namespace json = varnek_core::json;
    return api::guarded([&] {
        api::varnek_forecast_jma::Req req;
        try {
            req =
                json::read_document<api::varnek_forecast_jma::Req>(api::from_c_text(request, len));
        } catch (const json::ReadError& error) {
            return api::to_c_string(api::error_object(error.what()));
        }
        const auto result = varnek_core::seismic::forecast::forecast_jma_regions(
            req.mjma, req.depth_km, req.lon, req.lat, req.regions);
        return api::to_c_string(json::write_document(result));
    });
}

}  // extern "C"
