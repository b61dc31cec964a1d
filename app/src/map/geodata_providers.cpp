/*
 * Gives each geodata provider a default that ignores its scope and hands out a process-wide
 * object, so scopes that keep the defaults share one set of data. The forecast is built here on
 * its first read, with a loader over the shared static layers.
 */
#include "map/geodata_providers.h"

#include <qcoro/qcorofuture.h>

#include "geo_names/epicenter_regions.h"
#include "map/layers/bulletins/noaa_tsunami_geo.h"
#include "map/static_layers.h"
#include "seismology/admin_arv_table.h"
#include "services/bulletins/jma/jma_gis_catalog.h"

namespace varnek {
const Provider<Instance<StaticLayers>> staticLayersProvider{
    [](ProviderScope&) { return Instance<StaticLayers>::borrowing(StaticLayers::instance()); }};

const Provider<Instance<NoaaTsunamiGeo>> noaaTsunamiGeoProvider{
    [](ProviderScope&) { return Instance<NoaaTsunamiGeo>::borrowing(NoaaTsunamiGeo::instance()); }};

const Provider<Instance<JmaGisCatalog>> jmaGisCatalogProvider{
    [](ProviderScope&) { return Instance<JmaGisCatalog>::borrowing(JmaGisCatalog::instance()); }};

const Provider<Instance<EpicenterRegions>> epicenterRegionsProvider{[](ProviderScope&) {
    return Instance<EpicenterRegions>::borrowing(EpicenterRegions::instance());
}};

const Provider<Instance<AdminIntensityForecast>> adminIntensityForecastProvider{[](ProviderScope&) {
    // Never destroyed: a load may still be pending when statics are torn down.
    static auto* const forecast =
        new AdminIntensityForecast(shippedForecastSources(StaticLayers::instance()));
    return Instance<AdminIntensityForecast>::borrowing(*forecast);
}};

AdminIntensityForecast::Loader shippedForecastSources(StaticLayers& layers) {
    // The lambda holds a reference, so layers must outlive it. The coroutine reads layers again
    // after waiting, through the lambda object, so that object must also live until the load
    // finishes.
    return [&layers]() -> QCoro::Task<AdminForecastSources> {
        // Must finish before adminRegions() is read below.
        co_await layers.ensureAdminLoaded();
        AdminArvTable::Map amplification = co_await AdminArvTable::load();
        co_return AdminForecastSources{layers.adminRegions(), std::move(amplification)};
    };
}

}  // namespace varnek
