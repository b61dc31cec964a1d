#include "services/aggregation/admin_intensity_forecast.h"

namespace varnek {

AdminIntensityForecast& AdminIntensityForecast::instance() {
    static AdminIntensityForecast forecast;
    return forecast;
}

std::optional<AdminForecastSummary> AdminIntensityForecast::summaryFor(
    const EarthquakeEvent&) const {
    // Not ready: no region has been loaded, so nothing is forecast.
    return std::nullopt;
}

}  // namespace varnek
