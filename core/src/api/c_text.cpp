#include "api/c_text.h"

#include <cstring>
#include <new>

#include "json/writer.h"

namespace varnek_core::api {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool in_range(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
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
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t taken = 1;
        while (taken < length && i + taken < bytes.size()) {
            const auto next = static_cast<unsigned char>(bytes[i + taken]);
            const bool ok = taken == 1 ? in_range(next, low, high) : in_range(next, 0x80, 0xBF);
            if (!ok) {
                break;
            }
            ++taken;
        }
        if (taken == length) {
            out.append(bytes.substr(i, length));
        } else {
            out += kReplacement;  // the maximal subpart read so far is replaced as one
        }
        i += taken;
    }
    return out;
}

std::string from_c_text(const char* data, std::size_t length) {
    if (data == nullptr || length == 0) {
        return {};
    }
    return decode_utf8_lossy(std::string_view(data, length));
}

char* to_c_string(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        return nullptr;
    }
    char* buffer = new char[text.size() + 1];
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return buffer;
}

void free_c_string(char* text) noexcept {
    delete[] text;
}

std::string error_object(std::string_view message) {
    std::string out = "{\"error\":";
    json::append_quoted(out, message);
    out.push_back('}');
    return out;
}

}  // namespace varnek_core::api
