#pragma once

#include <string_view>

#include "json/value.h"

namespace varnek_core::json {

// Containers may nest this deep (the outermost counts as the first).
inline constexpr int kMaxDepth = 127;

// Reads one JSON document followed by nothing but JSON white space.
// Throws ReadError on the first fault. The text must be valid UTF-8.
Value parse(std::string_view text);

}  // namespace varnek_core::json
