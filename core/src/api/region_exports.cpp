#include "api/c_text.h"
#include "api/core_handle.h"
#include "api/export_guard.h"
#include "geocode/region_db.h"
#include "varnek_core.h"

using varnek_core::api::from_c_text;
using varnek_core::api::guarded;

extern "C" {

int32_t varnek_core_load_regions(Core* core, uint32_t kind, const char* geojson, size_t len) {
    return guarded([&]() -> int32_t {
        if (core == nullptr) {
            return -1;
        }
        if (kind >= varnek_core::geocode::RegionDb::kSetCount) {
            return -2;
        }
        const auto loaded = core->region_db.load(kind, from_c_text(geojson, len));
        return loaded.error ? -3 : 0;
    });
}

char* varnek_unify_hypo_center(const Core* core, double longitude, double latitude,
                               const char* label, size_t label_len, const char* fallback,
                               size_t fallback_len) {
    return guarded([&] {
        const std::string fallback_name = from_c_text(fallback, fallback_len);
        if (core == nullptr) {
            return varnek_core::api::to_c_string(fallback_name);
        }
        // A name holding a NUL (copied from the caller or read from GeoJSON's
        // escape for it) cannot be returned and comes back as null.
        return varnek_core::api::to_c_string(core->region_db.unify(
            longitude, latitude, from_c_text(label, label_len), fallback_name));
    });
}

}  // extern "C"
