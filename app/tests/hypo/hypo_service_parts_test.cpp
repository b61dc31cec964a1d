#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <limits>
#include <memory>

#include "hypo_replay.h"
#include "hypo_service_test_access.h"
#include "services/hypo/hypo_service.h"

namespace varnek::hypo_service_parts_test {
namespace {

using hypo_service_detail::Event;
using hypo_service_detail::PoolPick;
using Access = HypoServiceTestAccess;

constexpr double kT0 = 1'765'800'000.0;  // tracker time of the origins below
constexpr qint64 kWall0 = 1'765'800'000'000;

// P after 10 s and S after 17 s wherever the station stands.
travel_time::TravelTimeFunction fixedArrivals(double, double) {
    return [](double, double, bool sWave) { return sWave ? 17.0 : 10.0; };
}

PoolPick pickAt(int index, double onsetT) {
    const QString id = QStringLiteral("S%1").arg(index);
    return PoolPick{.key = QStringLiteral("knet|") + id,
                    .network = QStringLiteral("knet"),
                    .id = id,
                    .lat = 36.0 + 0.01 * index,
                    .lon = 140.0,
                    .onsetT = onsetT,
                    .onsetErrS = 0.0};
}

class HypoServicePartsTest : public ::testing::Test {
protected:
    // A promoted event of n picks whose estimate puts the origin at kT0 + originOffsetS.
    std::shared_ptr<Event> addEvent(int n, double originOffsetS = 0.0, int firstIndex = 0) {
        auto event = std::make_shared<Event>();
        event->promoted = true;
        event->id = QStringLiteral("hyp:live:%1:%2").arg(qint64(kT0 * 1000)).arg(firstIndex);
        for (int i = 0; i < n; ++i) {
            event->picks.put(pickAt(firstIndex + i, kT0 + originOffsetS + 10.0));
        }
        HypoEstimate estimate;
        estimate.lat = 36.0;
        estimate.lon = 140.0;
        estimate.depthKm = 10.0;
        estimate.originTime =
            QDateTime::fromMSecsSinceEpoch(std::llround((kT0 + originOffsetS) * 1000.0));
        estimate.estimatedAt = QDateTime::fromMSecsSinceEpoch(kWall0);
        estimate.pickCount = n;
        estimate.id = event->id;
        event->estimate = estimate;
        event->startT = kT0;
        event->lastPickT = kT0;
        Access::core(service).events.push_back(event);
        return event;
    }

    hypo_replay::ReplayClock clock{kWall0};
    HypoService service{clock, {.travelTimes = &fixedArrivals}};
};

TEST_F(HypoServicePartsTest, GateNamesTheFirstFailedCheck) {
    QList<HypoTrigger> nine;
    for (int i = 0; i < 9; ++i) {
        nine.append(HypoTrigger{.lat = 36.0 + 0.1 * i, .lon = 140.0, .onset = 0.5 * i});
    }
    HypoResult good;
    good.inlierCount = 9;
    good.effectivePicks = 6.0;
    good.significance = 30.0;
    good.rmsResidual = 0.4;
    good.fits = QList<PickFit>(9);

    struct Case {
        const char* name;
        void (*change)(HypoResult&);
        std::optional<QString> reason;
    };
    const Case cases[] = {
        {"all pass", [](HypoResult&) {}, std::nullopt},
        {"three inliers", [](HypoResult& r) { r.inlierCount = 3; },
         QStringLiteral("内点不足（3/9）")},
        {"few effective picks", [](HypoResult& r) { r.effectivePicks = 2.44; },
         QStringLiteral("有效检知点不足（2.4）")},
        {"weak", [](HypoResult& r) { r.significance = 9.96; },
         QStringLiteral("显著性不足（10.0）")},
        {"NaN significance passes", [](HypoResult& r) { r.significance = std::nan(""); },
         std::nullopt},
        {"infinite residual",
         [](HypoResult& r) { r.rmsResidual = std::numeric_limits<double>::infinity(); },
         QStringLiteral("到时不一致（残差 ∞s）")},
        {"large residual", [](HypoResult& r) { r.rmsResidual = 3.04; },
         QStringLiteral("到时不一致（残差 3.0s）")},
        {"common mode",
         [](HypoResult& r) {
             r.commonModeMargin = -1.0;
             r.commonModeCount = 10;
             r.commonModeSpanKm = 150.4;
         },
         QStringLiteral("共模干扰（10 个站同时起振，跨度 150 km）")},
        {"common mode over a small span",
         [](HypoResult& r) {
             r.commonModeMargin = -1.0;
             r.commonModeCount = 10;
             r.commonModeSpanKm = 90.0;
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        HypoResult result = good;
        c.change(result);
        EXPECT_EQ(Access::gate(service, result, nine), c.reason) << c.name;
    }

    // Nine inliers over about 89 km within 0.5 s: faster than any wave.
    QList<HypoTrigger> together = nine;
    for (HypoTrigger& trigger : together) {
        trigger.onset = 0.0;
    }
    const std::optional<QString> reason = Access::gate(service, good, together);
    ASSERT_TRUE(reason);
    EXPECT_TRUE(reason->startsWith(QStringLiteral("检知几乎同时（视速度 ")))
        << reason->toStdString();
}

TEST_F(HypoServicePartsTest, RisingClusterTakesTheGroupWithMostRisingStations) {
    using hypo_service::BoxEntry;
    const auto at = [](double northKm, bool rising) {
        return BoxEntry{36.0 + northKm / 110.574, 140.0, rising};
    };
    // Three rising stations are never a group.
    EXPECT_TRUE(hypo_service::risingCluster({at(0, true), at(10, true), at(20, true)}).empty());
    // A group of 4 (one not rising) and one of 3 rising, 500 km away.
    const std::vector<BoxEntry> two{at(0, true),   at(500, true), at(10, true), at(510, true),
                                    at(20, false), at(520, true), at(30, true), at(40, true)};
    EXPECT_EQ(hypo_service::risingCluster(two), (std::vector<int>{0, 2, 4, 6, 7}));
    // Equal rising counts: the earlier group wins.
    const std::vector<BoxEntry> tie{at(0, true),   at(10, true),  at(20, true),  at(30, true),
                                    at(500, true), at(510, true), at(520, true), at(530, true)};
    EXPECT_EQ(hypo_service::risingCluster(tie), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(HypoServicePartsTest, TriggerOfAPickFollowsItsSum) {
    PoolPick pick = pickAt(1, kT0 + 4.0);
    pick.peakCusum = 0.0;
    HypoTrigger trigger = Access::toTrigger(service, pick, kT0);
    EXPECT_DOUBLE_EQ(trigger.onset, 4.0);
    EXPECT_DOUBLE_EQ(trigger.confidence, 0.0);
    EXPECT_DOUBLE_EQ(trigger.lagFactor, 1.0);
    pick.peakCusum = 60.0;
    trigger = Access::toTrigger(service, pick, kT0);
    EXPECT_GT(trigger.confidence, 0.99);
    EXPECT_LT(trigger.lagFactor, 0.001);
}

TEST_F(HypoServicePartsTest, APickAfterTheSWaveFitsAtHalfWeightInsideTheShadow) {
    const std::shared_ptr<Event> event = addEvent(4);
    // 30 s after the origin: 20 s after P, 13 s after S.
    const double z = Access::fitZ(service, *event, kT0 + 30.0, 0.0, 36.0, 140.0);
    EXPECT_NEAR(z, 13.0 / (2.0 * std::sqrt(std::pow(0.05 * 17.0, 2) + 0.5)), 1e-9);
    EXPECT_TRUE(Access::inShadow(service, *event, kT0 + 30.0, 36.0, 140.0));
    EXPECT_FALSE(Access::inShadow(service, *event, kT0 + 30.8, 36.0, 140.0));
    EXPECT_TRUE(std::isinf(
        Access::fitZ(service, *Access::core(service).pool, kT0 + 10.0, 0.0, 36.0, 140.0)));
}

TEST_F(HypoServicePartsTest, EventsMergeWhenHalfOfTheSmallerFitsTheLarger) {
    for (const int fitting : {3, 2}) {
        Access::core(service).events.clear();
        const std::shared_ptr<Event> large = addEvent(10);
        // The smaller event's picks: `fitting` at the larger's P time, the rest far too late.
        const std::shared_ptr<Event> small = addEvent(6, 200.0, 100);
        int i = 0;
        for (PoolPick& pick : small->picks) {
            pick.onsetT = i++ < fitting ? kT0 + 10.0 : kT0 + 300.0;
        }
        Access::reconcile(service);
        EXPECT_EQ(Access::core(service).events.size(), fitting == 3 ? 1u : 2u) << fitting;
        EXPECT_EQ(large->picks.size(), fitting == 3 ? 16 : 10) << fitting;
    }
}

TEST_F(HypoServicePartsTest, TheEventWithMostPicksIsPublishedWithTheOthersAsSiblings) {
    addEvent(9, 0.0, 0);
    addEvent(12, 0.0, 50);
    Access::publish(service);
    std::vector<std::optional<HypoEstimate>> emitted = Access::takeEmitted(service);
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0]->pickCount, 12);
    ASSERT_EQ(emitted[0]->siblings.size(), 1);
    EXPECT_EQ(emitted[0]->siblings[0].pickCount, 9);
    EXPECT_TRUE(emitted[0]->siblings[0].siblings.isEmpty());

    // Equal counts: the older event comes first.
    Access::core(service).events.clear();
    addEvent(9, 0.0, 7);
    addEvent(9, 0.0, 8);
    Access::publish(service);
    emitted = Access::takeEmitted(service);
    EXPECT_TRUE(emitted[0]->id.endsWith(QStringLiteral(":7")));
}

TEST_F(HypoServicePartsTest, EventsRetireAndTheOutputClearsAfterTheDelay) {
    struct Case {
        const char* name;
        double lastPickAgoS;
        double ageS;
        bool retires;
    };
    for (const Case& c :
         {Case{"picks 40 s ago", 40.0, 60.0, false}, Case{"picks 41 s ago", 41.0, 60.0, true},
          Case{"181 s old with fresh picks", 0.0, 181.0, true}}) {
        Access::core(service).events.clear();
        const std::shared_ptr<Event> event = addEvent(5);
        const double now = kT0 + c.ageS;
        event->lastPickT = now - c.lastPickAgoS;
        Access::retireStale(service, kWall0 + 1000, now);
        EXPECT_EQ(Access::core(service).events.empty(), c.retires) << c.name;
    }

    // Published, then no event: null 20 s of wall clock later, once; a new event cancels it.
    for (const bool eventReturns : {false, true}) {
        Access::core(service).events.clear();
        Access::core(service).lastPublished = HypoEstimate{};
        Access::core(service).clearSince.reset();
        Access::takeEmitted(service);
        Access::retireStale(service, kWall0, kT0);
        Access::retireStale(service, kWall0 + 20'000, kT0 + 20.0);
        EXPECT_TRUE(Access::takeEmitted(service).empty()) << "not before 20 s";
        if (eventReturns) {
            addEvent(5)->lastPickT = kT0 + 20.0;
            Access::retireStale(service, kWall0 + 20'500, kT0 + 20.5);
            EXPECT_FALSE(Access::core(service).clearSince) << "cancelled";
            continue;
        }
        Access::retireStale(service, kWall0 + 20'001, kT0 + 20.001);
        const auto emitted = Access::takeEmitted(service);
        ASSERT_EQ(emitted.size(), 1u);
        EXPECT_FALSE(emitted.front());
        Access::retireStale(service, kWall0 + 30'000, kT0 + 30.0);
        EXPECT_TRUE(Access::takeEmitted(service).empty()) << "only once";
    }
}

TEST(HypoEstimateSiblings, ACopyChangesOnlyItsSiblings) {
    HypoEstimate estimate;
    estimate.id = QStringLiteral("hyp:live:1:0");
    HypoEstimate other;
    other.id = QStringLiteral("hyp:live:2:1");
    const HypoEstimate copy = estimate.withSiblings({other});
    EXPECT_EQ(copy.id, estimate.id);
    EXPECT_FALSE(copy.magnitude);
    ASSERT_EQ(copy.siblings.size(), 1);
    EXPECT_EQ(copy.siblings.front().id, other.id);
    EXPECT_TRUE(estimate.siblings.isEmpty());
}

}  // namespace
}  // namespace varnek::hypo_service_parts_test
