// The scene and viewport readers of the map renderer. The input is the scene,
// then after a NUL byte the viewport (a fixed one when there is no NUL).

#include <string_view>

#include "core_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = varnek::fuzz::textOf(data, size);
    const size_t split = input.find('\0');
    const std::string_view scene = input.substr(0, split);
    const std::string_view viewport =
        split == std::string_view::npos
            ? std::string_view(
                  R"({"width":320,"height":240,"center_lon":135,"center_lat":35,"zoom":4})")
            : input.substr(split + 1);
    varnek::fuzz::takeAnswer(
        varnek_render_frame(scene.data(), scene.size(), viewport.data(), viewport.size()));
    return 0;
}
