/*
 * Estimates shaking intensity from magnitude, depth and distance, and converts between intensity
 * classes and numbers. The site estimate and the 10 km estimate share one path: distance to the
 * fault, ground velocity there, site correction, a logarithm to an instrumental value, then class
 * text. The estimate on the Chinese scale has its own direct formula. The two text readers give
 * different numbers for some classes, so their results must not be compared with each other.
 */
#include "seismology/jma_intensity.h"

#include "io/finite_number.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace varnek::jma_intensity {

namespace {

constexpr double kLn10 = 2.302585092994046;
constexpr double kDegToRad = 0.017453292519943295;

double log10Of(double x) {
    return std::log(x) / kLn10;
}

double haversineKm(double lat1, double lon1, double lat2, double lon2) {
    const double dPhi = (lat2 - lat1) * kDegToRad;
    const double dLambda = (lon2 - lon1) * kDegToRad;
    const double h = std::pow(std::sin(dPhi / 2), 2) + std::cos(lat1 * kDegToRad) *
                                                           std::cos(lat2 * kDegToRad) *
                                                           std::pow(std::sin(dLambda / 2), 2);
    return 12742.0 * std::atan2(std::sqrt(h), std::sqrt(1 - h));
}

double faultLengthKm(double mw) {
    return std::pow(10.0, 0.5 * mw - 1.85);
}

// Half the fault length is taken off the straight-line distance to the source. With mw 7, depth 10
// and epicentral distance 10 that is 14.1 - 22.3, below zero, so the floor of 3 km applies and
// keeps the logarithm in pgv600() defined.
double shortestDistanceKm(double depthKm, double mw, double epicentralKm) {
    const double x =
        std::sqrt(epicentralKm * epicentralKm + depthKm * depthKm) - faultLengthKm(mw) / 2;
    return x < 3.0 ? 3.0 : x;  // NaN passes through
}

double pgv600(double mw, double depthKm, double x) {
    return std::pow(10.0, 0.58 * mw + 0.0038 * depthKm - 1.29 -
                              log10Of(x + 0.0028 * std::pow(10.0, 0.5 * mw)) - 0.002 * x);
}

bool isFinite(double x) {
    return std::isfinite(x);
}

QString shindoAtDistance(double depthKm, double magnitude, double epicentralKm, double arv600) {
    if (!isFinite(magnitude) || !isFinite(depthKm) || depthKm < 0) {
        return QStringLiteral("0");
    }
    const double mw = magnitude - 0.171;
    const double x = shortestDistanceKm(depthKm, mw, epicentralKm);
    // The 1.31 cancels the division in arv400FromArv600(), so the net factor is arv600 clamped to
    // 0.5..2.5.
    const double pgv = pgv600(mw, depthKm, x) * 1.31 * arv400FromArv600(arv600);
    // NaN is passed on and comes back as "0"; a velocity that underflowed to zero skips the
    // logarithm.
    if (pgv > 0 || std::isnan(pgv)) {
        return fmtShindoToText(log10Of(pgv) * 1.72 + 2.68);
    }
    return QStringLiteral("0");
}

}  // namespace

QString shindoAtPoint(double depthKm, double epicenterLat, double epicenterLon, double magnitude,
                      double siteLat, double siteLon, double arv600) {
    // Without a place there is no distance and so no class to estimate.
    if (!isFinite(epicenterLat) || !isFinite(epicenterLon) || !isFinite(siteLat) ||
        !isFinite(siteLon)) {
        return QStringLiteral("0");
    }
    return shindoAtDistance(depthKm, magnitude,
                            haversineKm(siteLat, siteLon, epicenterLat, epicenterLon), arv600);
}

// Magnitude 6.171 at 10 km depth gives mw 6.0, a distance of 7.08 km, a velocity of about 16.6 and
// an instrumental value of 4.78, which reads "5-".
QString maxShindoJma(double magnitude, double depthKm) {
    return shindoAtDistance(depthKm, magnitude, 10.0, 1.0);
}

int maxIntensityWechat(double magnitude, double depthKm) {
    if (!isFinite(magnitude) || !isFinite(depthKm) || !(magnitude > 0)) {
        return 0;
    }
    // Magnitude 6 at 10 km depth gives 8.36 before rounding, so 8.
    const double value = std::round(magnitude * 1.4347 + 3.6113 -
                                    std::log((depthKm + 25) * 13 / 40) * 1.6710348780191 + 0.2);
    // At or below -25 km the logarithm has no value: no class, as for other refused input.
    if (!isFinite(value)) {
        return 0;
    }
    // Casting a double outside the range of int is undefined behaviour, hence the clamp before the
    // cast.
    return static_cast<int>(std::clamp<double>(value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

QString fmtShindoToText(double instrumental) {
    // A missing intensity must never read as the strongest class.
    if (std::isnan(instrumental)) {
        return QStringLiteral("0");
    }
    // Rounding to one decimal comes before the class limits: 4.46 becomes 4.5 and reads "5-",
    // while 4.44 becomes 4.4 and reads "4".
    const double v = std::round(instrumental * 10) / 10;
    static const std::array<std::pair<double, const char*>, 9> kLadder{{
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
    for (const auto& [below, text] : kLadder) {
        if (v < below) {
            return QString::fromLatin1(text);
        }
    }
    return QStringLiteral("7");
}

double arv400FromArv600(double arv600) {
    return std::clamp(arv600, 0.5, 2.5) / 1.31;
}

// From "5-" upwards a class maps to its lower limit in fmtShindoToText(); "1" to "4" map to the
// middle of theirs. The class texts are tried before plain numbers, so "7" gives 6.5.
std::optional<double> shindoToValue(const QString& text) {
    const QString trimmed = text.trimmed();
    struct Row {
        const char* texts[4];
        double value;
    };
    static const Row kRows[] = {
        {{"0"}, 0.0},
        {{"1"}, 1.0},
        {{"2"}, 2.0},
        {{"3"}, 3.0},
        {{"4"}, 4.0},
        {{"5-", "5弱", "5－"}, 4.5},
        {{"5+", "5強", "5强", "5＋"}, 5.0},
        {{"6-", "6弱", "6－"}, 5.5},
        {{"6+", "6強", "6强", "6＋"}, 6.0},
        {{"7", "over"}, 6.5},
    };
    for (const Row& row : kRows) {
        for (const char* candidate : row.texts) {
            // Rows with fewer than four spellings are padded with null pointers.
            if (candidate != nullptr && trimmed == QString::fromUtf8(candidate)) {
                return row.value;
            }
        }
    }
    const std::optional<double> number = finiteNumber(trimmed);
    if (!number) {
        return std::nullopt;
    }
    return std::clamp(*number, 0.0, 7.0);
}

// Matches exactly, without trimming, and "5-" is 5 here but 4.5 in shindoToValue(). An unknown
// text cannot be told from "0" by the result.
double parseShindoToNumber(const QString& text) {
    static const std::pair<const char*, double> kNumbers[] = {
        {"0", 0},    {"1", 1},  {"2", 2},    {"3", 3}, {"4", 4},    {"5-", 5},
        {"5+", 5.5}, {"6-", 6}, {"6+", 6.5}, {"7", 7}, {"over", 7},
    };
    for (const auto& [candidate, number] : kNumbers) {
        if (text == QLatin1String(candidate)) {
            return number;
        }
    }
    return 0;
}

}  // namespace varnek::jma_intensity
