#pragma once

#include <optional>
#include <string>

#include "json/parser.h"
#include "varnek_core.h"

// Reads a text returned by the core and gives it back with varnek_free_string;
// none for a null pointer.
inline std::optional<std::string> take_text(char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string copy(text);
    varnek_free_string(text);
    return copy;
}

// The message of an error object {"error":"..."}; none for any other answer.
inline std::optional<std::string> error_message(const std::string& answer) {
    const varnek_core::json::Value value = varnek_core::json::parse(answer);
    if (value.kind != varnek_core::json::Kind::Object || value.members.size() != 1 ||
        value.members[0].key != "error" ||
        value.members[0].value.kind != varnek_core::json::Kind::String) {
        return std::nullopt;
    }
    return value.members[0].value.text;
}
