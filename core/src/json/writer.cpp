/*
 * Writes compact JSON into a string and words values for error messages. Values and keys pass
 * through before_value, which decides on the comma from two pieces of state: a stack with one flag
 * per open container, and a mark left by key. Calls must therefore nest: a begin needs its
 * matching end, and a key must be followed by one value. The writer and describe share the number
 * and string formatting.
 */
#include "json/writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "json/value.h"

namespace varnek_core::json {

void append_double(std::string& out, double value) {
    // Shortest round-trip digits from the scientific form, then laid out the way
    // common JSON writers do: plain notation for decimal exponents -5..21. The
    // text is laid out in a local buffer and appended in one step.
    std::array<char, 32> sci{};
    const char* const sci_end =
        std::to_chars(sci.data(), sci.data() + sci.size(), value, std::chars_format::scientific)
            .ptr;
    std::array<char, 40> text{};
    char* write = text.data();
    const char* read = sci.data();
    if (*read == '-') {
        *write++ = '-';
        ++read;
    }
    // "D.DDDe+XX": the digits without the point, then the signed exponent.
    std::array<char, 24> digits{};
    std::size_t count = 0;
    // Relies on a finite value, since the text of an infinity or NaN has no exponent to stop at;
    // Writer::number filters those out.
    for (; *read != 'e'; ++read) {
        if (*read != '.') {
            digits[count++] = *read;
        }
    }
    // The exponent's sign is always present, so this steps past the 'e' onto it.
    const bool exponent_negative = *++read == '-';
    int exponent = 0;
    for (++read; read != sci_end; ++read) {
        exponent = exponent * 10 + (*read - '0');
    }
    if (exponent_negative) {
        exponent = -exponent;
    }
    const auto put = [&write](std::string_view part) {
        std::memcpy(write, part.data(), part.size());
        write += part.size();
    };
    const auto repeat_zero = [&write](int times) {
        std::memset(write, '0', static_cast<std::size_t>(times));
        write += times;
    };
    const std::string_view all(digits.data(), count);
    // The value is 0.DIGITS x 10^point.
    const int point = exponent + 1;
    const int whole = static_cast<int>(count);
    if (all == "0") {
        put("0.0");
    } else if (point >= whole && point <= 21) {
        // 1500 has digits 15 and point 4, so two zeros follow; the ".0" tells the text from an
        // integer's.
        put(all);
        repeat_zero(point - whole);
        put(".0");
    } else if (point > 0 && point <= 21) {
        // 12.5 has digits 125 and point 2, which puts the point after 12.
        put(all.substr(0, static_cast<std::size_t>(point)));
        put(".");
        put(all.substr(static_cast<std::size_t>(point)));
    } else if (point > -5 && point <= 0) {
        // 0.00015 has digits 15 and point -3, so three zeros follow "0.".
        put("0.");
        repeat_zero(-point);
        put(all);
    } else {
        put(all.substr(0, 1));
        if (count > 1) {
            put(".");
            put(all.substr(1));
        }
        put("e");
        // One digit stands before the point here, so the exponent is point - 1: 0.0000015 is
        // written 1.5e-6.
        write = std::to_chars(write, text.data() + text.size(), point - 1).ptr;
    }
    out.append(text.data(), write);
}

std::string format_double(double value) {
    std::string out;
    append_double(out, value);
    return out;
}

void append_quoted(std::string& out, std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    // Runs that need no escape are copied whole.
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // The cast keeps UTF-8 bytes from 0x80 up out of the escapes where char is signed and they
        // would compare below 0x20.
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) {
            continue;
        }
        out.append(value.substr(run_start, i - run_start));
        run_start = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                out += "\\u00";
                out.push_back(kHex[(c >> 4) & 0xF]);
                out.push_back(kHex[c & 0xF]);
        }
    }
    out.append(value.substr(run_start));
    out.push_back('"');
}

void Writer::before_value() {
    // The comma for a member was written ahead of its key, so its value takes none.
    if (m_after_key) {
        m_after_key = false;
        return;
    }
    if (!m_has_value.empty()) {
        // In [1,2] the flag is false for 1, which sets it, and true for 2, which gets the comma.
        // At top level there is no flag and no comma.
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
    // No before_value here: the container was counted as a value when it was opened.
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
    // null() makes its own before_value call; making one here as well would leave a stray comma
    // inside a container.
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
                // Integers are worded from their own 64-bit fields, as a double cannot hold each
                // one exactly beyond 2^53.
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
