#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geocode/region_feature.h"

namespace varnek_core::geocode {

// What a load built: the number of regions taken from the text, or why the text
// could not be read (the set is then left as it was).
struct RegionLoad {
    std::size_t region_count = 0;
    std::optional<std::string> error;
};

// Five region sets read from GeoJSON, and the naming of a point by them. Set 0
// grows with every load; sets 1 to 4 hold their last load. The set number picks
// the name property: set 3 "name_zh-cn", set 4 "name_l" (each falling back to
// "name" when absent), the others "name".
//
// No lock: lookups only read and may run on several threads; a load must not
// overlap any other call.
class RegionDb {
public:
    static constexpr std::size_t kSetCount = 5;

    RegionLoad load(std::size_t set, std::string_view geojson);

    // The earliest-loaded region of the set that contains the point, searched on
    // the core's worker pool; null when none does.
    const RegionFeature* lookup(std::size_t set, double x, double y) const;

    // The point's name by the rules of the source label, else the fallback name.
    std::string unify(double x, double y, std::string_view source_label,
                      std::string_view fallback_name) const;

private:
    const std::string* found_name(std::size_t set, double x, double y) const;

    std::array<std::vector<RegionFeature>, kSetCount> m_sets;
};

}  // namespace varnek_core::geocode
