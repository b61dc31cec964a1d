/*
 * Turns bytes into a JSON object in a fixed order of checks: encoding, nesting depth, syntax, then
 * the type of the outermost value. The order decides which error a caller sees when several apply.
 */
#include "io/json/utf8_json.h"

#include <QUtf8StringView>

#include <string>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/json/json_depth.h"

namespace varnek::utf8_json {

void requireUtf8(QByteArrayView bytes, const char* what) {
    if (!QUtf8StringView(bytes.data(), bytes.size()).isValidUtf8()) {
        throw Utf8Error(std::string(what) + " is not UTF-8");
    }
}

nlohmann::json decodeObject(QByteArrayView bytes, const char* what) {
    requireUtf8(bytes, what);
    // Measured on the raw text, so input nested too deeply is refused before any value is built
    // from it.
    if (!json_depth::within(std::string_view(bytes.data(), std::size_t(bytes.size())))) {
        throw FormatError(std::string(what) + " nests too deeply");
    }
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::exception& error) {
        // Not only syntax: a number beyond a double's range fails as out_of_range.
        throw FormatError(error.what());
    }
    // Well-formed JSON such as [1] or 5 gets this far.
    if (!value.is_object()) {
        throw TypeError(std::string(what) + " is not an object");
    }
    return value;
}

}  // namespace varnek::utf8_json
