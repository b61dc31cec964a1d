/*
 * Reads a scalar grid from JSON, traces it at the given level and answers the segments as nested
 * arrays. Unreadable grid text gives an error object, while a grid that yields no segments gives
 * an empty array.
 */
#include "api/c_text.h"
#include "api/export_guard.h"
#include "json/number_pair.h"
#include "map/contour_json.h"
#include "varnek_core.h"

namespace api = varnek_core::api;
namespace contour = varnek_core::map::contour;
namespace json = varnek_core::json;

extern "C" {

char* varnek_contour(const char* grid_text, size_t len, double level) {
    return api::guarded([&] {
        contour::ScalarGrid grid;
        try {
            grid = json::read_document<contour::ScalarGrid>(api::from_c_text(grid_text, len));
        } catch (const json::ReadError& error) {
            return api::to_c_string(api::error_object(error.what()));
        }
        json::Writer writer;
        writer.begin_array();
        for (const contour::Segment& segment : contour::contour_segments(grid, level)) {
            writer.begin_array();
            // Longitude comes first in each pair, so a segment from 139 E 35 N to 140 E 36 N is
            // nested as [[139,35],[140,36]].
            for (const varnek_core::geo::LonLat& end : segment) {
                json::write_number_pair(writer, end.lon, end.lat);
            }
            writer.end_array();
        }
        writer.end_array();
        return api::to_c_string(writer.text());
    });
}

}  // extern "C"
