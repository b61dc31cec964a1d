#include <string>
#include <vector>

#include "api/c_text.h"
#include "api/export_guard.h"
#include "api/forecast_request.h"
#include "json/direct_reader.h"
#include "json/read_error.h"
#include "json/writer.h"
#include "seismic/forecast.h"
#include "varnek_core.h"

namespace {

namespace forecast = varnek_core::seismic::forecast;
namespace json = varnek_core::json;

// The fewest bytes a region can take: ["","",[],[]] and a comma.
constexpr std::size_t kShortestRegionText = 14;

void write_entry(json::Writer& writer, const forecast::ForecastRegion& region,
                 std::string_view intensity) {
    writer.begin_object();
    writer.key("code");
    writer.string(region.code);
    writer.key("name");
    writer.string(region.name);
    writer.key("intensity");
    writer.string(intensity);
    writer.end_object();
}

// The answer as json::write_document(ForecastResult) writes it, straight from
// the ranking, without copying every region's code and name into records.
std::string write_answer(const std::vector<forecast::ForecastRegion>& regions,
                         const forecast::Ranking& ranking, std::string buffer) {
    json::Writer writer(std::move(buffer));
    writer.begin_object();
    writer.key("forecast");
    writer.begin_array();
    for (const std::size_t i : ranking.order) {
        write_entry(writer, regions[i], ranking.classes[i]);
    }
    writer.end_array();
    writer.key("warning_areas");
    writer.begin_array();
    for (const std::size_t i : ranking.order) {
        if (ranking.warns(i)) {
            write_entry(writer, regions[i], ranking.classes[i]);
        }
    }
    writer.end_array();
    writer.end_object();
    return std::move(writer).text();
}

}  // namespace

extern "C" {

char* varnek_forecast_jma(const char* request, size_t len) {
    namespace api = varnek_core::api;
    return api::guarded([&] {
        // Kept per thread: the next request of a similar size reuses their storage.
        thread_local std::string text;
        thread_local api::varnek_forecast_jma::Req req;
        thread_local std::string answer;
        const std::string_view request_text = api::from_c_text(request, len, text);
        // Room for as many regions as the text could hold and an answer as long as
        // the request, reserved once: storage that is not used is never touched,
        // while growing step by step would copy and fault in every step.
        req.regions.reserve(request_text.size() / kShortestRegionText);
        answer.reserve(request_text.size());
        try {
            json::read_request(request_text, req);
        } catch (const json::ReadError& error) {
            return api::to_c_string(api::error_object(error.what()));
        }
        const forecast::Ranking ranking =
            forecast::rank_regions(req.mjma, req.depth_km, req.lon, req.lat, req.regions);
        answer = write_answer(req.regions, ranking, std::move(answer));
        return api::to_c_string(answer);
    });
}

}  // extern "C"
