#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

#include "texts/localized_text.h"

namespace varnek {

struct MomentTensorSolution;

// How the moment-tensor list and detail write a solution's values. A missing value reads "—"
// (only shortTime has a text of its own); numbers are rounded with halves away from zero.
// Times are shown in the computer's local time zone with a mark that says so; that mark, the
// "Time unknown" text and the axis text follow the interface language.
namespace moment_tensor_formats {

inline constexpr QStringView kMissing = u"—";

QString f1(std::optional<double> value);
// Whole degrees: "35°".
QString deg(std::optional<double> value);
QString km(std::optional<double> value);
// "35.12°, -139.50°": north and east positive.
QString latLon(std::optional<double> latitude, std::optional<double> longitude);
QString pct(std::optional<double> value);
// "3.20 × 10^19 N·m"; without an exponent the bare "3.20".
QString m0(const MomentTensorSolution& solution);
// "1.50 / -2.25 / 0.75 ×10^18" (P, T, N).
QString eigen(const MomentTensorSolution& solution);
// "Azimuth 120° / Plunge 35°".
QString axis(std::optional<double> azimuth, std::optional<double> plunge);
// "2019-06-18 22:22:19 (local)".
QString fullTime(const std::optional<QDateTime>& instant);
// "06-18 22:22 (local)"; "Time unknown" without a time.
QString shortTime(const std::optional<QDateTime>& instant);
// The six tensor components with two decimals, "—" for each one missing, joined by " / ".
QString components(const MomentTensorSolution& solution);

// The faulting style from the P and T plunges, in Chinese in every language: "正断型",
// "逆冲型", "走滑型", "斜滑型", or "未知" when a plunge is missing.
QString mechanismLabel(std::optional<double> pPlunge, std::optional<double> tPlunge);

// The bar weights of the DC, CLVD and ISO shares: each share (missing as 0) clamped to 0..100,
// times 100, rounded. None when nothing is left to draw: the clamped shares do not add up to
// more than 0, or every share rounds to a weight of 0.
std::optional<std::array<int, 3>> decompositionWeights(std::optional<double> dc,
                                                       std::optional<double> clvd,
                                                       std::optional<double> iso);

}  // namespace moment_tensor_formats
}  // namespace varnek
