/*
 * Converts between a JSON array and a pair of doubles. Reading checks the kind, then takes the
 * elements in order, and looks for surplus last, so the first fault met is the one reported.
 */
#include "json/number_pair.h"

#include "json/read_error.h"
#include "json/schema.h"

namespace varnek_core::json {

std::array<double, 2> read_number_pair(const Value& value, std::string_view expected,
                                       std::string_view expected_length) {
    if (value.kind != Kind::Array) {
        throw ReadError::invalid_type(value, expected);
    }
    std::array<double, 2> pair{};
    for (std::size_t i = 0; i < pair.size(); ++i) {
        // Here i is also the number of elements present: [5] throws with length 1.
        if (i == value.items.size()) {
            throw ReadError::invalid_length(i, expected_length, value.end);
        }
        pair[i] = read<double>(value.items[i]);
    }
    if (value.items.size() > pair.size()) {
        throw ReadError::invalid_length(value.items.size(), "2 elements in sequence", value.end);
    }
    return pair;
}

void write_number_pair(Writer& writer, double first, double second) {
    writer.begin_array();
    writer.number(first);
    writer.number(second);
    writer.end_array();
}

}  // namespace varnek_core::json
