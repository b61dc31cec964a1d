#pragma once

#include <QString>

namespace varnek {

struct HypoEstimate;

// How much a local hypocentre solution can be trusted, worst first.
enum class HypoQuality { unknown, rough, fair, good };

namespace hypo_quality {

// Fewer than three stations or inliers say nothing; otherwise the location
// score decides (70 good, 45 fair, 22 rough; below, or not a number, unknown).
HypoQuality of(const HypoEstimate& estimate);

// "不足", "粗略", "一般", "较好".
QString label(HypoQuality quality);
// "—", "C", "B", "A".
QString grade(HypoQuality quality);

}  // namespace hypo_quality
}  // namespace varnek
