#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnek_core::json::direct {

// Thrown when the direct reader meets anything it does not read itself: a
// fault, an escape sequence, a record written as an array... The caller then
// reads the text with the tree reader, which gives the answer or the message.
struct Unusual {};

// Walks a JSON text front to back without building values. It accepts a subset
// of what the tree reader accepts, and reads every value it accepts the same
// way; for everything else it throws Unusual. It keeps no line or column: a
// message is never made here.
class Cursor {
public:
    explicit Cursor(std::string_view text) : m_text(text) {}

    // The next value is null (consumed) or something else (left).
    bool null();
    bool boolean();
    double number();
    // A string without escapes, as a view into the text.
    std::string_view string();
    void string_into(std::string& out) { out.assign(string()); }

    // Opens an array; false when it is empty (and already closed).
    bool begin_array();
    // After an item: true when another follows, false when the array closed.
    bool next_item();

    // Opens an object; false when it is empty (and already closed).
    bool begin_object();
    // The key of the next member, with its colon consumed.
    std::string_view key();
    // After a member's value: true when another follows, false when the object closed.
    bool next_member();

    // Checks and passes over one value of any shape.
    void skip_value();

    // Only white space may remain.
    void finish();

    // The first significant character ahead, without consuming it.
    char peek();

private:
    [[noreturn]] static void unusual() { throw Unusual{}; }
    void skip_whitespace();
    void literal(std::string_view word);
    void open(char bracket);
    bool close_or_comma(char bracket);

    std::string_view m_text;
    std::size_t m_offset = 0;
    int m_depth = 0;
};

}  // namespace varnek_core::json::direct
