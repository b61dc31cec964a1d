#pragma once

#include <cstddef>
#include <vector>

#include "geo/lon_lat.h"

// Ramer-Douglas-Peucker thinning in the plane of the degrees (no projection, no
// correction for latitude).
namespace varnek_core::map::simplify {

// The points of line that depart from the kept outline by more than epsilon
// degrees, in order; the first and last point are always kept. A line of fewer
// than three points, or epsilon <= 0, comes back whole; a NaN epsilon keeps only
// the ends.
geo::Line simplify_line(const geo::Line& line, double epsilon);

// simplify_line for one line after another, keeping its storage from call to call.
class Simplifier {
public:
    // What simplify_line(line, epsilon) gives, valid until the next call.
    const geo::Line& simplify(const geo::Line& line, double epsilon);

private:
    std::vector<bool> m_keep;
    geo::Line m_kept;
};

// Flags the points to keep strictly between first and last (both already kept).
// A point is kept when it is the farthest from the segment first-last and lies
// more than epsilon from it (the first of equally far points wins); the two
// halves are then treated alike. Works with a stack of its own, so a long line of
// unfavourable shape cannot exhaust the call stack.
void rdp(const geo::Line& line, std::size_t first, std::size_t last, double epsilon,
         std::vector<bool>& keep);

}  // namespace varnek_core::map::simplify
