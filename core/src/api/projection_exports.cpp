/*
 * Projects a list of longitude and latitude points through a viewport and answers an array of [x,
 * y] pairs. Points and viewport arrive together in one JSON document, and a fault in either gives
 * an error object in place of the whole answer.
 */
#include <tuple>
#include <vector>

#include "api/c_text.h"
#include "api/export_guard.h"
#include "geo/lon_lat_json.h"
#include "json/number_pair.h"
#include "json/schema.h"
#include "map/viewport_json.h"
#include "varnek_core.h"

namespace api = varnek_core::api;
namespace json = varnek_core::json;
namespace render = varnek_core::map::render;

namespace {

// The request of varnek_project_points.
struct Req {
    std::vector<varnek_core::geo::LonLat> points;
    render::Viewport viewport;
};

}  // namespace

namespace varnek_core::json {

// Req sits in an unnamed namespace, so this specialisation belongs to this source alone and cannot
// clash with the schemas of the other types called Req.
template <>
struct RecordSchema<Req> {
    static constexpr std::string_view name = "Req";
    static constexpr auto fields =
        std::make_tuple(field("points", &Req::points), field("viewport", &Req::viewport));
};

}  // namespace varnek_core::json

extern "C" {

char* varnek_project_points(const char* request, size_t len) {
    return api::guarded([&] {
        Req req;
        try {
            req = json::read_document<Req>(api::from_c_text(request, len));
        } catch (const json::ReadError& error) {
            return api::to_c_string(api::error_object(error.what()));
        }
        json::Writer writer;
        writer.begin_array();
        // The pairs follow the order in which project_points returns them; an empty result is
        // written as an empty array.
        for (const render::Point2D& point : render::project_points(req.viewport, req.points)) {
            json::write_number_pair(writer, point.x, point.y);
        }
        writer.end_array();
        return api::to_c_string(writer.text());
    });
}

}  // extern "C"
