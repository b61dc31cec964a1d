/*
 * Reads files for the tests, picks the message out of error answers and keeps one copy of the
 * travel-time text.
 */
#include "core_test_support.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "json/parser.h"

namespace varnek_core::testing {

std::string read_file(const std::string& path) {
    // Binary mode keeps line ends as they are stored on every platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string error_message(const std::string& answer) {
    const json::Value value = json::parse(answer);
    if (value.kind != json::Kind::Object || value.members.size() != 1 ||
        value.members[0].key != "error" || value.members[0].value.kind != json::Kind::String) {
        return "<not an error>";
    }
    return value.members[0].value.text;
}

const std::string& shipped_travel_table() {
    // Read on the first call only; a failed read throws and is tried again at the next call.
    static const std::string text = read_file(VARNEK_ASSETS_DIR "/js/traveltime.txt");
    return text;
}

}  // namespace varnek_core::testing
