/*
 * Offers the intensity calculations as plain C functions that pass their numbers on unchanged
 * inside the guard. None takes a Core, so they work without a handle.
 */
#include "api/c_text.h"
#include "api/export_guard.h"
#include "seismic/intensity.h"
#include "varnek_core.h"

namespace intensity = varnek_core::seismic::intensity;
using varnek_core::api::guarded;

extern "C" {

int32_t varnek_max_intensity(double magnitude, double distance_km) {
    return guarded([&] { return intensity::max_intensity(magnitude, distance_km); });
}

int32_t varnek_max_intensity_wechat(double magnitude, double depth_km) {
    return guarded([&] { return intensity::max_intensity_wechat(magnitude, depth_km); });
}

// Unlike the other four, this one answers a text, which the caller releases with
// varnek_free_string.
char* varnek_max_shindo_jma(double mjma, double depth_km, double amplification) {
    return guarded([&] {
        return varnek_core::api::to_c_string(
            intensity::max_shindo_jma(mjma, depth_km, amplification));
    });
}

// Longitude precedes latitude for both places; all six arguments are doubles, so a swapped pair
// compiles without complaint.
double varnek_pga400(double mjma, double depth_km, double epicenter_lon, double epicenter_lat,
                     double site_lon, double site_lat) {
    return guarded([&] {
        return intensity::pga400(mjma, depth_km, epicenter_lon, epicenter_lat, site_lon, site_lat);
    });
}

double varnek_pga_to_shindo(double pga_gal) {
    return guarded([&] { return intensity::pga_to_shindo(pga_gal); });
}

}  // extern "C"
