/*
 * Reads JSON text in one forward pass, handing out numbers, flags and string views instead of
 * building a tree. The value readers skip white space through peek(), check the character they
 * find and move the offset past what they accept; the first thing they do not take throws Unusual.
 * A caller walks a container with begin_array() or begin_object(), then next_item() or
 * next_member() after each element until one returns false, and calls finish() last. Only the
 * offset and the depth change on the way.
 */
#include "json/direct_cursor.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "json/parser.h"

namespace varnek_core::json::direct {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The tree reader's value for a number written as lexeme: integers that fit 64
// bits are converted from the integer (so "-0" is +0.0), the rest parsed as
// doubles. Out of range numbers are left to the tree reader.
double number_value(std::string_view lexeme, bool integral, bool negative) {
    const char* const first = lexeme.data();
    const char* const last = first + lexeme.size();
    // Whole numbers go through a 64-bit integer first and are rounded once on the way to double;
    // 18446744073709551616, one past the unsigned limit, falls through to the double parse.
    if (integral) {
        if (negative) {
            std::int64_t parsed = 0;
            const auto [ptr, ec] = std::from_chars(first, last, parsed);
            if (ec == std::errc() && ptr == last) {
                return static_cast<double>(parsed);
            }
        } else {
            std::uint64_t parsed = 0;
            const auto [ptr, ec] = std::from_chars(first, last, parsed);
            if (ec == std::errc() && ptr == last) {
                return static_cast<double>(parsed);
            }
        }
    }
    double parsed = 0.0;
    const auto [ptr, ec] = std::from_chars(first, last, parsed);
    if (ec != std::errc() || ptr != last) {
        throw Unusual{};
    }
    return parsed;
}

// Every power of ten up to 1e22 is a double exactly.
constexpr std::array<double, 23> kExactPowersOfTen = [] {
    // Entry i is 10^i. 1e22 is the last exact one because 5^22, about 2.4e15, still fits the 53
    // bits of a double while 5^23 does not.
    std::array<double, 23> powers{};
    double power = 1.0;
    for (double& entry : powers) {
        entry = power;
        power *= 10.0;
    }
    return powers;
}();

// Below this every whole number is a double exactly.
constexpr std::uint64_t kExactMantissaLimit = std::uint64_t{1} << 53;

}  // namespace

void Cursor::skip_whitespace() {
    while (m_offset < m_text.size()) {
        const char c = m_text[m_offset];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return;
        }
        ++m_offset;
    }
}

char Cursor::peek() {
    skip_whitespace();
    if (m_offset >= m_text.size()) {
        unusual();
    }
    return m_text[m_offset];
}

void Cursor::literal(std::string_view word) {
    // Near the end of the text substr gives a shorter view, which simply compares unequal. What
    // follows the word is not looked at: in "nullx" the x stops the next call.
    if (m_text.substr(m_offset, word.size()) != word) {
        unusual();
    }
    m_offset += word.size();
}

bool Cursor::null() {
    if (peek() != 'n') {
        return false;
    }
    literal("null");
    return true;
}

bool Cursor::boolean() {
    const char c = peek();
    if (c == 't') {
        literal("true");
        return true;
    }
    if (c != 'f') {
        unusual();
    }
    literal("false");
    return false;
}

double Cursor::number() {
    const char lead = peek();
    if (lead != '-' && !is_digit(lead)) {
        unusual();
    }
    const std::size_t start = m_offset;
    const std::size_t size = m_text.size();
    const auto digit_ahead = [&] { return m_offset < size && is_digit(m_text[m_offset]); };
    // The digits as one whole number, while it stays exact: most coordinates
    // then need one correctly rounded division, the same double from_chars gives.
    std::uint64_t mantissa = 0;
    bool exact = true;
    const auto take_digit = [&] {
        const auto digit = static_cast<std::uint64_t>(m_text[m_offset++] - '0');
        mantissa = mantissa * 10 + digit;
        // The mantissa was at most 2^53 before this digit, so times ten plus nine stays far below
        // 2^64 and cannot wrap. Once past the limit, no more digits are taken.
        exact = exact && mantissa <= kExactMantissaLimit;
    };
    const bool negative = lead == '-';
    if (negative) {
        ++m_offset;
    }
    if (!digit_ahead()) {
        unusual();
    }
    if (m_text[m_offset] == '0') {
        ++m_offset;
        // JSON allows no digit after a leading zero, so "01" is refused and "0.5" goes on.
        if (digit_ahead()) {
            unusual();
        }
    } else {
        while (exact && digit_ahead()) {
            take_digit();
        }
        while (digit_ahead()) {
            ++m_offset;
        }
    }
    bool integral = true;
    std::size_t fraction_digits = 0;
    if (m_offset < size && m_text[m_offset] == '.') {
        integral = false;
        ++m_offset;
        if (!digit_ahead()) {
            unusual();
        }
        while (exact && digit_ahead()) {
            take_digit();
            ++fraction_digits;
        }
        while (digit_ahead()) {
            exact = false;
            ++m_offset;
        }
    }
    if (m_offset < size && (m_text[m_offset] == 'e' || m_text[m_offset] == 'E')) {
        integral = false;
        exact = false;
        ++m_offset;
        if (m_offset < size && (m_text[m_offset] == '+' || m_text[m_offset] == '-')) {
            ++m_offset;
        }
        if (!digit_ahead()) {
            unusual();
        }
        while (digit_ahead()) {
            ++m_offset;
        }
    }
    // 12.75 gives mantissa 1275 and two fraction digits, hence 1275 / 100. The digit count needs
    // its own check because zeros right after the point, as in 0.0001, add to it without growing
    // the mantissa.
    if (exact && fraction_digits < kExactPowersOfTen.size()) {
        const auto whole = static_cast<double>(mantissa);
        if (integral) {
            // As the tree reader converts integers: "-0" is +0.0.
            return negative && mantissa != 0 ? -whole : whole;
        }
        const double value = whole / kExactPowersOfTen[fraction_digits];
        return negative ? -value : value;
    }
    return number_value(m_text.substr(start, m_offset - start), integral, negative);
}

std::string_view Cursor::string() {
    if (peek() != '"') {
        unusual();
    }
    const std::size_t start = ++m_offset;
    while (m_offset < m_text.size()) {
        // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for control characters where
        // char is signed.
        const auto c = static_cast<unsigned char>(m_text[m_offset]);
        if (c == '"') {
            // The view leaves out both quotes and points into the text, so it lasts only as long
            // as the text does.
            return m_text.substr(start, m_offset++ - start);
        }
        if (c == '\\' || c < 0x20) {
            unusual();
        }
        ++m_offset;
    }
    unusual();
}

void Cursor::open(char bracket) {
    // m_depth counts the containers already open, so exactly kMaxDepth can be nested, the same
    // limit as the tree reader's.
    if (peek() != bracket || m_depth >= kMaxDepth) {
        unusual();
    }
    ++m_offset;
    ++m_depth;
}

bool Cursor::close_or_comma(char bracket) {
    const char c = peek();
    ++m_offset;
    // A comma leaves the container open. In "[1,]" it returns true, and the next read then meets
    // the bracket and throws.
    if (c == ',') {
        return true;
    }
    if (c != bracket) {
        unusual();
    }
    --m_depth;
    return false;
}

bool Cursor::begin_array() {
    open('[');
    // An empty array is closed here and its depth given back, so next_item() must not be called
    // after false.
    if (peek() == ']') {
        ++m_offset;
        --m_depth;
        return false;
    }
    return true;
}

bool Cursor::next_item() {
    return close_or_comma(']');
}

bool Cursor::begin_object() {
    open('{');
    if (peek() == '}') {
        ++m_offset;
        --m_depth;
        return false;
    }
    return true;
}

std::string_view Cursor::key() {
    const std::string_view name = string();
    if (peek() != ':') {
        unusual();
    }
    ++m_offset;
    return name;
}

bool Cursor::next_member() {
    return close_or_comma('}');
}

void Cursor::skip_value() {
    switch (peek()) {
        case 'n':
            literal("null");
            return;
        case 't':
            literal("true");
            return;
        case 'f':
            literal("false");
            return;
        case '"':
            string();
            return;
        case '[':
            if (begin_array()) {
                do {
                    skip_value();
                } while (next_item());
            }
            return;
        case '{':
            if (begin_object()) {
                do {
                    key();
                    skip_value();
                } while (next_member());
            }
            return;
        default:
            // Also refuses any character that starts no value. Numbers are converted even when
            // skipped, so one out of range still throws.
            number();
    }
}

void Cursor::finish() {
    skip_whitespace();
    if (m_offset != m_text.size()) {
        unusual();
    }
}

}  // namespace varnek_core::json::direct
