#pragma once

#include "geo/lon_lat.h"
#include "json/number_pair.h"
#include "json/schema.h"

namespace varnek_core::json {

// A position is the array [longitude, latitude].
template <>
struct Reader<geo::LonLat> {
    static geo::LonLat read(const Value& value) {
        const auto [lon, lat] =
            read_number_pair(value, "an array of length 2", "an array of length 2");
        return {lon, lat};
    }
};

}  // namespace varnek_core::json
