/*
 * Plugs LonLat into the JSON templates, so that a point can be read from a parsed Value or
 * straight from a cursor, and written back, as a two-number array with longitude first.
 */
#pragma once

#include "geo/lon_lat.h"
#include "json/direct_reader.h"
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

template <>
struct DirectReader<geo::LonLat> {
    static void read(direct::Cursor& cursor, geo::LonLat& out) {
        std::array<double, 2> pair{};
        read_direct(cursor, pair);
        // Assigned only once the whole pair is read, so an exception from read_direct leaves out
        // unchanged.
        out = {pair[0], pair[1]};
    }
};

template <>
struct ValueWriter<geo::LonLat> {
    static void write(Writer& writer, const geo::LonLat& value) {
        write_number_pair(writer, value.lon, value.lat);
    }
};

}  // namespace varnek_core::json
