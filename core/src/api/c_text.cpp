/*
 * Carries text across the C interface: incoming bytes become valid UTF-8, and outgoing text
 * becomes NUL-terminated heap buffers. Input is first scanned for a fault, and only text with one
 * is rebuilt, with U+FFFD in place of each ill-formed part. Both the scan and the rebuild step
 * through the bytes with the same sequence reader, so they agree on where a fault starts.
 */
#include "api/c_text.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "json/writer.h"

namespace varnek_core::api {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool in_range(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// The sequence starting at bytes[i]: its length when well formed, else the
// length of its maximal ill-formed subpart, which is replaced as one.
struct Sequence {
    std::size_t length;
    bool well_formed;
};

// Needs i below bytes.size(). The length is at least 1, so loops that add it always advance. For
// E2 82 41 it gives length 2, ill formed: one replacement, after which 41 is read as "A".
Sequence sequence_at(std::string_view bytes, std::size_t i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
        return {1, true};
    }
    // Length and the allowed range of the second byte (which rules out
    // overlong forms, surrogates and values above U+10FFFF).
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (in_range(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (lead == 0xE0) {
        length = 3, low = 0xA0;
    } else if (in_range(lead, 0xE1, 0xEC) || in_range(lead, 0xEE, 0xEF)) {
        length = 3;
    } else if (lead == 0xED) {
        length = 3, high = 0x9F;
    } else if (lead == 0xF0) {
        length = 4, low = 0x90;
    } else if (in_range(lead, 0xF1, 0xF3)) {
        length = 4;
    } else if (lead == 0xF4) {
        length = 4, high = 0x8F;
    } else {
        // Bytes 80 to C1 and F5 to FF cannot start a sequence, so each is replaced alone.
        return {1, false};
    }
    std::size_t taken = 1;
    while (taken < length && i + taken < bytes.size()) {
        const auto next = static_cast<unsigned char>(bytes[i + taken]);
        // Only the second byte has a narrowed range. In ED A0 80, A0 is above 9F, so ED is taken
        // alone, and the other two bytes then fail as leads: three replacements.
        const bool ok = taken == 1 ? in_range(next, low, high) : in_range(next, 0x80, 0xBF);
        if (!ok) {
            break;
        }
        ++taken;
    }
    // A sequence cut off by the end of the text stops short of its length and so counts as ill
    // formed.
    return {taken, taken == length};
}

// Where the first ill-formed sequence starts; the size when there is none.
std::size_t first_fault(std::string_view bytes) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Requests are mostly ASCII: eight such bytes are passed at once.
        std::uint64_t word = 0;
        if (i + sizeof word <= bytes.size()) {
            // memcpy reads the word at any alignment, and byte order does not matter to the mask.
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if ((word & kHighBits) == 0) {
                i += sizeof word;
                continue;
            }
        }
        const Sequence sequence = sequence_at(bytes, i);
        if (!sequence.well_formed) {
            return i;
        }
        i += sequence.length;
    }
    return i;
}

// Well-formed runs are copied whole, from the first fault on.
void assign_utf8_lossy(std::string& out, std::string_view bytes, std::size_t fault) {
    out.assign(bytes.substr(0, fault));
    std::size_t i = fault;
    std::size_t run_start = fault;
    while (i < bytes.size()) {
        const Sequence sequence = sequence_at(bytes, i);
        if (!sequence.well_formed) {
            // Flushes the well-formed run before the fault; the next run starts after the replaced
            // bytes.
            out.append(bytes.substr(run_start, i - run_start));
            out += kReplacement;
            run_start = i + sequence.length;
        }
        i += sequence.length;
    }
    out.append(bytes.substr(run_start));
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    assign_utf8_lossy(out, bytes, first_fault(bytes));
    return out;
}

// The result views either the caller's bytes or buffer, so both must outlive it and buffer must
// stay unchanged. Well-formed input is not copied and leaves buffer untouched.
std::string_view from_c_text(const char* data, std::size_t length, std::string& buffer) {
    if (data == nullptr || length == 0) {
        return {};
    }
    const std::string_view bytes(data, length);
    const std::size_t fault = first_fault(bytes);
    if (fault == bytes.size()) {
        return bytes;
    }
    assign_utf8_lossy(buffer, bytes, fault);
    return buffer;
}

std::string from_c_text(const char* data, std::size_t length) {
    if (data == nullptr || length == 0) {
        return {};
    }
    return decode_utf8_lossy(std::string_view(data, length));
}

char* to_c_string(std::string_view text) {
    // A C reader would stop at an embedded NUL and lose the rest, so such text gives null, which
    // callers must expect.
    if (text.find('\0') != std::string_view::npos) {
        return nullptr;
    }
    char* buffer = new char[text.size() + 1];
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return buffer;
}

void free_c_string(char* text) noexcept {
    // Pairs with the new[] in to_c_string; null is allowed.
    delete[] text;
}

std::string error_object(std::string_view message) {
    std::string out = "{\"error\":";
    json::append_quoted(out, message);
    out.push_back('}');
    return out;
}

}  // namespace varnek_core::api
