/*
 * Words the expected lengths that the record and fixed-array readers quote in errors; a count of 1
 * gives "1 element", 0 "0 elements".
 */
#include "json/schema.h"

namespace varnek_core::json::detail {

std::string struct_length_text(std::string_view name, std::size_t count) {
    return "struct " + std::string(name) + " with " + std::to_string(count) +
           (count == 1 ? " element" : " elements");
}

std::string array_length_text(std::size_t count) {
    return "an array of length " + std::to_string(count);
}

}  // namespace varnek_core::json::detail
