#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnek_core::api {

// Copies a caller's (pointer, byte count) text: null or 0 is the empty text, and
// every maximal ill-formed UTF-8 subsequence becomes U+FFFD.
std::string from_c_text(const char* data, std::size_t length);

// The same without a copy where it can: the view is of the caller's bytes when
// they are well-formed UTF-8, else of buffer, which holds the decoded text
// (reused from call to call, it keeps its storage). Valid while the call lasts.
std::string_view from_c_text(const char* data, std::size_t length, std::string& buffer);

// UTF-8 with every ill-formed subsequence replaced; never fails.
std::string decode_utf8_lossy(std::string_view bytes);

// Hands text to the caller as a NUL-terminated buffer it frees with
// varnek_free_string; a text holding a NUL cannot be returned and gives null.
char* to_c_string(std::string_view text);

// Releases a buffer made by to_c_string; null is ignored.
void free_c_string(char* text) noexcept;

// {"error":"<message>"} with the message escaped as JSON text.
std::string error_object(std::string_view message);

}  // namespace varnek_core::api
