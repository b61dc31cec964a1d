#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace varnek_core::num {

// Every double-to-integer conversion of the core goes through here: NaN becomes
// 0 and values beyond the integer's range clamp to its ends, where a plain cast
// would be undefined behaviour.
template <std::integral Int>
inline Int saturating_cast(double value) noexcept {
    if (std::isnan(value)) {
        return 0;
    }
    const double kMin = static_cast<double>(std::numeric_limits<Int>::min());
    const double kMax = static_cast<double>(std::numeric_limits<Int>::max());
    if (value <= kMin) {
        return std::numeric_limits<Int>::min();
    }
    if (value >= kMax) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(value);
}

// Rounds to the nearest integer, halves away from zero, then saturates.
template <std::integral Int>
inline Int round_to(double value) noexcept {
    return saturating_cast<Int>(std::round(value));
}

// a - b without signed overflow.
constexpr std::int64_t saturating_sub(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) {
        return b < 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    }
    return result;
}

}  // namespace varnek_core::num
