#pragma once

#include <string_view>

// How deeply JSON from outside may nest. Reading it takes no stack, but copying,
// comparing or writing a value recurses once per level, so a peer that nests a
// few hundred thousand brackets would end the program.
namespace varnek::json_depth {

// Deeper than any message or file of ours, and far from what the stack holds.
inline constexpr int kMaxDepth = 256;

// Whether no array or object of the text nests deeper than maxDepth. Only
// brackets outside strings count; the text need not be valid JSON.
bool within(std::string_view text, int maxDepth = kMaxDepth);

}  // namespace varnek::json_depth
