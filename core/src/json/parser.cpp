/*
 * Builds a tree of values from JSON text by recursive descent. parse() makes one Parser per text
 * and document() asks for a single value with nothing but white space after it; parse_value()
 * chooses a routine by the first character, and arrays and objects call it again for their
 * contents. The offset and the line and column move together in advance(), and faults go through
 * fail(), which throws a ReadError with the position reached. That is why many branches consume
 * the offending character before failing: the position then counts it.
 */
#include "json/parser.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "json/read_error.h"

namespace varnek_core::json {

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    Value document() {
        Value value = parse_value(0);
        skip_whitespace();
        if (!at_end()) {
            advance();
            fail("trailing characters");
        }
        return value;
    }

private:
    std::string_view m_text;
    std::size_t m_offset = 0;
    TextPosition m_position;

    bool at_end() const { return m_offset >= m_text.size(); }
    char peek() const { return m_text[m_offset]; }

    // The caller must have ruled out the end of the text. A newline sets the column back to 0, so
    // an x after a newline and two spaces is at column 3 once consumed. Columns count bytes, not
    // characters.
    char advance() {
        const char c = m_text[m_offset++];
        if (c == '\n') {
            ++m_position.line;
            m_position.column = 0;
        } else {
            ++m_position.column;
        }
        return c;
    }

    [[noreturn]] void fail(const std::string& description) const {
        throw ReadError(description, m_position);
    }

    void skip_whitespace() {
        while (!at_end()) {
            const char c = peek();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                return;
            }
            advance();
        }
    }

    // depth is the number of containers around this value, 0 for the outermost. On return the
    // offset is just past the value, with any white space after it left unread.
    Value parse_value(int depth) {
        skip_whitespace();
        if (at_end()) {
            fail("EOF while parsing a value");
        }
        Value value;
        switch (peek()) {
            case 'n':
                parse_literal("null");
                value.kind = Kind::Null;
                break;
            case 't':
                parse_literal("true");
                value.kind = Kind::Bool;
                value.boolean = true;
                break;
            case 'f':
                parse_literal("false");
                value.kind = Kind::Bool;
                break;
            case '"':
                value.kind = Kind::String;
                value.text = parse_string();
                break;
            case '[':
                enter(depth);
                parse_array(value, depth + 1);
                break;
            case '{':
                enter(depth);
                parse_object(value, depth + 1);
                break;
            default:
                if (peek() == '-' || (peek() >= '0' && peek() <= '9')) {
                    parse_number(value);
                } else {
                    advance();
                    fail("expected value");
                }
        }
        // Taken before any following white space is skipped, so it marks the value's own last
        // character; read errors found later, such as a wrong array length, point here.
        value.end = m_position;
        return value;
    }

    void enter(int depth) {
        // Runs before the bracket is consumed. Arrays nested kMaxDepth deep pass, one more fails,
        // which bounds the recursion and so the call stack.
        if (depth >= kMaxDepth) {
            advance();
            fail("recursion limit exceeded");
        }
    }

    // Consumes as it compares, so the position of a mismatch is that of the wrong character. "tru"
    // fails as an early end, "trux" as a wrong word, and in "truex" the x is left for the caller
    // to refuse.
    void parse_literal(std::string_view word) {
        for (char expected : word) {
            if (at_end()) {
                fail("EOF while parsing a value");
            }
            if (advance() != expected) {
                fail("expected ident");
            }
        }
    }

    void parse_array(Value& value, int depth) {
        value.kind = Kind::Array;
        advance();  // [
        skip_whitespace();
        // At the end of the text the loop is entered all the same, and parse_value() reports the
        // missing value.
        if (!at_end() && peek() == ']') {
            advance();
            return;
        }
        while (true) {
            value.items.push_back(parse_value(depth));
            skip_whitespace();
            if (at_end()) {
                fail("EOF while parsing a list");
            }
            const char c = advance();
            if (c == ']') {
                return;
            }
            if (c != ',') {
                fail("expected `,` or `]`");
            }
            skip_whitespace();
            // Looked for here because parse_value() would report the bracket only as "expected
            // value".
            if (!at_end() && peek() == ']') {
                advance();
                fail("trailing comma");
            }
        }
    }

    void parse_object(Value& value, int depth) {
        value.kind = Kind::Object;
        advance();  // {
        skip_whitespace();
        if (!at_end() && peek() == '}') {
            advance();
            return;
        }
        while (true) {
            skip_whitespace();
            if (at_end()) {
                fail("EOF while parsing an object");
            }
            if (peek() != '"') {
                advance();
                fail("key must be a string");
            }
            Member member;
            member.key = parse_string();
            skip_whitespace();
            if (at_end()) {
                fail("EOF while parsing an object");
            }
            if (advance() != ':') {
                fail("expected `:`");
            }
            member.value = parse_value(depth);
            // Members are kept in text order and a repeated key is added again; no check for
            // duplicates is made here.
            value.members.push_back(std::move(member));
            skip_whitespace();
            if (at_end()) {
                fail("EOF while parsing an object");
            }
            const char c = advance();
            if (c == '}') {
                return;
            }
            if (c != ',') {
                fail("expected `,` or `}`");
            }
            skip_whitespace();
            if (!at_end() && peek() == '}') {
                advance();
                fail("trailing comma");
            }
        }
    }

    // Each digit shifts the earlier ones up by four bits: 00e9 goes 0, 0, 0xE, 0xE9. Exactly four
    // digits are taken, whatever follows them.
    unsigned parse_hex4() {
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            if (at_end()) {
                fail("EOF while parsing a string");
            }
            const char c = advance();
            code <<= 4;
            if (c >= '0' && c <= '9') {
                code |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                code |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                code |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                fail("invalid escape");
            }
        }
        return code;
    }

    // Writes one code point as UTF-8, six bits to each byte after the first. 0xE9 becomes C3 A9
    // and 0x20AC becomes E2 82 AC. Surrogates must be joined before the call, since they would
    // come out here as three-byte sequences.
    static void append_utf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // Expects the opening quote ahead and returns the text with its escapes decoded, for keys and
    // values alike. Bytes from 0x80 up are copied as they stand.
    std::string parse_string() {
        advance();  // opening quote
        std::string out;
        while (true) {
            if (at_end()) {
                fail("EOF while parsing a string");
            }
            const char c = advance();
            if (c == '"') {
                return out;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                fail("control character (\\u0000-\\u001F) found while parsing a string");
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (at_end()) {
                fail("EOF while parsing a string");
            }
            switch (advance()) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': append_utf8(out, parse_unicode_escape()); break;
                default: fail("invalid escape");
            }
        }
    }

    // Characters above 0xFFFF are written as two escapes, a high half and then a low one. A low
    // half in front is refused, and a high half must be followed at once by another escape.
    unsigned parse_unicode_escape() {
        const unsigned first = parse_hex4();
        if (first >= 0xDC00 && first <= 0xDFFF) {
            fail("lone leading surrogate in hex escape");
        }
        if (first < 0xD800 || first > 0xDBFF) {
            return first;
        }
        // The offset is at most the text's length here, so substr cannot throw; a short tail
        // compares unequal.
        if (m_text.substr(m_offset, 2) != "\\u") {
            fail("unexpected end of hex escape");
        }
        advance();
        advance();
        const unsigned second = parse_hex4();
        if (second < 0xDC00 || second > 0xDFFF) {
            fail("lone leading surrogate in hex escape");
        }
        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
        // highest pair gives 0x10FFFF, which fits four bytes in append_utf8().
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }

    bool digit_ahead() const { return !at_end() && peek() >= '0' && peek() <= '9'; }

    // Checks the JSON grammar by hand before converting, because from_chars alone would take forms
    // JSON forbids, such as "01" or "1.".
    void parse_number(Value& value) {
        value.kind = Kind::Number;
        const std::size_t start = m_offset;
        const bool negative = peek() == '-';
        if (negative) {
            advance();
        }
        if (!digit_ahead()) {
            if (!at_end()) {
                advance();
            }
            fail("invalid number");
        }
        if (advance() != '0') {
            while (digit_ahead()) {
                advance();
            }
        } else if (digit_ahead()) {
            advance();
            fail("invalid number");
        }
        bool integral = true;
        if (!at_end() && peek() == '.') {
            integral = false;
            advance();
            if (!digit_ahead()) {
                if (!at_end()) {
                    advance();
                }
                fail("invalid number");
            }
            while (digit_ahead()) {
                advance();
            }
        }
        if (!at_end() && (peek() == 'e' || peek() == 'E')) {
            integral = false;
            advance();
            if (!at_end() && (peek() == '+' || peek() == '-')) {
                advance();
            }
            if (!digit_ahead()) {
                if (!at_end()) {
                    advance();
                }
                fail("invalid number");
            }
            while (digit_ahead()) {
                advance();
            }
        }
        const std::string_view lexeme = m_text.substr(start, m_offset - start);
        // Integers beyond 64 bits are refused by set_integer() and go on as doubles, so
        // 18446744073709551616 becomes a Float.
        if (integral && set_integer(value, lexeme, negative)) {
            return;
        }
        value.number_form = NumberForm::Float;
        const auto [ptr, ec] =
            std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), value.number);
        if (ec == std::errc::result_out_of_range) {
            // Overflow is an error as in strict JSON readers; underflow reads as zero.
            const bool underflow = lexeme.find("e-") != std::string_view::npos ||
                                   lexeme.find("E-") != std::string_view::npos;
            if (!underflow) {
                fail("number out of range");
            }
            // from_chars leaves its target untouched when out of range, so the zero is set by hand
            // with its sign: -1e-400 gives -0.0.
            value.number = negative ? -0.0 : 0.0;
        } else if (ec != std::errc() || ptr != lexeme.data() + lexeme.size()) {
            fail("invalid number");
        }
    }

    // Stores the integer exactly and also as a double, so number is filled in both forms. The
    // double may be rounded: 9007199254740993 is kept in unsigned_value, while number holds
    // 9007199254740992. The minus sign chooses the signed type, as from_chars takes no minus for
    // an unsigned one; "-0" loses its sign, since the integer 0 has none.
    static bool set_integer(Value& value, std::string_view lexeme, bool negative) {
        if (negative) {
            std::int64_t parsed = 0;
            const auto [ptr, ec] = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), parsed);
            if (ec != std::errc() || ptr != lexeme.data() + lexeme.size()) {
                return false;
            }
            value.number_form = NumberForm::Signed;
            value.signed_value = parsed;
            value.number = static_cast<double>(parsed);
            return true;
        }
        std::uint64_t parsed = 0;
        const auto [ptr, ec] = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), parsed);
        if (ec != std::errc() || ptr != lexeme.data() + lexeme.size()) {
            return false;
        }
        value.number_form = NumberForm::Unsigned;
        value.unsigned_value = parsed;
        value.number = static_cast<double>(parsed);
        return true;
    }
};

}  // namespace

Value parse(std::string_view text) {
    return Parser(text).document();
}

}  // namespace varnek_core::json
