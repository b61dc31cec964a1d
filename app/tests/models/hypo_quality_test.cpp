/*
 * Checks the grade and label that an estimate gets from its station count, inliers and score, on
 * both sides of each limit.
 */
#include <gtest/gtest.h>

#include <limits>

#include "services/hypo/hypo_estimate.h"
#include "services/hypo/hypo_quality.h"

namespace varnek::hypo_quality_test {
namespace {

TEST(HypoQuality, GradesFromStationsInliersAndScore) {
    struct Case {
        qint64 stations;
        qint64 inliers;
        double score;
        const char* grade;
        const char* label;
    };
    // Two inliers give no grade even with nine stations and a score of 90. From three inliers on
    // the score decides, and each limit belongs to the better grade: 70 is A, 69.9 is B, 45 is B,
    // 22 is C. A NaN score gets no grade.
    const Case cases[] = {
        {2, 2, 90, "—", "不足"},
        {9, 2, 90, "—", "不足"},
        {3, 3, 70, "A", "较好"},
        {3, 3, 69.9, "B", "一般"},
        {9, 9, 45, "B", "一般"},
        {9, 9, 44.9, "C", "粗略"},
        {3, 3, 22, "C", "粗略"},
        {3, 3, 21.9, "—", "不足"},
        {9, 9, std::numeric_limits<double>::quiet_NaN(), "—", "不足"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stations << "/" << c.inliers << " " << c.score);
        HypoEstimate estimate;
        estimate.pickCount = c.stations;
        estimate.inliers = c.inliers;
        estimate.score = c.score;
        const HypoQuality quality = hypo_quality::of(estimate);
        EXPECT_EQ(hypo_quality::grade(quality), QString::fromUtf8(c.grade));
        EXPECT_EQ(hypo_quality::label(quality), QString::fromUtf8(c.label));
    }
}

}  // namespace
}  // namespace varnek::hypo_quality_test
