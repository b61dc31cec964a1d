#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace varnek::ordered_json_reader {

// What reading a text gave: the value, or the reader's description of the fault.
struct Reading {
    std::optional<nlohmann::ordered_json> value{};
    std::string fault{};
};

// Reads UTF-8 JSON text into a value whose objects keep their members in the order written; a
// repeated key keeps its first place and takes its last value, as common readers do. Time stays
// linear in the text: the JSON library's own ordered reader looks every key up in the members
// read so far, so one object of 90,000 members took 16 s.
// Malformed JSON or UTF-8, a number beyond a double's range and arrays or objects nested deeper
// than json_depth::kMaxDepth are faults. Throws nothing: a reader of many small texts that may
// each be broken (lines of a payload) pays no exception for each.
Reading read(std::string_view text);
// As read, failing with FormatError carrying the fault.
nlohmann::ordered_json decode(std::string_view text);

}  // namespace varnek::ordered_json_reader
