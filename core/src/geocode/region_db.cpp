#include "geocode/region_db.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_reduce.h>
#include <algorithm>
#include <iterator>

#include "geocode/geometry_reader.h"
#include "json/parser.h"
#include "json/read_error.h"
#include "parallel/worker_pool.h"

namespace varnek_core::geocode {

namespace {

// The only set that grows with each load instead of being replaced.
constexpr std::size_t kAppendedSet = 0;
// Sets whose names are joined, in the order they are joined.
constexpr std::size_t kJoinedSets[] = {2, 1, 0};
constexpr std::size_t kSingleNameSet = 3;
// Asked by every rule when its own sets name nothing.
constexpr std::size_t kLastChoiceSet = 4;

// Regions per piece of a parallel search. Most regions are rejected by their
// box in a few nanoseconds, so smaller pieces cost more to hand to a worker than
// they save; a set of realistic size (a country's municipalities) stays in a
// few pieces.
constexpr std::size_t kSearchGrain = 1024;

std::string_view name_property(std::size_t set) {
    switch (set) {
        case kSingleNameSet:
            return "name_zh-cn";
        case kLastChoiceSet:
            return "name_l";
        default:
            return "name";
    }
}

// The feature as a region, or none when it has no usable name or polygon.
std::optional<RegionFeature> read_region(const json::Value& feature, std::string_view property) {
    const json::Value* geometry = member(feature, "geometry");
    const json::Value* properties = member(feature, "properties");
    if (geometry == nullptr || properties == nullptr) {
        return std::nullopt;
    }
    // Only an absent set property falls back to "name"; a null one skips the feature.
    const json::Value* name = member(*properties, property);
    if (name == nullptr) {
        name = member(*properties, "name");
    }
    if (name == nullptr || name->kind != json::Kind::String) {
        return std::nullopt;
    }
    RegionFeature region;
    region.polygons = extract_polygons(*geometry);
    if (region.polygons.empty()) {
        return std::nullopt;
    }
    region.name = name->text;
    fit_bounds(region);
    return region;
}

enum class NamingRule { Joined, Single, Default };

// Labels are matched byte for byte: no case folding, no trimming.
NamingRule naming_rule(std::string_view source_label) {
    constexpr std::string_view kJoined[] = {"CENC", "CENC_BACKUP", "中国地震台网",
                                            "成都高新减灾研究所"};
    constexpr std::string_view kSingle[] = {"日本気象厅", "日本気象厅（DMDATA）", "韩国气象厅",
                                            "Dovran本地KTSERVER"};
    if (std::find(std::begin(kJoined), std::end(kJoined), source_label) != std::end(kJoined)) {
        return NamingRule::Joined;
    }
    if (std::find(std::begin(kSingle), std::end(kSingle), source_label) != std::end(kSingle)) {
        return NamingRule::Single;
    }
    return NamingRule::Default;
}

}  // namespace

RegionLoad RegionDb::load(std::size_t set, std::string_view geojson) {
    if (set >= kSetCount) {
        return {0, "no region set " + std::to_string(set)};
    }
    json::Value document;
    try {
        document = json::parse(geojson);
    } catch (const json::ReadError& error) {
        return {0, error.what()};
    }
    const json::Value* features = member(document, "features");
    if (features == nullptr || features->kind != json::Kind::Array) {
        return {0, "GeoJSON 缺少 features"};
    }
    const std::string_view property = name_property(set);
    std::vector<RegionFeature> regions;
    for (const json::Value& feature : features->items) {
        if (auto region = read_region(feature, property)) {
            regions.push_back(std::move(*region));
        }
    }
    const std::size_t count = regions.size();
    std::vector<RegionFeature>& target = m_sets[set];
    if (set == kAppendedSet) {
        target.insert(target.end(), std::make_move_iterator(regions.begin()),
                      std::make_move_iterator(regions.end()));
    } else {
        target = std::move(regions);
    }
    return {count, std::nullopt};
}

const RegionFeature* RegionDb::lookup(std::size_t set, double x, double y) const {
    if (set >= kSetCount) {
        return nullptr;
    }
    const std::vector<RegionFeature>& regions = m_sets[set];
    const std::size_t none = regions.size();
    std::size_t first = none;
    // Each piece reports its own first match; the smallest index wins, so the
    // answer is that of a search in load order.
    parallel::worker_arena().execute([&] {
        first = oneapi::tbb::parallel_reduce(
            oneapi::tbb::blocked_range<std::size_t>(0, regions.size(), kSearchGrain), none,
            [&](const oneapi::tbb::blocked_range<std::size_t>& range, std::size_t found) {
                if (found < range.begin()) {
                    return found;  // an earlier piece already matched
                }
                for (std::size_t i = range.begin(); i != range.end(); ++i) {
                    if (contains(regions[i], x, y)) {
                        return std::min(found, i);
                    }
                }
                return found;
            },
            [](std::size_t a, std::size_t b) { return std::min(a, b); });
    });
    return first == none ? nullptr : &regions[first];
}

const std::string* RegionDb::found_name(std::size_t set, double x, double y) const {
    const RegionFeature* region = lookup(set, x, y);
    return region == nullptr ? nullptr : &region->name;
}

std::string RegionDb::unify(double x, double y, std::string_view source_label,
                            std::string_view fallback_name) const {
    const std::string* name = nullptr;
    switch (naming_rule(source_label)) {
        case NamingRule::Joined: {
            std::string joined;
            for (const std::size_t set : kJoinedSets) {
                if (const std::string* part = found_name(set, x, y)) {
                    joined += *part;
                }
            }
            if (!joined.empty()) {
                return joined;
            }
            name = found_name(kLastChoiceSet, x, y);
            break;
        }
        case NamingRule::Single:
            name = found_name(kSingleNameSet, x, y);
            if (name == nullptr) {
                name = found_name(kLastChoiceSet, x, y);
            }
            break;
        case NamingRule::Default:
            name = found_name(kLastChoiceSet, x, y);
            break;
    }
    // An empty name is still a found name.
    return name != nullptr ? *name : std::string(fallback_name);
}

}  // namespace varnek_core::geocode
