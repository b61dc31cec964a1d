#pragma once

#include <tuple>

#include "json/schema.h"
#include "map/contour.h"

namespace varnek_core::json {

template <>
struct RecordSchema<map::contour::ScalarGrid> {
    using ScalarGrid = map::contour::ScalarGrid;
    static constexpr std::string_view name = "ScalarGrid";
    static constexpr auto fields = std::make_tuple(
        field("cols", &ScalarGrid::cols), field("rows", &ScalarGrid::rows),
        field("origin_lon", &ScalarGrid::origin_lon), field("origin_lat", &ScalarGrid::origin_lat),
        field("cell_lon", &ScalarGrid::cell_lon), field("cell_lat", &ScalarGrid::cell_lat),
        field("values", &ScalarGrid::values));
};

// A grid is read only when it holds all rows x cols values; a size whose product
// overflows is refused before the values are counted.
template <>
struct Reader<map::contour::ScalarGrid> {
    static map::contour::ScalarGrid read(const Value& value);
};

}  // namespace varnek_core::json
