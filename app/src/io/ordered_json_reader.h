#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace varnek::ordered_json_reader {

// Decodes UTF-8 JSON text into a value whose objects keep their members in the order written;
// a repeated key keeps its first place and takes its last value, as common readers do. Time
// stays linear in the text: the JSON library's own ordered reader looks every key up in the
// members read so far, so one object of 90,000 members took 16 s.
// Malformed JSON, a number beyond a double's range and arrays or objects nested deeper than
// json_depth::kMaxDepth fail with FormatError carrying the reader's description of the fault.
nlohmann::ordered_json decode(std::string_view text);

}  // namespace varnek::ordered_json_reader
