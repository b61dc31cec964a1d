#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "json/value.h"

namespace varnek_core::json {

// The shape of an internally tagged enumeration whose every variant holds one
// member, such as {"type": "point", "coordinates": [135, 35]}.
struct InternallyTagged {
    std::string_view enum_name;                  // "FeatureGeometry"
    std::string_view tag;                        // "type"
    std::span<const std::string_view> variants;  // tag values, in declared order
    std::span<const std::string_view> names;     // variant names for messages, same order
    std::string_view content;                    // "coordinates"
};

struct TaggedContent {
    std::size_t variant;   // position in InternallyTagged::variants
    const Value& content;  // the value of the content member
};

// Reads such a value: an object whose tag may stand before or after the content
// and whose other members are skipped, or an array [tag, content].
//  - the tag must be a string ("variant identifier") naming a variant; an unknown
//    name is reported before anything about the content;
//  - a missing tag or content member is "missing field", a repeated one
//    "duplicate field";
//  - an array holding the tag alone expects "struct variant <Enum>::<Name> with
//    1 element"; surplus elements "1 element in sequence";
//  - anything else expects "internally tagged enum <Enum>".
// The content itself is left to the caller.
TaggedContent read_internally_tagged(const Value& value, const InternallyTagged& shape);

}  // namespace varnek_core::json
