/*
 * Grades an estimate by its pick count, inlier count and score, and gives each grade a Chinese
 * label and a letter.
 */
#include "services/hypo/hypo_quality.h"

#include "services/hypo/hypo_estimate.h"

namespace varnek::hypo_quality {

HypoQuality of(const HypoEstimate& estimate) {
    // Both counts must reach three before the score is read: 5 picks with 2 inliers are unknown
    // even at a score of 80.
    if (estimate.pickCount < 3 || estimate.inliers < 3) {
        return HypoQuality::unknown;
    }
    // Comparisons with NaN are false, so a missing score falls through to unknown.
    if (estimate.score >= 70) {
        return HypoQuality::good;
    }
    // The thresholds must be tested from the highest down; a score of 69.9 fails the first and
    // becomes fair here.
    if (estimate.score >= 45) {
        return HypoQuality::fair;
    }
    if (estimate.score >= 22) {
        return HypoQuality::rough;
    }
    return HypoQuality::unknown;
}

QString label(HypoQuality quality) {
    switch (quality) {
        case HypoQuality::rough:
            return QStringLiteral("粗略");
        case HypoQuality::fair:
            return QStringLiteral("一般");
        case HypoQuality::good:
            return QStringLiteral("较好");
        case HypoQuality::unknown:
            break;
    }
    // Reached by unknown and by a value outside the enum.
    return QStringLiteral("不足");
}

QString grade(HypoQuality quality) {
    switch (quality) {
        case HypoQuality::rough:
            return QStringLiteral("C");
        case HypoQuality::fair:
            return QStringLiteral("B");
        case HypoQuality::good:
            return QStringLiteral("A");
        case HypoQuality::unknown:
            break;
    }
    return QStringLiteral("—");
}

}  // namespace varnek::hypo_quality
