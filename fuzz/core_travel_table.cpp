// The travel-time table reader: a refused text keeps the table in force, and
// whatever was taken answers finite times and JSON reports.

#include <cmath>

#include "core_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using varnek::fuzz::promise;
    Core* core = varnek_core_new();
    const int32_t status =
        varnek_core_load_travel_table(core, reinterpret_cast<const char*>(data), size);
    promise(status == 0 || status == -2, "the load answers 0 or -2");
    varnek::fuzz::takeAnswer(varnek_core_table_info(core));
    varnek::fuzz::takeAnswer(varnek_core_table_load_report(core));
    for (const double distance : {0.0, 55.5, 700.0, 1.0e6}) {
        for (const int32_t phase : {0, 1}) {
            const double seconds = varnek_travel_time(core, 10.0, distance, phase);
            promise(!std::isnan(seconds), "a travel time is a number");
            const double radius = varnek_wave_radius(core, 0, 30'000, 10.0, phase);
            promise(!std::isnan(radius), "a wave radius is a number");
        }
    }
    varnek_core_free(core);
    return 0;
}
