/*
 * Counts the nested lines of a resource from array sizes alone, without visiting an item, so the
 * result can be compared with kWorkerLines before any record is read.
 */
#include "services/bulletins/large_read.h"

namespace varnek::large_read {

namespace {

qsizetype itemsOf(const nlohmann::json& element, const char* key) {
    if (!element.is_object()) {
        return 0;
    }
    const auto member = element.find(key);
    return member != element.end() && member->is_array() ? qsizetype(member->size()) : 0;
}

}  // namespace

qsizetype nestedLines(const std::optional<nlohmann::json>& data, const char* key,
                      const char* list) {
    if (!data) {
        return 0;
    }
    const nlohmann::json* elements = &*data;
    if (list != nullptr) {
        const auto member = data->is_object() ? data->find(list) : data->end();
        if (!data->is_object() || member == data->end()) {
            return 0;
        }
        elements = &*member;
    }
    if (!elements->is_array()) {
        return 0;
    }
    qsizetype lines = 0;
    for (const nlohmann::json& element : *elements) {
        // Elements with 3 items, no such member and 2 items add 3 + 0 + 2 = 5; an element that is
        // not an object also adds 0.
        lines += itemsOf(element, key);
    }
    return lines;
}

}  // namespace varnek::large_read
