#pragma once

#include <string>
#include <string_view>

#include "json/read_error.h"
#include "json/schema.h"

namespace varnek_core::testing {

// The reader's message for text read as a T, or a note that it was read.
template <class T>
std::string read_failure(std::string_view text) {
    try {
        json::read_document<T>(text);
    } catch (const json::ReadError& error) {
        return error.what();
    }
    return "(read without error)";
}

}  // namespace varnek_core::testing
