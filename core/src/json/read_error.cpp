/*
 * Builds the errors raised when JSON does not fit what was expected. Each factory words a
 * description and returns through the constructor, which appends the position for what() and also
 * keeps description and position apart. Factories given a Value take its end as the position; the
 * others rely on the caller to pass one.
 */
#include "json/read_error.h"

namespace varnek_core::json {

namespace {

std::string with_position(const std::string& description, TextPosition position) {
    return description + " at line " + std::to_string(position.line) + " column " +
           std::to_string(position.column);
}

}  // namespace

ReadError::ReadError(const std::string& description, TextPosition position)
    : std::runtime_error(with_position(description, position)),
      m_description(description),
      m_position(position) {}

ReadError ReadError::invalid_type(const Value& value, std::string_view expected) {
    return {"invalid type: " + describe(value) + ", expected " + std::string(expected), value.end};
}

ReadError ReadError::invalid_length(std::size_t length, std::string_view expected,
                                    TextPosition position) {
    return {"invalid length " + std::to_string(length) + ", expected " + std::string(expected),
            position};
}

ReadError ReadError::invalid_value(const Value& value, std::string_view expected) {
    return {"invalid value: " + describe(value) + ", expected " + std::string(expected), value.end};
}

ReadError ReadError::missing_field(std::string_view name, TextPosition position) {
    return {"missing field `" + std::string(name) + "`", position};
}

ReadError ReadError::duplicate_field(std::string_view name, TextPosition position) {
    return {"duplicate field `" + std::string(name) + "`", position};
}

ReadError ReadError::unknown_variant(std::string_view text,
                                     const std::vector<std::string_view>& names,
                                     TextPosition position) {
    std::string message = "unknown variant `";
    message.append(text).append("`, expected ");
    if (names.empty()) {
        message += "no variants";
    } else {
        if (names.size() > 1) {
            message += "one of ";
        }
        // Names keep the order given. With a and b the text ends "expected one of `a`, `b`"; with
        // a alone it ends "expected `a`".
        for (std::size_t i = 0; i < names.size(); ++i) {
            message.append(i ? ", `" : "`").append(names[i]).append("`");
        }
    }
    return {message, position};
}

}  // namespace varnek_core::json
