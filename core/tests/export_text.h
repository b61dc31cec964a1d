#pragma once

#include <string>
#include <string_view>

#include "varnek_core.h"

namespace varnek_core::testing {

// Copies a text returned by an export and gives it back to the library.
inline std::string take_text(char* text) {
    std::string copy = text == nullptr ? std::string() : std::string(text);
    varnek_free_string(text);
    return copy;
}

}  // namespace varnek_core::testing
