#include "seismic/travel_time.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "num/saturate.h"

namespace varnek_core::seismic::travel_time {

namespace {

// Bytes of the white-space run starting at text[i], 0 if none starts there.
std::size_t whitespace_length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) {
        return k < text.size() ? static_cast<unsigned char>(text[k]) : 0U;
    };
    const unsigned b0 = byte(i);
    if (b0 == ' ' || (b0 >= 0x09 && b0 <= 0x0D)) {
        return 1;
    }
    const unsigned b1 = byte(i + 1);
    const unsigned b2 = byte(i + 2);
    if (b0 == 0xC2 && (b1 == 0x85 || b1 == 0xA0)) {
        return 2;  // U+0085, U+00A0
    }
    if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) {
        return 3;  // U+1680
    }
    if (b0 == 0xE2 && b1 == 0x80 &&
        ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) {
        return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
    }
    if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) {
        return 3;  // U+205F
    }
    if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) {
        return 3;  // U+3000
    }
    return 0;
}

// Splits at runs of Unicode white space; stops after `limit` tokens.
std::size_t split_tokens(std::string_view line, std::string_view* tokens, std::size_t limit) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < line.size() && count < limit) {
        while (i < line.size()) {
            const std::size_t ws = whitespace_length(line, i);
            if (ws == 0) {
                break;
            }
            i += ws;
        }
        const std::size_t start = i;
        while (i < line.size() && whitespace_length(line, i) == 0) {
            ++i;
        }
        if (i > start) {
            tokens[count++] = line.substr(start, i - start);
        }
    }
    return count;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The whole token must be a decimal number: sign, digits with an optional point
// and fraction (digits on at least one side), optional exponent. Words such as
// "inf" or "nan" give no finite value and so are refused as well.
std::optional<double> parse_finite(std::string_view token) {
    std::size_t i = 0;
    const bool negative = !token.empty() && token[0] == '-';
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
        ++i;
    }
    const std::size_t body = i;
    std::size_t digits = 0;
    while (i < token.size() && is_digit(token[i])) {
        ++i, ++digits;
    }
    if (i < token.size() && token[i] == '.') {
        ++i;
        while (i < token.size() && is_digit(token[i])) {
            ++i, ++digits;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    bool negative_exponent = false;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
            negative_exponent = token[i] == '-';
            ++i;
        }
        const std::size_t exponent_digits = i;
        while (i < token.size() && is_digit(token[i])) {
            ++i;
        }
        if (i == exponent_digits) {
            return std::nullopt;
        }
    }
    if (i != token.size()) {
        return std::nullopt;
    }
    double magnitude = 0.0;
    const std::string_view unsigned_part = token.substr(body);
    const auto [ptr, ec] = std::from_chars(unsigned_part.data(),
                                           unsigned_part.data() + unsigned_part.size(), magnitude);
    if (ec == std::errc::result_out_of_range) {
        if (!negative_exponent) {
            return std::nullopt;  // overflows to infinity
        }
        magnitude = 0.0;  // underflows to zero
    } else if (ec != std::errc() || ptr != unsigned_part.data() + unsigned_part.size()) {
        return std::nullopt;
    }
    return negative ? -magnitude : magnitude;
}

std::int64_t cell_key(double value) {
    return num::round_to<std::int64_t>(value * 10.0);
}

}  // namespace

Phase parse_phase(std::string_view text) {
    return text == "s" ? Phase::S : Phase::P;
}

TravelTimeTable parse_travel_time_table(std::string_view text, std::vector<SkippedLine>* skipped) {
    std::map<std::pair<std::int64_t, std::int64_t>, std::pair<double, double>> cells;
    // Exact double comparison: 10 and 10.0 are one value, 10 and 10.04 are two.
    std::set<double> depth_values;
    std::set<double> distance_values;

    const auto skip = [&](std::size_t line_number, const char* why) {
        if (skipped != nullptr) {
            skipped->push_back({line_number, why});
        }
    };
    bool header = true;
    std::size_t start = 0;
    std::size_t line_number = 0;
    while (start < text.size()) {
        ++line_number;
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line =
            text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
        start = next;
        if (header) {
            header = false;
            continue;
        }
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::string_view tokens[6];
        const std::size_t count = split_tokens(line, tokens, 6);
        if (count == 0) {
            continue;
        }
        if (count < 6) {
            skip(line_number, "fewer than six fields");
            continue;
        }
        const auto p = parse_finite(tokens[1]);
        const auto s = parse_finite(tokens[3]);
        const auto depth = parse_finite(tokens[4]);
        const auto distance = parse_finite(tokens[5]);
        if (!p || !s) {
            skip(line_number, "travel time is not a finite number");
            continue;
        }
        if (!depth || !distance) {
            skip(line_number, "depth or distance is not a finite number");
            continue;
        }
        cells.insert_or_assign(std::pair{cell_key(*depth), cell_key(*distance)}, std::pair{*p, *s});
        depth_values.insert(*depth);
        distance_values.insert(*distance);
    }

    TravelTimeTable table;
    if (depth_values.empty() || distance_values.empty()) {
        return table;
    }
    table.depths.assign(depth_values.begin(), depth_values.end());
    table.distances.assign(distance_values.begin(), distance_values.end());
    table.depth_cells = AxisIndex::over(table.depths);
    table.distance_cells = AxisIndex::over(table.distances);
    const std::size_t size = table.depths.size() * table.distances.size();
    table.p_times.assign(size, std::nan(""));
    table.s_times.assign(size, std::nan(""));
    for (std::size_t i = 0; i < table.depths.size(); ++i) {
        const std::int64_t depth_key = cell_key(table.depths[i]);
        for (std::size_t j = 0; j < table.distances.size(); ++j) {
            const auto found = cells.find({depth_key, cell_key(table.distances[j])});
            if (found != cells.end()) {
                table.p_times[i * table.distances.size() + j] = found->second.first;
                table.s_times[i * table.distances.size() + j] = found->second.second;
            }
        }
    }
    return table;
}

AxisIndex AxisIndex::over(const std::vector<double>& axis) {
    AxisIndex index;
    if (axis.size() < 2) {
        return index;
    }
    // Twice as many cells as entries: most cells then hold at most one entry. An axis too wide
    // for a double's span gets one cell, searched step by step.
    const double span = axis.back() - axis.front();
    const std::size_t cells = std::isfinite(span) ? 2 * axis.size() : 1;
    index.cells_per_unit = std::isfinite(span) ? static_cast<double>(cells) / span : 0.0;
    index.first_at_or_above.reserve(cells);
    index.first_at_or_above.push_back(0);
    for (std::size_t cell = 1; cell < cells; ++cell) {
        const double start = axis.front() + static_cast<double>(cell) / index.cells_per_unit;
        index.first_at_or_above.push_back(static_cast<std::uint32_t>(
            std::lower_bound(axis.begin(), axis.end(), start) - axis.begin()));
    }
    return index;
}

Bracket bracket(const std::vector<double>& axis, const AxisIndex& index, double x) {
    const std::size_t n = axis.size();
    if (std::isnan(x) || x <= axis.front()) {
        return {0, 0, 0.0};
    }
    if (x >= axis.back()) {
        return {n - 1, n - 1, 0.0};
    }
    const std::size_t last_cell = index.first_at_or_above.size() - 1;
    const double cell = (x - axis.front()) * index.cells_per_unit;
    // Not a number (an infinite span times no cells) counts as the last cell too.
    std::size_t k = index.first_at_or_above[cell < static_cast<double>(last_cell)
                                                ? static_cast<std::size_t>(cell)
                                                : last_cell];
    // Rounding may put x an entry off its cell's start; the steps make k the first entry at
    // or above x. x lies strictly inside the axis, so both stop within it.
    while (axis[k] < x) {
        ++k;
    }
    while (axis[k - 1] >= x) {
        --k;
    }
    return {k - 1, k, (x - axis[k - 1]) / (axis[k] - axis[k - 1])};
}

namespace {

// Travel times of one phase from one depth, the depth placed once for every distance asked.
class AtDepth {
public:
    AtDepth(const TravelTimeTable& table, double depth_km, Phase phase)
        : m_table(table),
          m_phase(phase),
          m_speed(phase == Phase::S ? kFallbackSpeedS : kFallbackSpeedP),
          m_placed(table.loaded() && !std::isnan(depth_km)) {
        if (m_placed) {
            m_rows = bracket(table.depths, table.depth_cells, depth_km);
        }
    }

    double seconds(double distance_km) const {
        if (!m_placed || std::isnan(distance_km)) {
            return distance_km / m_speed;
        }
        const std::vector<double>& distances = m_table.distances;
        // The wave front's halving asks distances ever closer together: once they stay between
        // the same two columns, those columns' times at the depth serve again. Only a distance
        // strictly inside the axis, in (lower, upper], is bracketed by exactly those columns.
        const bool same_columns =
            m_columns.lower != m_columns.upper && distance_km > distances[m_columns.lower] &&
            distance_km <= distances[m_columns.upper] && distance_km < distances.back();
        if (same_columns) {
            m_columns.fraction = (distance_km - distances[m_columns.lower]) /
                                 (distances[m_columns.upper] - distances[m_columns.lower]);
        } else {
            m_columns = bracket(distances, m_table.distance_cells, distance_km);
            m_lower_seconds = at_depth(m_columns.lower);
            m_upper_seconds = at_depth(m_columns.upper);
        }
        const double t =
            m_columns.lower != m_columns.upper
                ? m_lower_seconds + (m_upper_seconds - m_lower_seconds) * m_columns.fraction
                : m_lower_seconds;
        if (std::isfinite(t) && t >= 0.0) {
            return t;
        }
        return distance_km / m_speed;
    }

private:
    // The column's seconds between the depth's two rows.
    double at_depth(std::size_t column) const {
        double seconds = m_table.cell(m_phase, m_rows.lower, column);
        if (m_rows.lower != m_rows.upper) {
            seconds += (m_table.cell(m_phase, m_rows.upper, column) - seconds) * m_rows.fraction;
        }
        return seconds;
    }

    const TravelTimeTable& m_table;
    Phase m_phase;
    double m_speed;
    bool m_placed;  // false: the fixed speed answers every distance
    Bracket m_rows;
    // The last distance's columns and their seconds at the depth.
    mutable Bracket m_columns;
    mutable double m_lower_seconds = 0.0;
    mutable double m_upper_seconds = 0.0;
};

}  // namespace

double travel_time(const TravelTimeTable& table, double depth_km, double distance_km, Phase phase) {
    return AtDepth(table, depth_km, phase).seconds(distance_km);
}

double wave_radius(const TravelTimeTable& table, std::int64_t origin_ms, std::int64_t now_ms,
                   double depth_km, Phase phase) {
    const double elapsed = static_cast<double>(num::saturating_sub(now_ms, origin_ms)) / 1000.0;
    if (!(elapsed > 0.0)) {
        return 0.0;
    }
    if (!table.loaded()) {
        const double speed = phase == Phase::S ? kFallbackSpeedS : kFallbackSpeedP;
        return std::max(elapsed * speed * 1000.0, 1.0);
    }
    const AtDepth times(table, depth_km, phase);
    double lo = 0.0;
    double hi = table.distances.back();
    for (int step = 0; step < 32; ++step) {
        const double mid = (lo + hi) * 0.5;
        if (times.seconds(mid) < elapsed) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return std::max(lo * 1000.0, 1.0);
}

}  // namespace varnek_core::seismic::travel_time
