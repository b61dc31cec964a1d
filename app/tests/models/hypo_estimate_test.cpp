/*
 * Checks how an estimate turns its origin and solve times into elapsed seconds and wave radii, and
 * how it lists itself with its siblings. All times are offsets from one fixed instant, so no
 * result depends on the real clock. Elapsed time feeds the radii, so its limits at zero carry over
 * to them.
 */
#include <gtest/gtest.h>

#include "seismology/travel_time.h"
#include "services/hypo/hypo_estimate.h"
#include "support/samples/bare_travel_state.h"
#include "support/samples/shipped_travel_table.h"

namespace varnek::hypo_estimate_test {
namespace {

constexpr qint64 kSolveMs = 1'700'000'000'000;

// Solved 8 s after its origin, published at the solve.
HypoEstimate estimateAt(double lat, double lon, double depthKm) {
    // Id, siblings and first detection stay at their defaults; the tests on ordering fill them in.
    HypoEstimate estimate;
    estimate.lat = lat;
    estimate.lon = lon;
    estimate.depthKm = depthKm;
    estimate.originTime = QDateTime::fromMSecsSinceEpoch(kSolveMs - 8'000, Qt::UTC);
    estimate.updatedAt = QDateTime::fromMSecsSinceEpoch(kSolveMs, Qt::UTC);
    estimate.estimatedAt = QDateTime::fromMSecsSinceEpoch(kSolveMs, Qt::UTC);
    return estimate;
}

TEST(HypoEstimate, ElapsedTimeGrowsWithTheWallClockAfterTheSolve) {
    HypoEstimate estimate = estimateAt(0, 100, 10);
    EXPECT_DOUBLE_EQ(estimate.elapsedS(), 8.0);
    // The 8 s from origin to solve plus 2.5 s on the wall clock since then.
    EXPECT_DOUBLE_EQ(estimate.elapsedAtS(kSolveMs + 2'500), 10.5);
    // A clock before the solve adds nothing.
    EXPECT_DOUBLE_EQ(estimate.elapsedAtS(kSolveMs - 5'000), 8.0);

    // An origin after the solve: nothing elapsed at the solve, then the wall clock counts.
    estimate.originTime = estimate.updatedAt.addSecs(3);
    EXPECT_DOUBLE_EQ(estimate.elapsedS(), 0.0);
    EXPECT_DOUBLE_EQ(estimate.waveRadiusMetersAt(kSolveMs, false), 0.0);
    // The negative 3 s at the solve are cut to 0 before the wall clock is added, so the result is
    // 4 and not 1.
    EXPECT_DOUBLE_EQ(estimate.elapsedAtS(kSolveMs + 4'000), 4.0);

    // An invalid origin gives 0 instead of a difference from a date that does not exist.
    estimate.originTime = QDateTime();
    EXPECT_DOUBLE_EQ(estimate.elapsedS(), 0.0);
}

TEST(HypoEstimate, RadiiUseTheTableInJapanElseFixedSpeedsAndStayWithin3000Km) {
    testing::BareTravelState bare;
    // The Japanese case below needs the table, so the test stops here if it cannot be installed.
    ASSERT_TRUE(testing::installShippedJmaTable());

    const HypoEstimate outside = estimateAt(0, 100, 10);
    // 8 s at the solve plus 2 s since make 10 s, at 6700 m/s for the faster wave and 3900 m/s for
    // the slower one. The depth of 10 km does not enter.
    EXPECT_DOUBLE_EQ(outside.waveRadiusMetersAt(kSolveMs + 2'000, false), 10 * 6700.0);
    EXPECT_DOUBLE_EQ(outside.waveRadiusMetersAt(kSolveMs + 2'000, true), 10 * 3900.0);
    // 3608 s at 6700 m/s would be about 24,174 km, so the limit of 3000 km applies.
    EXPECT_DOUBLE_EQ(outside.waveRadiusMetersAt(kSolveMs + 3'600'000, false), 3'000'000.0);

    // Inside Japan a depth of 0 or less is asked as 10 km.
    for (const double depth : {0.0, -3.0}) {
        const HypoEstimate tokyo = estimateAt(35.7, 139.7, depth);
        // Exact equality is right here, because both sides ask the same table with the same depth
        // of 10 km and 10 s. The dereference relies on the table having an answer for this point.
        EXPECT_EQ(tokyo.waveRadiusMetersAt(kSolveMs + 2'000, true),
                  *travel_time::jmaWaveRadiusMeters(true, 35.7, 139.7, 10, 10));
    }
}

TEST(HypoEstimate, AllEventsIsTheEstimateThenItsSiblings) {
    HypoEstimate main = estimateAt(35, 139, 10);
    main.id = QStringLiteral("main");
    // Copied before main receives its siblings, so the copies carry none of their own.
    HypoEstimate first = main;
    first.id = QStringLiteral("a");
    HypoEstimate second = main;
    second.id = QStringLiteral("b");
    main.siblings = {first, second};
    QStringList ids;
    for (const HypoEstimate& event : main.allEvents()) {
        ids.append(event.id);
    }
    EXPECT_EQ(ids, (QStringList{"main", "a", "b"}));
}

TEST(HypoEstimate, StableEventsOrderByFirstDetectionThenIdWhateverTheMainEstimate) {
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(kSolveMs - 20'000, Qt::UTC);
    auto detected = [&](const char* id, qint64 afterMs) {
        HypoEstimate estimate = estimateAt(35, 139, 10);
        estimate.id = QString::fromLatin1(id);
        estimate.firstDetectedAt = t0.addMSecs(afterMs);
        return estimate;
    };
    // The main estimate is the one with the most picks, not the first detected.
    HypoEstimate main = detected("hyp:live:3:9", 3'000);
    // Its id would sort first, so its place at the end shows that a missing detection time goes
    // last whatever the id.
    HypoEstimate undated = detected("hyp:live:0:0", 0);
    undated.firstDetectedAt = QDateTime();
    main.siblings = {detected("hyp:live:5:2", 5'000), undated, detected("hyp:live:3:1", 3'000),
                     detected("hyp:live:1:4", 1'000)};
    QStringList ids;
    for (const HypoEstimate& event : main.stableEvents()) {
        ids.append(event.id);
    }
    // By time: 1 s, the two at 3 s, then 5 s. The tie is settled by id, 3:1 before 3:9, which puts
    // the main estimate third.
    EXPECT_EQ(ids, (QStringList{"hyp:live:1:4", "hyp:live:3:1", "hyp:live:3:9", "hyp:live:5:2",
                                "hyp:live:0:0"}));
}

// The point lies in Japan, yet these distances use the fixed speeds: 10 s gives 67 and 39 km. At
// 1000 s they would be 6700 and 3900 km, so both stop at 3000.
TEST(HypoEstimate, FrontDistancesAtTheSolveUseFixedSpeedsWithin3000Km) {
    HypoEstimate estimate = estimateAt(35.7, 139.7, 10);
    estimate.originTime = estimate.updatedAt.addSecs(-10);
    EXPECT_DOUBLE_EQ(estimate.pWaveKm(), 67.0);
    EXPECT_DOUBLE_EQ(estimate.sWaveKm(), 39.0);
    estimate.originTime = estimate.updatedAt.addSecs(-1000);
    EXPECT_DOUBLE_EQ(estimate.pWaveKm(), 3000.0);
    EXPECT_DOUBLE_EQ(estimate.sWaveKm(), 3000.0);
    estimate.originTime = estimate.updatedAt.addSecs(4);
    EXPECT_DOUBLE_EQ(estimate.pWaveKm(), 0.0);
}

}  // namespace
}  // namespace varnek::hypo_estimate_test
