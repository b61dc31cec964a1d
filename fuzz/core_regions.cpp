// The GeoJSON region reader and the naming over what it loaded. The first
// byte picks the region set and the source label; the rest is the GeoJSON.

#include <array>
#include <string_view>

#include "core_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using varnek::fuzz::promise;
    if (size == 0) {
        return 0;
    }
    static constexpr std::array<std::string_view, 4> kLabels{"JMA", "CENC", "CWA", "USGS"};
    const uint32_t kind = data[0] % 6;
    const std::string_view label = kLabels[(data[0] / 6) % kLabels.size()];
    Core* core = varnek_core_new();
    const int32_t status =
        varnek_core_load_regions(core, kind, reinterpret_cast<const char*>(data + 1), size - 1);
    promise(kind > 4 ? status == -2 : status == 0 || status == -3,
            "the load answers 0, or -2 / -3 for what it refuses");
    constexpr std::string_view kFallback = "fallback";
    for (const auto& [lon, lat] : {std::pair{135.0, 35.0}, std::pair{0.0, 0.0},
                                   std::pair{-180.0, 90.0}, std::pair{121.5, 25.0}}) {
        char* name = varnek_unify_hypo_center(core, lon, lat, label.data(), label.size(),
                                              kFallback.data(), kFallback.size());
        varnek_free_string(name);  // null only for a name holding a NUL
    }
    varnek_core_free(core);
    return 0;
}
