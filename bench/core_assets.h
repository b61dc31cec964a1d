#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The whole text of a shipped asset, by its path below the assets folder beside the
// benchmark program, where the program itself finds them: a benchmark runs from any folder.
inline std::string read_asset(const std::string& relative_path) {
    static const std::filesystem::path assets =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "assets";
    std::ifstream in(assets / relative_path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}
