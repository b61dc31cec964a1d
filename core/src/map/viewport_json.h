/*
 * Describes Viewport to the JSON schema code as a compile-time record that pairs each member name
 * with a pointer to the matching field, all five being plain doubles.
 */
#pragma once

#include <tuple>

#include "json/schema.h"
#include "map/viewport.h"

namespace varnek_core::json {

template <>
struct RecordSchema<map::render::Viewport> {
    using Viewport = map::render::Viewport;
    static constexpr std::string_view name = "Viewport";
    static constexpr auto fields =
        std::make_tuple(field("width", &Viewport::width), field("height", &Viewport::height),
                        field("center_lon", &Viewport::center_lon),
                        field("center_lat", &Viewport::center_lat), field("zoom", &Viewport::zoom));
};

}  // namespace varnek_core::json
