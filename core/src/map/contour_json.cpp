/*
 * Reads a grid field by field, then refuses it unless its size is representable and its values
 * suffice; extra values are accepted.
 */
#include "map/contour_json.h"

#include <optional>
#include <string>

namespace varnek_core::json {

map::contour::ScalarGrid Reader<map::contour::ScalarGrid>::read(const Value& value) {
    map::contour::ScalarGrid grid = read_record<map::contour::ScalarGrid>(value);
    const std::string size =
        std::to_string(grid.rows) + " rows x " + std::to_string(grid.cols) + " cols";
    // An empty result means rows x cols overflowed, so it is tested before it is dereferenced
    // below.
    const std::optional<std::size_t> needed = map::contour::value_count(grid);
    if (!needed) {
        throw ReadError("grid of " + size + " is too large", value.end);
    }
    if (grid.values.size() < *needed) {
        throw ReadError::invalid_length(grid.values.size(),
                                        std::to_string(*needed) + " values for " + size, value.end);
    }
    return grid;
}

}  // namespace varnek_core::json
