#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace varnek_core::seismic::travel_time {

enum class Phase { P, S };

// Inside the core a phase is named by text: exactly "s" is the S wave.
Phase parse_phase(std::string_view text);

// Used where the table cannot answer.
inline constexpr double kFallbackSpeedP = 5.71;  // km/s
inline constexpr double kFallbackSpeedS = 3.4;   // km/s

// Equal cells laid over an ascending axis, each naming the first entry at or above its start,
// so that finding the entries around a value takes a look-up and a step or two rather than a
// search: the map asks a travel time tens of times for every ring on every frame.
struct AxisIndex {
    std::vector<std::uint32_t> first_at_or_above;  // per cell
    double cells_per_unit = 0.0;

    // Over strictly ascending values; empty for fewer than two.
    static AxisIndex over(const std::vector<double>& axis);
};

// P and S travel times on a dense depth x distance grid. Either both axes hold
// values and both grids are depths x distances, or everything is empty.
struct TravelTimeTable {
    std::vector<double> depths;     // km, ascending
    std::vector<double> distances;  // km, ascending
    AxisIndex depth_cells;          // over depths
    AxisIndex distance_cells;       // over distances
    // Row-major: cell (depth i, distance j) at i * distances.size() + j; seconds,
    // NaN where the text gave no time for that pair.
    std::vector<double> p_times;
    std::vector<double> s_times;

    bool loaded() const { return !depths.empty() && !distances.empty(); }
    double cell(Phase phase, std::size_t depth_index, std::size_t distance_index) const {
        const std::vector<double>& grid = phase == Phase::S ? s_times : p_times;
        return grid[depth_index * distances.size() + distance_index];
    }
};

// A line of a table text that gave no cell: its number counted from 1 (the
// header is line 1) and a fixed English reason.
struct SkippedLine {
    std::size_t line = 0;
    const char* why = "";
};

// Reads "<any> P-seconds <any> S-seconds depth distance" lines after one header
// line. Unusable lines are skipped, and listed in `skipped` when given; blank
// lines are not counted as skipped. Never fails.
TravelTimeTable parse_travel_time_table(std::string_view text,
                                        std::vector<SkippedLine>* skipped = nullptr);

struct Bracket {
    std::size_t lower = 0;
    std::size_t upper = 0;
    double fraction = 0.0;
};

// Neighbouring axis entries around x with the fraction between them; values
// outside the axis clamp to its ends. The axis must not be empty and index must be
// AxisIndex::over(axis).
Bracket bracket(const std::vector<double>& axis, const AxisIndex& index, double x);

// Bilinear travel time in seconds, or distance over the fallback speed where the
// table is empty, a touched cell is missing or the result is negative.
double travel_time(const TravelTimeTable& table, double depth_km, double distance_km, Phase phase);

// Distance in metres the wave front has reached at now_ms (at least 1 m once
// the origin has passed, 0 before).
double wave_radius(const TravelTimeTable& table, std::int64_t origin_ms, std::int64_t now_ms,
                   double depth_km, Phase phase);

}  // namespace varnek_core::seismic::travel_time
