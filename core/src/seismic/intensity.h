#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Estimated ground motion and seismic intensity from magnitude, depth, distance
// and site amplification: the Si-Midorikawa attenuation of peak ground velocity
// (and of peak acceleration in the same form), two empirical estimates of the
// maximum intensity, and the JMA class texts "0" .. "7".
//
// Nothing here fails. Inputs the formulas cannot use, and results that turn out
// NaN or infinite along the way, give the fixed "no estimate" answer of each
// operation ("0", 0, -1.0, nullopt or "-"), so no NaN ever reaches an integer
// conversion or a class lookup.
namespace varnek_core::seismic::intensity {

struct GroundMotion {
    double pga_gal = 0.0;
    double pgv600 = 0.0;  // cm/s on engineering bedrock of Vs 600 m/s
    double pgv400 = 0.0;
    double arv600 = 0.0;  // the given amplification, clamped to 0..5
    double arv400 = 0.0;
    double pgv_surface = 0.0;  // cm/s
    double instrumental_intensity = 0.0;
};

// Class text of an instrumental intensity after rounding to one decimal
// (4.46 -> 4.5 -> "5-"). NaN is "0".
std::string_view fmt_shindo_to_text(double instrumental_intensity);

// "0" .. "4" their digit, "5-" 5, "5+" 5.5, "6-" 6, "6+" 6.5, "7" and "over" 7;
// any other text 0.
double parse_shindo_to_number(std::string_view text);

// (600 / Vs30)^(2/3) clamped to 0.5..2.5; 1.0 when Vs30 is not a positive number.
double arv600_from_vs30(double vs30);

// The attenuation kernel as it stands: no conversion, no input check.
GroundMotion ground_motion_from_distance(double mw, double depth_km, double fault_distance_km,
                                         double amplification);

// Ground motion at a site for an event of JMA magnitude mj. Absent when mj is not
// finite, the depth is negative or not finite, or the estimate is not finite
// (for example NaN coordinates).
std::optional<GroundMotion> ground_motion_at_point(double site_lon, double site_lat, double mj,
                                                   double depth_km, double epicenter_lon,
                                                   double epicenter_lat, double amplification);

// Class at a site; "0" where ground_motion_at_point gives no positive velocity.
std::string_view shindo_at_point(double site_lon, double site_lat, double mj, double depth_km,
                                 double epicenter_lon, double epicenter_lat, double amplification);

// The strongest class expected near the epicentre (10 km away).
std::string_view max_shindo_jma(double mj, double depth_km, double amplification);

// Whole-number intensity 0..12 from magnitude and epicentral distance; 0 when
// either is not above 0.
std::int32_t max_intensity(double magnitude, double epicentral_distance_km);

// Maximum intensity on the Chinese scale from magnitude and depth; 0 when the
// magnitude is not above 0 or the formula has no finite value (depth at or
// below -25 km).
std::int32_t max_intensity_wechat(double magnitude, double depth_km);

// Peak ground acceleration (gal) at a site; inputs are not checked, so NaN in
// gives NaN out.
double pga400(double mj, double depth_km, double epicenter_lon, double epicenter_lat,
              double site_lon, double site_lat);

// Instrumental intensity from PGA (gal) to two decimals, at most 8; -1.0 when
// the PGA is not a finite number above 0.
double pga_to_shindo(double pga_gal);

// "-" for no value or a non-finite one, else the nearest whole number as text.
std::string intensity_display(std::optional<double> intensity);

}  // namespace varnek_core::seismic::intensity
