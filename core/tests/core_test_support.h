#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "varnek_core.h"

namespace varnek_core::testing {

// Takes ownership of a text returned by the library and frees it the one allowed way.
inline std::string take(char* text) {
    if (text == nullptr) {
        return "<null>";
    }
    std::string copy(text);
    varnek_free_string(text);
    return copy;
}

struct CoreDeleter {
    void operator()(Core* core) const { varnek_core_free(core); }
};
using CorePtr = std::unique_ptr<Core, CoreDeleter>;

inline CorePtr new_core() {
    return CorePtr(varnek_core_new());
}

std::string read_file(const std::string& path);

// The message of an error object {"error":"..."}; "<not an error>" for any other answer.
std::string error_message(const std::string& answer);

// The shipped native travel-time text (one header line, then JMA2001 rows).
const std::string& shipped_travel_table();

}  // namespace varnek_core::testing
