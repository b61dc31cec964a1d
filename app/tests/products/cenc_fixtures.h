/*
 * Builds the JSON that the CENC tests feed to their fakes, one event and one report, both keyed by
 * the id passed in.
 */
#pragma once

#include <QtGlobal>

#include <nlohmann/json.hpp>

namespace varnek::testing {

// A catalogue item of the CENC feed.
inline nlohmann::json cencEventItem(qint64 id) {
    // Adding the id to the time gives events with different ids different origin times.
    return {{"id", id},
            {"originAt", 1'736'218'500'000 + id},
            {"location", "西藏日喀则市定日县"},
            {"latitude", 28.5},
            {"longitude", 87.45},
            {"depthKm", 10},
            {"magnitude", 6.8},
            {"magType", "Ms"}};
}

// The intensity report object of one event.
inline nlohmann::json cencReportItem(qint64 eventId) {
    // Only eventId varies, so reports of two events differ in nothing else. The null publishedAt
    // and pga exercise optional members.
    return {{"eventId", eventId},
            {"description", "定日6.8级地震烈度图"},
            {"productId", 77},
            {"publishedAt", nullptr},
            {"polygons",
             {{{"degree", 9},
               {"threshold", 8.5},
               {"areaKm2", 310.5},
               {"ring", {{87.4, 28.4}, {87.5, 28.4}, {87.5, 28.6}, {87.4, 28.4}}}}}},
            {"stations",
             {{{"station", "定日"},
               {"longitude", 87.12},
               {"latitude", 28.66},
               {"intensity", 7.9},
               {"town", "协格尔镇"},
               {"pga", nullptr}}}}};
}

}  // namespace varnek::testing
