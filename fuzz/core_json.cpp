// The core's strict JSON reader: what it accepts writes back to a text that
// reads as the same value, and that text is a fixed point of read and write.

#include <string>
#include <utility>

#include "api/c_text.h"
#include "fuzz_promise.h"
#include "json/parser.h"
#include "json/read_error.h"
#include "json/writer.h"

namespace {

namespace json = varnek_core::json;

// Walks the value depth first and makes the writer calls for it, so the call depth follows the
// nesting of the value. Items and members go out in their stored order, which sameValue relies on
// because it compares by position.
void write(json::Writer& writer, const json::Value& value) {
    switch (value.kind) {
        case json::Kind::Null:
            writer.null();
            break;
        case json::Kind::Bool:
            writer.boolean(value.boolean);
            break;
        case json::Kind::Number:
            // The stored form picks the call so that integers never pass through a double, which
            // would round 9007199254740993 to 9007199254740992.
            if (value.number_form == json::NumberForm::Unsigned) {
                writer.unsigned_integer(value.unsigned_value);
            } else if (value.number_form == json::NumberForm::Signed) {
                writer.integer(value.signed_value);
            } else {
                writer.number(value.number);
            }
            break;
        case json::Kind::String:
            writer.string(value.text);
            break;
        case json::Kind::Array:
            writer.begin_array();
            for (const json::Value& item : value.items) {
                write(writer, item);
            }
            writer.end_array();
            break;
        case json::Kind::Object:
            writer.begin_object();
            for (const json::Member& member : value.members) {
                writer.key(member.key);
                write(writer, member.value);
            }
            writer.end_object();
            break;
    }
}

// An integer of either form as sign and magnitude.
std::pair<bool, uint64_t> integerOf(const json::Value& value) {
    // Callers must rule out the Float form first, since anything not Unsigned is read from
    // signed_value here.
    if (value.number_form == json::NumberForm::Unsigned) {
        return {false, value.unsigned_value};
    }
    // The magnitude is taken in unsigned arithmetic because negating the lowest int64_t would
    // overflow. For -5 the cast gives 2^64 - 5, and zero minus that wraps to 5.
    const bool negative = value.signed_value < 0;
    return {negative,
            negative ? uint64_t(0) - uint64_t(value.signed_value) : uint64_t(value.signed_value)};
}

// Strict, recursive equality: members must match in order as well as in content, so {"a":1,"b":2}
// and {"b":2,"a":1} differ.
bool sameValue(const json::Value& a, const json::Value& b) {
    if (a.kind != b.kind) {
        return false;
    }
    switch (a.kind) {
        case json::Kind::Null:
            return true;
        case json::Kind::Bool:
            return a.boolean == b.boolean;
        case json::Kind::Number:
            // A float written as 700.0 reads back as a float; "-0" may come back as 0.
            if (a.number_form == json::NumberForm::Float ||
                b.number_form == json::NumberForm::Float) {
                // Both sides must be floats and exactly equal, with no tolerance, so 700.0 does
                // not match the integer 700.
                return a.number_form == b.number_form && a.number == b.number;
            }
            // A Signed 5 and an Unsigned 5 both become {false, 5} and match, while -5 becomes
            // {true, 5} and does not.
            return integerOf(a) == integerOf(b);
        case json::Kind::String:
            return a.text == b.text;
        case json::Kind::Array:
            // Equal sizes are settled first, as the loop indexes both lists by the same i.
            if (a.items.size() != b.items.size()) {
                return false;
            }
            for (size_t i = 0; i < a.items.size(); ++i) {
                if (!sameValue(a.items[i], b.items[i])) {
                    return false;
                }
            }
            return true;
        case json::Kind::Object:
            if (a.members.size() != b.members.size()) {
                return false;
            }
            for (size_t i = 0; i < a.members.size(); ++i) {
                if (a.members[i].key != b.members[i].key ||
                    !sameValue(a.members[i].value, b.members[i].value)) {
                    return false;
                }
            }
            return true;
    }
    return false;
}

// Each call starts a fresh writer, so two results can be compared as whole texts.
std::string written(const json::Value& value) {
    json::Writer writer;
    write(writer, value);
    return std::move(writer).text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using varnek::fuzz::promise;
    // The exports hand the reader well-formed UTF-8 only; they decode the same way.
    const std::string text = varnek_core::api::decode_utf8_lossy(varnek::fuzz::textOf(data, size));
    json::Value value;
    try {
        // Refusing the input is a normal outcome; only an accepted value goes on to the checks
        // below.
        value = json::parse(text);
    } catch (const json::ReadError&) {
        return 0;
    }
    const std::string first = written(value);
    json::Value again;
    try {
        again = json::parse(first);
    } catch (const json::ReadError& error) {
        std::fprintf(stderr, "%s\n%s\n", first.c_str(), error.what());
        promise(false, "the written text reads back");
    }
    promise(sameValue(value, again), "the written text reads back as the same value");
    // Compared with the first writing rather than the input, whose spacing or number spelling may
    // differ.
    promise(written(again) == first, "writing is a fixed point");
    return 0;
}
