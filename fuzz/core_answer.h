#pragma once

#include <string>
#include <string_view>

#include "fuzz_promise.h"
#include "json/parser.h"
#include "json/read_error.h"
#include "varnek_core.h"

namespace varnek::fuzz {

// What every text-answering export promises: a text (never null for JSON
// input), itself strict JSON, and when it is the error object its one member
// "error" is a text. Frees the answer.
inline varnek_core::json::Value takeAnswer(char* answer) {
    promise(answer != nullptr, "the export answers a text");
    const std::string text(answer);
    varnek_free_string(answer);
    varnek_core::json::Value value;
    try {
        value = varnek_core::json::parse(text);
    } catch (const varnek_core::json::ReadError& error) {
        std::fprintf(stderr, "answer %s: %s\n", text.c_str(), error.what());
        promise(false, "the answer is JSON");
    }
    if (value.kind == varnek_core::json::Kind::Object && !value.members.empty() &&
        value.members.front().key == "error") {
        promise(value.members.size() == 1 &&
                    value.members.front().value.kind == varnek_core::json::Kind::String,
                "the error object holds one text");
    }
    return value;
}

inline bool isErrorObject(const varnek_core::json::Value& value) {
    return value.kind == varnek_core::json::Kind::Object && value.members.size() == 1 &&
           value.members.front().key == "error";
}

}  // namespace varnek::fuzz
