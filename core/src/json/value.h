#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnek_core::json {

// Where the reader stood: line from 1, column = bytes read on that line.
struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 0;
};

enum class Kind { Null, Bool, Number, String, Array, Object };

// How a JSON number was written: non-negative integers, negative integers and
// everything else, so integer members can refuse fractions and report the value.
enum class NumberForm { Unsigned, Signed, Float };

struct Member;

// One parsed JSON value with the position just after it, for error messages.
struct Value {
    Kind kind = Kind::Null;
    bool boolean = false;
    NumberForm number_form = NumberForm::Float;
    double number = 0.0;
    std::uint64_t unsigned_value = 0;
    std::int64_t signed_value = 0;
    std::string text;
    std::vector<Value> items;
    std::vector<Member> members;
    TextPosition end;
};

struct Member {
    std::string key;
    Value value;
};

// The serde-style description of what a value is, as used in "invalid type"
// messages: `string "a"`, `integer `5``, `floating point `1.5``, `map`...
std::string describe(const Value& value);

}  // namespace varnek_core::json
