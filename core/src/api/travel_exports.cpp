/*
 * Loads the travel-time table into the Core, reports on it and answers travel times and wave radii
 * from it. Loading comes first, as the queries read the table the Core holds. The skipped lines of
 * the last text are kept apart from the table, so the load report can describe a text that was
 * refused while an earlier table stays in use.
 */
#include <algorithm>

#include "api/c_text.h"
#include "api/core_handle.h"
#include "api/export_guard.h"
#include "json/writer.h"
#include "seismic/travel_time.h"
#include "varnek_core.h"

namespace tt = varnek_core::seismic::travel_time;
using varnek_core::api::guarded;

namespace {

// Only 1 selects S; every other value, such as 0, 2 or -1, falls back to P without an error.
tt::Phase export_phase(int32_t phase) {
    return phase == 1 ? tt::Phase::S : tt::Phase::P;
}

}  // namespace

extern "C" {

int32_t varnek_core_load_travel_table(Core* core, const char* text, size_t len) {
    return guarded([&]() -> int32_t {
        if (core == nullptr) {
            return -1;
        }
        std::vector<tt::SkippedLine> skipped;
        tt::TravelTimeTable table =
            tt::parse_travel_time_table(varnek_core::api::from_c_text(text, len), &skipped);
        // The skipped lines are stored before the table is judged, so a refused text still leaves
        // its report. The table itself is replaced only once it has loaded.
        core->travel_table_skipped = std::move(skipped);
        if (!table.loaded()) {
            return -2;
        }
        core->travel_table = std::move(table);
        return 0;
    });
}

char* varnek_core_table_info(const Core* core) {
    return guarded([&] {
        varnek_core::json::Writer writer;
        writer.begin_object();
        writer.key("loaded");
        // Without a Core the answer has the loaded key alone and no max_distance_km, so a reader
        // must not count on the second key.
        if (core == nullptr) {
            writer.boolean(false);
        } else {
            const tt::TravelTimeTable& table = core->travel_table;
            writer.boolean(table.loaded());
            writer.key("max_distance_km");
            // Calling back() on an empty vector is undefined, so a table without distances reports
            // 0.
            writer.number(table.distances.empty() ? 0.0 : table.distances.back());
        }
        writer.end_object();
        return varnek_core::api::to_c_string(writer.text());
    });
}

char* varnek_core_table_load_report(const Core* core) {
    return guarded([&] {
        // Enough lines to find a systematic fault without answering a megabyte
        // for a text that is garbage throughout.
        constexpr std::size_t kListedLines = 20;
        varnek_core::json::Writer writer;
        writer.begin_object();
        writer.key("skipped");
        const std::size_t count = core == nullptr ? 0 : core->travel_table_skipped.size();
        // This is the full count, not the number listed: 500 skipped lines give 500 here and 20
        // entries under lines. A null Core gives 0 and an empty list.
        writer.unsigned_integer(count);
        writer.key("lines");
        writer.begin_array();
        for (std::size_t i = 0; i < std::min(count, kListedLines); ++i) {
            const tt::SkippedLine& skipped = core->travel_table_skipped[i];
            writer.begin_object();
            writer.key("line");
            writer.unsigned_integer(skipped.line);
            writer.key("why");
            writer.string(skipped.why);
            writer.end_object();
        }
        writer.end_array();
        writer.end_object();
        return varnek_core::api::to_c_string(writer.text());
    });
}

double varnek_travel_time(const Core* core, double depth_km, double distance_km, int32_t phase) {
    return guarded([&] {
        // The null test has to come before the table is reached through the pointer; -1 marks the
        // missing Core, here and in varnek_wave_radius.
        return core == nullptr ? -1.0
                               : tt::travel_time(core->travel_table, depth_km, distance_km,
                                                 export_phase(phase));
    });
}

double varnek_wave_radius(const Core* core, int64_t origin_ms, int64_t now_ms, double depth_km,
                          int32_t phase) {
    return guarded([&] {
        return core == nullptr ? -1.0
                               : tt::wave_radius(core->travel_table, origin_ms, now_ms, depth_km,
                                                 export_phase(phase));
    });
}

}  // extern "C"
