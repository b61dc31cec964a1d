/*
 * Splits a tagged JSON value into a variant index and its content, which is left unread. The
 * object and array forms each resolve the tag first through variant_of, then locate the content,
 * so a bad tag is the error reported when both are wrong. The result refers into the value passed
 * in, so that value must outlive it.
 */
#include "json/tagged.h"

#include <string>
#include <vector>

#include "json/read_error.h"

namespace varnek_core::json {

namespace {

std::size_t variant_of(const Value& tag, const InternallyTagged& shape) {
    if (tag.kind != Kind::String) {
        throw ReadError::invalid_type(tag, "variant identifier");
    }
    for (std::size_t i = 0; i < shape.variants.size(); ++i) {
        if (shape.variants[i] == tag.text) {
            // The index also selects from shape.names, so names must be as long as variants and in
            // the same order.
            return i;
        }
    }
    throw ReadError::unknown_variant(
        tag.text, std::vector<std::string_view>(shape.variants.begin(), shape.variants.end()),
        tag.end);
}

TaggedContent read_array(const Value& value, const InternallyTagged& shape) {
    if (value.items.empty()) {
        throw ReadError::missing_field(shape.tag, value.end);
    }
    const std::size_t variant = variant_of(value.items[0], shape);
    if (value.items.size() < 2) {
        // The tag is not counted: ["point"] reports length 0, and three items report length 2
        // below.
        throw ReadError::invalid_length(0,
                                        "struct variant " + std::string(shape.enum_name) +
                                            "::" + std::string(shape.names[variant]) +
                                            " with 1 element",
                                        value.end);
    }
    if (value.items.size() > 2) {
        throw ReadError::invalid_length(value.items.size() - 1, "1 element in sequence",
                                        value.end);
    }
    return {variant, value.items[1]};
}

// The member named name, or null; a second one is an error.
const Value* single_member(const Value& object, std::string_view name) {
    const Value* found = nullptr;
    for (const Member& member : object.members) {
        if (member.key == name) {
            if (found != nullptr) {
                throw ReadError::duplicate_field(name, member.value.end);
            }
            // The scan goes on after a match, since a repeated member may stand anywhere later in
            // the object.
            found = &member.value;
        }
    }
    return found;
}

TaggedContent read_object(const Value& value, const InternallyTagged& shape) {
    // A full scan per name lets the tag stand after the content, and also finds a repeated tag
    // before its text is judged.
    const Value* tag = single_member(value, shape.tag);
    if (tag == nullptr) {
        throw ReadError::missing_field(shape.tag, value.end);
    }
    const std::size_t variant = variant_of(*tag, shape);
    const Value* content = single_member(value, shape.content);
    if (content == nullptr) {
        throw ReadError::missing_field(shape.content, value.end);
    }
    return {variant, *content};
}

}  // namespace

TaggedContent read_internally_tagged(const Value& value, const InternallyTagged& shape) {
    switch (value.kind) {
        case Kind::Object: return read_object(value, shape);
        case Kind::Array: return read_array(value, shape);
        default:
            throw ReadError::invalid_type(value,
                                          "internally tagged enum " + std::string(shape.enum_name));
    }
}

}  // namespace varnek_core::json
