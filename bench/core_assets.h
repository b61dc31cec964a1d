#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The whole text of a shipped asset, by its path below the assets folder.
inline std::string read_asset(const std::string& relative_path) {
    std::ifstream in(VARNEK_ASSETS_DIR "/" + relative_path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}
