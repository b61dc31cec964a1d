#pragma once

#include <QList>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "io/enum_names.h"
#include "io/format_error.h"
#include "io/json/json_members.h"

// What the feed's record readers share: lists of objects read whole, the data object, and
// enumeration members matched by their exact names.
namespace varnek::feed_records {

// Every element of the resource's list through the reader, in order. Data that is absent or
// not a list, an element that is not an object and any reader failure fail the whole list.
template <typename Reader>
auto listFromFeed(const std::optional<nlohmann::json>& data, Reader&& read)
    -> QList<decltype(read(std::declval<const nlohmann::json&>()))> {
    if (!data || !data->is_array()) {
        throw TypeError("data is not a list");
    }
    QList<decltype(read(std::declval<const nlohmann::json&>()))> records;
    records.reserve(qsizetype(data->size()));
    for (const nlohmann::json& element : *data) {
        records.append(read(json_members::requireObject(element, "element")));
    }
    return records;
}

// The resource's data as one object; data that is absent or not an object fails the read.
inline const nlohmann::json& objectFromFeed(const std::optional<nlohmann::json>& data) {
    if (!data) {
        throw TypeError("data is missing");
    }
    return json_members::requireObject(*data, "data");
}

// The objects of a required list member through the reader, in order; an element that is not
// an object or that its reader refuses fails the whole list.
template <typename Reader>
auto objectsOf(const nlohmann::json& object, const char* key, const char* itemName, Reader&& read)
    -> QList<decltype(read(std::declval<const nlohmann::json&>()))> {
    const nlohmann::json& items = json_members::requireArray(object, key);
    QList<decltype(read(std::declval<const nlohmann::json&>()))> records;
    records.reserve(qsizetype(items.size()));
    for (const nlohmann::json& item : items) {
        records.append(read(json_members::requireObject(item, itemName)));
    }
    return records;
}

// A required member naming one value of the enumeration exactly.
template <typename Enum>
Enum requireEnum(const nlohmann::json& object, const char* key) {
    const QString name = json_members::requireText(object, key);
    if (const std::optional<Enum> value = enumFromName<Enum>(name)) {
        return *value;
    }
    throw TypeError(std::string(key) + " is not a " +
                    EnumNames<Enum>::kType.toString().toStdString() + " name");
}

}  // namespace varnek::feed_records
