/*
 * Reads JSON values as text, giving strings without quotes and null as nothing, while arrays and
 * objects go through the library's dump, which quotes the strings inside them.
 */
#include "io/json_text.h"

#include <nlohmann/json.hpp>

namespace varnek::json_text {

QString toText(const nlohmann::json& value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get_ref<const std::string&>());
    }
    if (value.is_null()) {
        return {};
    }
    return QString::fromStdString(value.dump());
}

QString memberText(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? QString() : toText(*found);
}

}  // namespace varnek::json_text
