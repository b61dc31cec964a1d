#include "json/writer.h"

#include <array>
#include <charconv>
#include <cmath>

#include "json/value.h"

namespace varnek_core::json {

void append_double(std::string& out, double value) {
    // Shortest round-trip digits from the scientific form, then laid out the way
    // common JSON writers do: plain notation for decimal exponents -5..21.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific);
    const std::string_view sci(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));

    std::size_t i = 0;
    if (sci[i] == '-') {
        out.push_back('-');
        ++i;
    }
    const std::size_t e_at = sci.find('e');
    std::array<char, 32> digit_buffer{};
    std::size_t count = 0;
    for (std::size_t k = i; k < e_at; ++k) {
        if (sci[k] != '.') {
            digit_buffer[count++] = sci[k];
        }
    }
    const std::string_view digits(digit_buffer.data(), count);
    std::size_t exponent_at = e_at + 1;
    if (sci[exponent_at] == '+') {
        ++exponent_at;
    }
    int exponent = 0;
    std::from_chars(sci.data() + exponent_at, sci.data() + sci.size(), exponent);
    if (digits == "0") {
        out += "0.0";
        return;
    }
    // The value is 0.DIGITS x 10^point.
    const int point = exponent + 1;
    const int whole = static_cast<int>(count);
    if (point >= whole && point <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(point - whole), '0');
        out += ".0";
    } else if (point > 0 && point <= 21) {
        out += digits.substr(0, static_cast<std::size_t>(point));
        out.push_back('.');
        out += digits.substr(static_cast<std::size_t>(point));
    } else if (point > -5 && point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else {
        out.push_back(digits[0]);
        if (count > 1) {
            out.push_back('.');
            out += digits.substr(1);
        }
        out.push_back('e');
        std::array<char, 8> exponent_text{};
        const auto written = std::to_chars(exponent_text.data(),
                                           exponent_text.data() + exponent_text.size(), point - 1);
        out.append(exponent_text.data(), written.ptr);
    }
}

std::string format_double(double value) {
    std::string out;
    append_double(out, value);
    return out;
}

void append_quoted(std::string& out, std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : value) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[(c >> 4) & 0xF]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

void Writer::before_value() {
    if (m_after_key) {
        m_after_key = false;
        return;
    }
    if (!m_has_value.empty()) {
        if (m_has_value.back()) {
            m_out.push_back(',');
        }
        m_has_value.back() = true;
    }
}

void Writer::begin_object() {
    before_value();
    m_out.push_back('{');
    m_has_value.push_back(false);
}

void Writer::end_object() {
    m_out.push_back('}');
    m_has_value.pop_back();
}

void Writer::begin_array() {
    before_value();
    m_out.push_back('[');
    m_has_value.push_back(false);
}

void Writer::end_array() {
    m_out.push_back(']');
    m_has_value.pop_back();
}

void Writer::key(std::string_view name) {
    before_value();
    append_quoted(m_out, name);
    m_out.push_back(':');
    m_after_key = true;
}

void Writer::null() {
    before_value();
    m_out += "null";
}

void Writer::boolean(bool value) {
    before_value();
    m_out += value ? "true" : "false";
}

void Writer::number(double value) {
    if (!std::isfinite(value)) {
        null();
        return;
    }
    before_value();
    append_double(m_out, value);
}

void Writer::integer(std::int64_t value) {
    before_value();
    m_out += std::to_string(value);
}

void Writer::unsigned_integer(std::uint64_t value) {
    before_value();
    m_out += std::to_string(value);
}

void Writer::string(std::string_view value) {
    before_value();
    append_quoted(m_out, value);
}

std::string describe(const Value& value) {
    switch (value.kind) {
        case Kind::Null: return "null";
        case Kind::Bool: return value.boolean ? "boolean `true`" : "boolean `false`";
        case Kind::Number:
            switch (value.number_form) {
                case NumberForm::Unsigned: return "integer `" + std::to_string(value.unsigned_value) + "`";
                case NumberForm::Signed: return "integer `" + std::to_string(value.signed_value) + "`";
                case NumberForm::Float: return "floating point `" + format_double(value.number) + "`";
            }
            break;
        case Kind::String: {
            std::string out = "string ";
            append_quoted(out, value.text);
            return out;
        }
        case Kind::Array: return "sequence";
        case Kind::Object: return "map";
    }
    return "value";
}

}  // namespace varnek_core::json
