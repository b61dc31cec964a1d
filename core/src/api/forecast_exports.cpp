#include "api/c_text.h"
#include "api/export_guard.h"
#include "api/forecast_request.h"
#include "json/read_error.h"
#include "json/schema.h"
#include "seismic/forecast.h"
#include "varnek_core.h"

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
