#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "io/json/ordered_json_reader.h"

namespace varnek::testing {

// Plugin JSON as the program reads it: members in the order written.
inline nlohmann::ordered_json pluginJson(std::string_view text) {
    return ordered_json_reader::decode(text);
}

}  // namespace varnek::testing
