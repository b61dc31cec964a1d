#include "core_test_support.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace varnek_core::testing {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

const std::string& shipped_travel_table() {
    static const std::string text = read_file(VARNEK_ASSETS_DIR "/js/traveltime.txt");
    return text;
}

}  // namespace varnek_core::testing
