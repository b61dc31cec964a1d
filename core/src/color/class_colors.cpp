/*
 * Holds two colour scales, one keyed by class text and one by whole level, with a lookup for each.
 * The maps are built anew on every call, so callers own what they get and no state is shared.
 */
#include "color/class_colors.h"

#include <algorithm>

namespace varnek_core::color {

std::map<std::string, std::string> jma_colors() {
    return {
        {"1", "#645454"},  {"2", "#2C378C"},  {"3", "#2E8C2C"},
        {"4", "#DF6C01"},  {"5-", "#E74C3C"}, {"5+", "#8B0000"},
        {"6-", "#8A0030"}, {"6+", "#A30067"}, {"7", "#96005C"},
    };
}

std::string jma_color(std::string_view jma_class) {
    const auto colors = jma_colors();
    // The match is exact: "5-" finds its colour, while a bare "5" is no key and gets the default.
    const auto found = colors.find(std::string(jma_class));
    return found == colors.end() ? std::string(kDefaultColor) : found->second;
}

std::map<std::int32_t, std::string> intensity_colors() {
    return {
        {0, "#444444"},  {1, "#9bc4e4"},  {2, "#00a0f1"},  {3, "#0062f5"}, {4, "#2de161"},
        {5, "#1cac5d"},  {6, "#ffbd2b"},  {7, "#ff992b"},  {8, "#fa5151"}, {9, "#f4440d"},
        {10, "#ff000d"}, {11, "#c20007"}, {12, "#fd2fc2"},
    };
}

std::string intensity_color(std::int32_t level) {
    const auto colors = intensity_colors();
    // Levels outside the scale take the colour of the nearest end: -3 is looked up as 0 and 15 as
    // 12.
    const auto found = colors.find(std::clamp(level, 0, 12));
    return found == colors.end() ? std::string(kDefaultColor) : found->second;
}

}  // namespace varnek_core::color
