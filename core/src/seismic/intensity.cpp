/*
 * Estimates shaking from magnitude, depth, distance and site amplification and gives it a JMA
 * class. For a site, the surface distance is combined with the depth, shortened to the fault and
 * fed to one attenuation kernel, whose surface velocity yields the intensity and then the class
 * text. The whole-number estimates and the PGA conversion use formulas of their own. Nothing here
 * keeps state, so the forecast's worker threads can call in at once, and class texts are views of
 * string literals that outlive the call.
 */
#include "seismic/intensity.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "num/saturate.h"

namespace varnek_core::seismic::intensity {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kEarthDiameterM = 12742017.6;
// Moment magnitude from JMA magnitude.
constexpr double kMjToMw = 0.171;
// PGV on bedrock of Vs 400 m/s over PGV on bedrock of Vs 600 m/s.
constexpr double kVs400Ratio = 1.31;
constexpr double kMinFaultDistanceKm = 3.0;

double power_of_ten(double exponent) {
    return std::pow(10.0, exponent);
}

// Haversine distance in km; the order of operations is part of the result.
double epicentral_distance_km(double lon1, double lat1, double lon2, double lat2) {
    const double half_dlon = (lon2 - lon1) * kDegreesToRadians * 0.5;
    const double half_dlat = (lat2 - lat1) * kDegreesToRadians * 0.5;
    const double sin_lon = std::sin(half_dlon);
    const double sin_lat = std::sin(half_dlat);
    const double a = sin_lon * sin_lon *
                         (std::cos(lat2 * kDegreesToRadians) * std::cos(lat1 * kDegreesToRadians)) +
                     sin_lat * sin_lat;
    // The diameter already holds the haversine's factor of two; one degree along a meridian gives
    // about 111.2 km.
    return std::asin(std::sqrt(a)) * kEarthDiameterM / 1000.0;
}

// Distance to the fault plane: hypocentral distance less half the fault length,
// at least 3 km. NaN stays NaN, so a bad distance is never mistaken for a near one.
double fault_distance_km(double mw, double hypocentral_distance_km) {
    // Mw 7 gives 10^1.65, about 44.7 km of fault, so a hypocentral distance of 30 km becomes about
    // 7.7 km and one of 20 km is raised to 3 km.
    const double fault_length_km = power_of_ten(0.5 * mw - 1.85);
    const double x = hypocentral_distance_km - fault_length_km / 2.0;
    return std::isnan(x) ? x : std::max(x, kMinFaultDistanceKm);
}

bool is_finite(const GroundMotion& motion) {
    return std::isfinite(motion.pga_gal) && std::isfinite(motion.pgv600) &&
           std::isfinite(motion.pgv400) && std::isfinite(motion.arv600) &&
           std::isfinite(motion.arv400) && std::isfinite(motion.pgv_surface) &&
           std::isfinite(motion.instrumental_intensity);
}

// "0" unless the surface velocity is a finite value above 0.
std::string_view class_of(const GroundMotion& motion) {
    // max_shindo_jma comes here without the is_finite check, and an infinite intensity would
    // otherwise read as "7".
    if (!(std::isfinite(motion.pgv_surface) && motion.pgv_surface > 0.0)) {
        return "0";
    }
    return fmt_shindo_to_text(motion.instrumental_intensity);
}

}  // namespace

std::string_view fmt_shindo_to_text(double instrumental_intensity) {
    // Bounds are exclusive and must stay ascending, because the first one above the value wins.
    static constexpr std::array<std::pair<double, std::string_view>, 9> kUpperBounds{{
        {0.5, "0"},
        {1.5, "1"},
        {2.5, "2"},
        {3.5, "3"},
        {4.5, "4"},
        {5.0, "5-"},
        {5.5, "5+"},
        {6.0, "6-"},
        {6.5, "6+"},
    }};
    if (std::isnan(instrumental_intensity)) {
        return "0";
    }
    // Rounding comes before the lookup, so 4.96 becomes 5.0, is no longer below the "5-" bound and
    // gives "5+".
    const double x = std::round(10.0 * instrumental_intensity) / 10.0;
    for (const auto& [bound, text] : kUpperBounds) {
        if (x < bound) {
            return text;
        }
    }
    return "7";
}

double parse_shindo_to_number(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, double>, 11> kValues{{
        {"0", 0.0},
        {"1", 1.0},
        {"2", 2.0},
        {"3", 3.0},
        {"4", 4.0},
        {"5-", 5.0},
        {"5+", 5.5},
        {"6-", 6.0},
        {"6+", 6.5},
        {"7", 7.0},
        {"over", 7.0},
    }};
    // The numbers double as sort keys for the forecast, so a stronger class needs a larger value;
    // unknown text ranks with "0".
    for (const auto& [name, value] : kValues) {
        if (name == text) {
            return value;
        }
    }
    return 0.0;
}

double arv600_from_vs30(double vs30) {
    if (!(std::isfinite(vs30) && vs30 > 0.0)) {
        return 1.0;
    }
    // Softer ground amplifies more: Vs30 300 gives about 1.59, while 100 would give 3.3 and is cut
    // to 2.5.
    return std::clamp(std::pow(600.0 / vs30, 2.0 / 3.0), 0.5, 2.5);
}

GroundMotion ground_motion_from_distance(double mw, double depth_km, double fault_distance_km,
                                         double amplification) {
    const double d = depth_km;
    const double x = fault_distance_km;
    const double h = 0.5 * mw;
    const double ten_to_h = power_of_ten(h);

    GroundMotion motion;
    // The magnitude term added to x keeps the logarithm from running away close to the fault. For
    // Mw 7, depth 10 km and x 20 km it adds about 8.9 km, and the velocity comes to about 20.3
    // cm/s.
    const double log_pgv600 =
        0.0038 * d + 0.58 * mw + -1.29 - std::log10(0.0028 * ten_to_h + x) + -0.002 * x;
    motion.pgv600 = power_of_ten(log_pgv600);
    motion.pgv400 = motion.pgv600 * kVs400Ratio;
    // fmax/fmin, unlike std::clamp, turn a NaN amplification into 0.
    motion.arv600 = std::fmin(std::fmax(amplification, 0.0), 5.0);
    motion.arv400 = motion.arv600 / kVs400Ratio;
    // The Vs 400 ratio cancels here, leaving the clamped amplification times pgv600: 1.5 on 20.3
    // cm/s gives about 30.5 cm/s, intensity 5.2 and class "5+".
    motion.pgv_surface = motion.arv400 * motion.pgv400;
    // The logarithm of a zero velocity would be minus infinity and make is_finite reject the whole
    // estimate, so zero amplification gets intensity 0 instead.
    motion.instrumental_intensity =
        motion.pgv_surface > 0.0 ? 2.68 + 1.72 * std::log10(motion.pgv_surface) : 0.0;
    const double log_pga_times_1_4 =
        h + 0.004 * d + -1.0 - std::log10(0.0058 * ten_to_h + x) + -0.0026 * x;
    motion.pga_gal = power_of_ten(log_pga_times_1_4) / 1.4;
    return motion;
}

std::optional<GroundMotion> ground_motion_at_point(double site_lon, double site_lat, double mj,
                                                   double depth_km, double epicenter_lon,
                                                   double epicenter_lat, double amplification) {
    // Squaring the depth below would hide its sign, so a negative depth has to be stopped here.
    // Bad coordinates are left to the is_finite check, which they reach as NaN.
    if (!std::isfinite(mj) || !std::isfinite(depth_km) || depth_km < 0.0) {
        return std::nullopt;
    }
    const double distance =
        epicentral_distance_km(site_lon, site_lat, epicenter_lon, epicenter_lat);
    const double mw = mj - kMjToMw;
    const double hypocentral = std::sqrt(distance * distance + depth_km * depth_km);
    const GroundMotion motion = ground_motion_from_distance(
        mw, depth_km, fault_distance_km(mw, hypocentral), amplification);
    if (!is_finite(motion)) {
        return std::nullopt;
    }
    return motion;
}

std::string_view shindo_at_point(double site_lon, double site_lat, double mj, double depth_km,
                                 double epicenter_lon, double epicenter_lat, double amplification) {
    const std::optional<GroundMotion> motion = ground_motion_at_point(
        site_lon, site_lat, mj, depth_km, epicenter_lon, epicenter_lat, amplification);
    return motion ? class_of(*motion) : "0";
}

std::string_view max_shindo_jma(double mj, double depth_km, double amplification) {
    const double mw = mj - kMjToMw;
    // The 100 is the square of the 10 km epicentral distance.
    const double hypocentral = std::sqrt(depth_km * depth_km + 100.0);
    return class_of(ground_motion_from_distance(mw, depth_km, fault_distance_km(mw, hypocentral),
                                                amplification));
}

std::int32_t max_intensity(double magnitude, double epicentral_distance_km) {
    if (!(magnitude > 0.0) || !(epicentral_distance_km > 0.0)) {
        return 0;
    }
    // The 10 km floor keeps the logarithm at 1 or more; it would be zero at 1 km and negative
    // below. Magnitude 6 at 100 km gives 9.9 / 2.42, about 4.09, hence 4.
    const double value =
        1.65 * magnitude / (1.21 * std::log10(std::max(epicentral_distance_km, 10.0)));
    if (!std::isfinite(value)) {
        return 0;
    }
    return std::clamp(num::round_to<std::int32_t>(value), 0, 12);
}

std::int32_t max_intensity_wechat(double magnitude, double depth_km) {
    if (!(magnitude > 0.0)) {
        return 0;
    }
    // Natural logarithm here, not base 10: magnitude 6 at 10 km depth gives about 12.42 - 4.06 =
    // 8.36, hence 8.
    const double value = std::log((depth_km + 25.0) * 13.0 / 40.0) * -1.6710348780191 +
                         (1.4347 * magnitude + 3.6113) + 0.2;
    if (!std::isfinite(value)) {
        return 0;
    }
    return num::round_to<std::int32_t>(value);
}

double pga400(double mj, double depth_km, double epicenter_lon, double epicenter_lat,
              double site_lon, double site_lat) {
    const double distance =
        epicentral_distance_km(epicenter_lon, epicenter_lat, site_lon, site_lat);
    const double mw = mj - kMjToMw;
    const double hypocentral = std::sqrt(depth_km * depth_km + distance * distance);
    // The acceleration does not depend on the amplification, so the 1.0 has no effect on the
    // result.
    return ground_motion_from_distance(mw, depth_km, fault_distance_km(mw, hypocentral), 1.0)
        .pga_gal;
}

double pga_to_shindo(double pga_gal) {
    if (!(std::isfinite(pga_gal) && pga_gal > 0.0)) {
        return -1.0;
    }
    const double a = std::log10(0.7 * pga_gal);
    // 100 gal gives 2 * log10(70) + 0.94, which rounds to 4.63.
    const double value = std::round((a + a + 0.94) * 100.0) / 100.0;
    return std::min(value, 8.0);
}

std::string intensity_display(std::optional<double> intensity) {
    if (!intensity || !std::isfinite(*intensity)) {
        return "-";
    }
    return std::to_string(num::round_to<std::int64_t>(*intensity));
}

}  // namespace varnek_core::seismic::intensity
