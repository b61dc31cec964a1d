/*
 * Answers an epicentre estimate for a JSON request of triggers and a depth. The RecordSchema
 * specialisations tie JSON keys to struct members, read_document fills the request through them,
 * and the estimator combines it with the travel table held by the Core, which is only read. The
 * answer is an error object, the JSON literal null or an object of four numbers.
 */
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "api/c_text.h"
#include "api/core_handle.h"
#include "api/export_guard.h"
#include "json/read_error.h"
#include "json/schema.h"
#include "seismic/epicenter.h"
#include "varnek_core.h"

namespace json = varnek_core::json;
namespace epicenter = varnek_core::seismic::epicenter;
using varnek_core::api::guarded;

namespace varnek_core::api::varnek_estimate_epicenter {

// Its own namespace keeps this type distinct from the Req of the forecast request, so their
// RecordSchema specialisations do not collide.
struct Req {
    std::vector<epicenter::Trigger> triggers;
    double depth_km = 0.0;
};

}  // namespace varnek_core::api::varnek_estimate_epicenter

using EpicenterRequest = varnek_core::api::varnek_estimate_epicenter::Req;

// Both specialisations must stand before the export below: read_document needs them when it is
// instantiated for the request, and the request's list needs the one for its elements.
template <>
struct json::RecordSchema<epicenter::Trigger> {
    static constexpr std::string_view name = "Trigger";
    static constexpr auto fields =
        std::make_tuple(json::field("latitude", &epicenter::Trigger::latitude),
                        json::field("longitude", &epicenter::Trigger::longitude),
                        json::field("time_s", &epicenter::Trigger::time_s));
};

template <>
struct json::RecordSchema<EpicenterRequest> {
    static constexpr std::string_view name = "Req";
    static constexpr auto fields =
        std::make_tuple(json::field("triggers", &EpicenterRequest::triggers),
                        json::field("depth_km", &EpicenterRequest::depth_km));
};

extern "C" {

char* varnek_estimate_epicenter(const Core* core, const char* request, size_t len) {
    return guarded([&] {
        // The request is read before the handle is looked at, so an unreadable
        // request is reported as such even without a core.
        EpicenterRequest req;
        try {
            req =
                json::read_document<EpicenterRequest>(varnek_core::api::from_c_text(request, len));
        } catch (const json::ReadError& error) {
            return varnek_core::api::to_c_string(varnek_core::api::error_object(error.what()));
        }
        if (core == nullptr) {
            return varnek_core::api::to_c_string(
                varnek_core::api::error_object("core not initialized"));
        }
        const auto estimate =
            epicenter::estimate_epicenter(core->travel_table, req.triggers, req.depth_km);
        // Finding no estimate is a regular answer, not an error: the caller gets the
        // four-character text null, which it still has to free, and not a null pointer.
        if (!estimate) {
            return varnek_core::api::to_c_string("null");
        }
        // A built map, so the keys come out in ascending order.
        const std::map<std::string, double> result{{"latitude", estimate->latitude},
                                                   {"longitude", estimate->longitude},
                                                   {"origin_s", estimate->origin_s},
                                                   {"residual", estimate->residual}};
        return varnek_core::api::to_c_string(json::write_document(result));
    });
}

}  // extern "C"
