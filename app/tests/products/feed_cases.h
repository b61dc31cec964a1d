#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "io/format_error.h"

namespace varnek::testing {

// One change to a valid feed document that a reader must refuse.
struct BadMember {
    const char* pointer;                  // JSON pointer of the member: "/polygons/0/degree"
    std::optional<nlohmann::json> value;  // nothing removes the member
    const char* error;                    // the reader's FormatError text
};

inline nlohmann::json withChange(nlohmann::json document, const BadMember& change) {
    const nlohmann::json::json_pointer pointer(change.pointer);
    if (change.value) {
        document[pointer] = *change.value;
    } else {
        document[pointer.parent_pointer()].erase(pointer.back());
    }
    return document;
}

// Every change makes the reader fail with the case's text.
template <typename Read>
void expectRefused(const nlohmann::json& valid, std::initializer_list<BadMember> changes,
                   Read read) {
    for (const BadMember& change : changes) {
        const nlohmann::json document = withChange(valid, change);
        SCOPED_TRACE(document.dump());
        try {
            read(document);
            ADD_FAILURE() << "read without error";
        } catch (const FormatError& error) {
            EXPECT_EQ(std::string(error.what()), change.error);
        }
    }
}

}  // namespace varnek::testing
