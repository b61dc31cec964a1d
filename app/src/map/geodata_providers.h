#pragma once

#include "reactive/instance.h"
#include "reactive/provider_scope.h"
#include "services/aggregation/admin_intensity_forecast.h"

namespace varnek {

class EpicenterRegions;
class JmaGisCatalog;
class NoaaTsunamiGeo;
class StaticLayers;

// The shipped geodata and what is computed over it, as the map layers and the home screen's
// controller reach them. Each defaults to the process's one holder, loaded once for every
// scope; a test puts in its own.
extern const Provider<Instance<StaticLayers>> staticLayersProvider;
extern const Provider<Instance<NoaaTsunamiGeo>> noaaTsunamiGeoProvider;
extern const Provider<Instance<JmaGisCatalog>> jmaGisCatalogProvider;
// The epicentre regions that name where an earthquake is; the aggregation stores their ids.
extern const Provider<Instance<EpicenterRegions>> epicenterRegionsProvider;
// The regional intensity forecast: one for the process, over the administrative regions of
// the process's StaticLayers and the shipped amplification table.
extern const Provider<Instance<AdminIntensityForecast>> adminIntensityForecastProvider;

// What a forecast over the regions of `layers` and the shipped amplification table loads.
AdminIntensityForecast::Loader shippedForecastSources(StaticLayers& layers);

}  // namespace varnek
