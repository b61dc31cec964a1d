/*
 * Binds the JSON keys of the forecast request and answer to the members of the seismic types, so
 * that the generic json readers and writers can handle them. Code that reads or writes these types
 * through json has to include this header first, since a specialisation must be declared before
 * its first use.
 */
#pragma once

// The request and answer of varnek_forecast_jma as JSON records.

#include <string_view>
#include <tuple>
#include <vector>

#include "json/schema.h"
#include "seismic/forecast.h"

namespace varnek_core::api::varnek_forecast_jma {

// varnek_forecast_jma keeps one of these per thread and reads each request into the same object,
// so the storage of regions carries over from call to call.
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

// The 14-byte minimum in the forecast export counts the first four fields in this order, without
// centroid; a change to the fields has to be weighed there too.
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

// write_entry in the forecast export writes these three keys by hand in the same order, so a key
// changed here must be changed there as well.
template <>
struct RecordSchema<seismic::forecast::RegionForecast> {
    using T = seismic::forecast::RegionForecast;
    static constexpr std::string_view name = "RegionForecast";
    static constexpr auto fields = std::make_tuple(field("code", &T::code), field("name", &T::name),
                                                   field("intensity", &T::intensity));
};

// A region that warns appears in both lists, once under forecast and again under warning_areas;
// write_answer has to keep the same keys and order.
template <>
struct RecordSchema<seismic::forecast::ForecastResult> {
    using T = seismic::forecast::ForecastResult;
    static constexpr std::string_view name = "ForecastResult";
    static constexpr auto fields =
        std::make_tuple(field("forecast", &T::forecast), field("warning_areas", &T::warning_areas));
};

}  // namespace varnek_core::json
