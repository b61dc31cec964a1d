#pragma once

#include <stdexcept>
#include <string>

#include "json/value.h"

namespace varnek_core::json {

// The first problem met while reading a JSON request. what() is the full message,
// ending with " at line L column C".
class ReadError : public std::runtime_error {
public:
    ReadError(const std::string& description, TextPosition position);

    const std::string& description() const noexcept { return m_description; }
    TextPosition position() const noexcept { return m_position; }

    // Convenience for the common shapes of schema errors.
    static ReadError invalid_type(const Value& value, std::string_view expected);
    static ReadError invalid_length(std::size_t length, std::string_view expected,
                                    TextPosition position);
    static ReadError invalid_value(const Value& value, std::string_view expected);
    static ReadError missing_field(std::string_view name, TextPosition position);
    static ReadError duplicate_field(std::string_view name, TextPosition position);
    static ReadError unknown_variant(std::string_view text, const std::vector<std::string_view>& names,
                                     TextPosition position);

private:
    std::string m_description;
    TextPosition m_position;
};

}  // namespace varnek_core::json
