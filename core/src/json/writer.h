#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnek_core::json {

// The shortest decimal text that reads back to the same double; whole numbers
// keep ".0" (700.0), very large or small magnitudes use an exponent (1e22).
// The value must be finite.
std::string format_double(double value);
void append_double(std::string& out, double value);

// Appends value as a quoted, escaped JSON string.
void append_quoted(std::string& out, std::string_view value);

// Compact JSON text built front to back. Commas and colons are placed by the
// writer; callers only say what comes next.
class Writer {
public:
    Writer() = default;
    // Writes into buffer's storage (its text is dropped): a caller that hands the
    // same buffer back every call writes without growing it again.
    explicit Writer(std::string buffer) : m_out(std::move(buffer)) { m_out.clear(); }

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view name);

    void null();
    void boolean(bool value);
    void number(double value);  // non-finite values are written as null
    void integer(std::int64_t value);
    void unsigned_integer(std::uint64_t value);
    void string(std::string_view value);

    const std::string& text() const& { return m_out; }
    std::string text() && { return std::move(m_out); }

private:
    void before_value();

    std::string m_out;
    // One flag per open container: whether it already holds a value.
    std::vector<bool> m_has_value;
    bool m_after_key = false;
};

}  // namespace varnek_core::json
