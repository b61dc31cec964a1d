/*
 * Converts angles between degrees and radians, each way by one factor usable in constant
 * expressions.
 */
#pragma once

#include <numbers>

namespace varnek_core::geo {

constexpr double to_radians(double degrees) {
    return degrees * (std::numbers::pi / 180.0);
}

constexpr double to_degrees(double radians) {
    return radians * (180.0 / std::numbers::pi);
}

}  // namespace varnek_core::geo
