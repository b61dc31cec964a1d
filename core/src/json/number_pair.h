#pragma once

#include <array>
#include <string_view>

#include "json/value.h"
#include "json/writer.h"

namespace varnek_core::json {

// Reads an array of exactly two numbers, such as a [longitude, latitude]
// position. Anything but an array is "invalid type ..., expected <expected>"; an
// array of fewer numbers "invalid length N, expected <expected_length>"; one of
// more "invalid length N, expected 2 elements in sequence". The elements are
// read before the surplus is noticed, so a mistyped first or second element is
// reported as such.
std::array<double, 2> read_number_pair(const Value& value, std::string_view expected,
                                       std::string_view expected_length);

// Writes [first, second].
void write_number_pair(Writer& writer, double first, double second);

}  // namespace varnek_core::json
