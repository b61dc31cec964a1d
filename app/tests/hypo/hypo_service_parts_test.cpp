/*
 * Exercises the steps of the quake service one by one, from a station's onset to the published
 * estimate. Onsets wait as pending, are routed to an event or to the pool of unassigned picks, the
 * pool is solved and may report a new event, and events then gain, lose or merge picks until they
 * retire. Most tests reach into the service through HypoServiceTestAccess, set up the pool and the
 * events directly and call a single step; the others feed readings second by second through
 * ingest. Tracker time in seconds and wall time in milliseconds start at the same instant, and
 * travel times are constants in most tests, so expected fits can be worked out by hand. Tests that
 * loop over cases share one service and must clear its events and pool themselves, or build a
 * fresh service where tracker state matters.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <tuple>
#include <utility>

#include "hypo_replay.h"
#include "hypo_service_test_access.h"
#include "services/hypo/flat_earth.h"
#include "services/hypo/hypo_service.h"
#include "support/samples/shipped_travel_table.h"
#include "tracker_readings.h"

namespace varnek::hypo_service_parts_test {
namespace {

using hypo_service_detail::Event;
using hypo_service_detail::PoolPick;
using Access = HypoServiceTestAccess;

constexpr double kT0 = 1'765'800'000.0;  // tracker time of the origins below
// kT0 in milliseconds. Both clocks start together, so cycle() can move them by the same number of
// seconds.
constexpr qint64 kWall0 = 1'765'800'000'000;

// P after 10 s and S after 17 s wherever the station stands.
travel_time::TravelTimeFunction fixedArrivals(double, double) {
    // With constant times the distance drops out, and whether a pick fits depends only on its
    // onset and the event's origin.
    return [](double, double, bool sWave) { return sWave ? 17.0 : 10.0; };
}

// Stations stand 0.01 degrees, about 1.1 km, apart in latitude. Two picks with the same index have
// the same key and so are the same station to the service, which several tests use to provoke a
// clash.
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

// A station fed whole cycles: its intensity at each second of tracker time after kT0.
struct FedStation {
    // Gives the station the id S0, S1 and so on. Tests look up picks and tracks by the key made
    // from it, such as knet|S0.
    int index = 0;
    double northKm = 0.0;
    double eastKm = 0.0;
    std::function<double(int)> shindo;
};

// The point northKm and eastKm from 36° N, 140° E on the service's flat earth.
std::pair<double, double> pointAt(double northKm, double eastKm) {
    // Uses the same kilometres per degree as the expected distances in the tests below, so offsets
    // given in km come back as those distances.
    return {36.0 + northKm / 110.574,
            140.0 + eastKm / (111.32 * std::cos(36.0 * std::numbers::pi / 180.0))};
}

double quietAlways(int) {
    return 0.0;
}

// Holds a service with constant travel times, along with helpers that place a finished event in it
// or run it for one second. The service state lasts for the whole test, so loops over cases must
// clear what the previous case left behind.
class HypoServicePartsTest : public ::testing::Test {
protected:
    // A promoted event of n picks whose estimate puts the origin at kT0 + originOffsetS.
    std::shared_ptr<Event> addEvent(int n, double originOffsetS = 0.0, int firstIndex = 0) {
        auto event = std::make_shared<Event>();
        event->promoted = true;
        // The id ends in firstIndex, which lets a test tell which of several events was published.
        event->id = QStringLiteral("hyp:live:%1:%2").arg(qint64(kT0 * 1000)).arg(firstIndex);
        for (int i = 0; i < n; ++i) {
            // Each onset lies exactly at the P time of the estimate, so these picks fit their
            // event with no residual. Events meant to have different stations need index ranges
            // that do not overlap.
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
        // Start and last pick are kT0 whatever the origin offset is; tests about ageing set
        // lastPickT themselves.
        event->startT = kT0;
        event->lastPickT = kT0;
        // Goes straight into the list, past the checks a first report has to pass. The caller's
        // shared pointer keeps the event alive after the list is cleared.
        Access::core(service).events.push_back(event);
        return event;
    }

    // One cycle of the service at tracker second kT0 + second, one reading per station.
    void cycle(HypoService& target, int second, const std::vector<FedStation>& stations) {
        QList<Station> readings;
        for (const FedStation& station : stations) {
            const auto [lat, lon] = pointAt(station.northKm, station.eastKm);
            readings.append(testing::trackerReading(QStringLiteral("S%1").arg(station.index), lat,
                                                    lon, station.shindo(second), kT0 + second));
        }
        // The clock moves first, so that the service sees wall time and the time of the readings
        // at the same second.
        clock.setWallMs(kWall0 + qint64(second) * 1000);
        target.ingest(readings);
    }

    // Must stay declared before the service, whose constructor takes it: members are built in
    // order of declaration.
    hypo_replay::ReplayClock clock{kWall0};
    HypoService service{clock, {.travelTimes = &fixedArrivals}};
};

TEST_F(HypoServicePartsTest, GateNamesTheFirstFailedCheck) {
    // Stations about 11 km apart with onsets 0.5 s apart: some 88 km in 4 s, slow enough to pass
    // the check on near-simultaneous onsets at the end of this test.
    QList<HypoTrigger> nine;
    for (int i = 0; i < 9; ++i) {
        nine.append(HypoTrigger{.lat = 36.0 + 0.1 * i, .lon = 140.0, .onset = 0.5 * i});
    }
    // Passes all checks. Each case spoils one aspect of a copy, so the reason it gets can be
    // traced to that change.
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
    // The checks use the unrounded numbers and the messages the rounded ones: a significance of
    // 9.96 is refused although its message shows 10.0. A NaN significance passes, while an
    // infinite residual is refused and has its own text.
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
             // The same ten simultaneous stations as before, but over 90 km instead of 150. A
             // strong quake close by can look like that, so a small span is let through.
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
    // Just the beginning is compared, since the rest of the message holds the computed speed.
    EXPECT_TRUE(reason->startsWith(QStringLiteral("检知几乎同时（视速度 ")))
        << reason->toStdString();
}

TEST_F(HypoServicePartsTest, RisingClusterTakesTheGroupWithMostRisingStations) {
    using hypo_service::BoxEntry;
    // Places entries on one meridian, so that the distance between two of them is simply the
    // difference of their northings.
    const auto at = [](double northKm, bool rising) {
        return BoxEntry{36.0 + northKm / 110.574, 140.0, rising};
    };
    // Three rising stations are never a group.
    EXPECT_TRUE(hypo_service::risingCluster({at(0, true), at(10, true), at(20, true)}).empty());
    // A group of 4 (one not rising) and one of 3 rising, 500 km away.
    const std::vector<BoxEntry> two{at(0, true),   at(500, true), at(10, true), at(510, true),
                                    at(20, false), at(520, true), at(30, true), at(40, true)};
    // The result holds indices into the input, in ascending order. Station 4 belongs to the group
    // although it is not rising, but the groups are compared by rising stations: four here against
    // three in the distance.
    EXPECT_EQ(hypo_service::risingCluster(two), (std::vector<int>{0, 2, 4, 6, 7}));
    // Equal rising counts: the earlier group wins.
    const std::vector<BoxEntry> tie{at(0, true),   at(10, true),  at(20, true),  at(30, true),
                                    at(500, true), at(510, true), at(520, true), at(530, true)};
    EXPECT_EQ(hypo_service::risingCluster(tie), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(HypoServicePartsTest, TriggerOfAPickFollowsItsSum) {
    PoolPick pick = pickAt(1, kT0 + 4.0);
    pick.peakCusum = 0.0;
    // The last argument is the reference time: an onset at kT0 + 4 becomes 4.0. With no sum the
    // trigger has no confidence and the full lag factor; a large sum drives confidence towards 1
    // and the lag towards 0.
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
    // The shadow ends between 30.0 and 30.8 s after the origin. It catches late onsets of a known
    // quake that no longer fit P or S well.
    EXPECT_TRUE(Access::inShadow(service, *event, kT0 + 30.0, 36.0, 140.0));
    EXPECT_FALSE(Access::inShadow(service, *event, kT0 + 30.8, 36.0, 140.0));
    // The pool has been given no estimate, so nothing can fit it. Infinity makes it lose any
    // comparison of fits, where 0 would make it win.
    EXPECT_TRUE(std::isinf(
        Access::fitZ(service, *Access::core(service).pool, kT0 + 10.0, 0.0, 36.0, 140.0)));
}

TEST_F(HypoServicePartsTest, EventsMergeWhenHalfOfTheSmallerFitsTheLarger) {
    // Three of six is exactly half and still merges; two of six does not.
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
        // All six picks move over, including the three that do not fit: 10 + 6 = 16. Without a
        // merge the larger event is left as it was.
        EXPECT_EQ(large->picks.size(), fitting == 3 ? 16 : 10) << fitting;
    }
}

TEST_F(HypoServicePartsTest, TheEventWithMostPicksIsPublishedWithTheOthersAsSiblings) {
    addEvent(9, 0.0, 0);
    // Added second but larger, so the order in the list must not decide while the counts differ.
    addEvent(12, 0.0, 50);
    Access::publish(service);
    std::vector<std::optional<HypoEstimate>> emitted = Access::takeEmitted(service);
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0]->pickCount, 12);
    ASSERT_EQ(emitted[0]->siblings.size(), 1);
    EXPECT_EQ(emitted[0]->siblings[0].pickCount, 9);
    // A sibling carries no siblings of its own, so the published estimate is just one level deep.
    EXPECT_TRUE(emitted[0]->siblings[0].siblings.isEmpty());

    // Equal counts: the older event comes first.
    Access::core(service).events.clear();
    addEvent(9, 0.0, 7);
    addEvent(9, 0.0, 8);
    Access::publish(service);
    emitted = Access::takeEmitted(service);
    // Both events start at kT0 with nine picks; the one added first, whose id ends in 7, must
    // lead. A fixed order for ties keeps the output from jumping between two equal events.
    EXPECT_TRUE(emitted[0]->id.endsWith(QStringLiteral(":7")));
}

TEST_F(HypoServicePartsTest, EventsRetireAndTheOutputClearsAfterTheDelay) {
    struct Case {
        const char* name;
        double lastPickAgoS;
        double ageS;
        bool retires;
    };
    // Exactly 40 s without a new pick is still alive, 41 s is not. The age limit works on its own:
    // at 181 s even an event with a pick this second is retired.
    for (const Case& c :
         {Case{"picks 40 s ago", 40.0, 60.0, false}, Case{"picks 41 s ago", 41.0, 60.0, true},
          Case{"181 s old with fresh picks", 0.0, 181.0, true}}) {
        Access::core(service).events.clear();
        const std::shared_ptr<Event> event = addEvent(5);
        const double now = kT0 + c.ageS;
        // addEvent sets startT to kT0, so now gives the age and this line the time since the last
        // pick, independently of each other.
        event->lastPickT = now - c.lastPickAgoS;
        Access::retireStale(service, kWall0 + 1000, now);
        EXPECT_EQ(Access::core(service).events.empty(), c.retires) << c.name;
    }

    // Published, then no event: null 20 s of wall clock later, once; a new event cancels it.
    for (const bool eventReturns : {false, true}) {
        Access::core(service).events.clear();
        // Something must have been published before there is anything to clear; an empty estimate
        // is enough.
        Access::core(service).lastPublished = HypoEstimate{};
        Access::core(service).clearSince.reset();
        // Taking the emitted estimates also removes them, so this drops whatever earlier calls
        // left behind.
        Access::takeEmitted(service);
        // The first call without an event starts the delay at kWall0. Exactly 20,000 ms later
        // nothing is sent yet; one millisecond more and the empty estimate goes out.
        Access::retireStale(service, kWall0, kT0);
        Access::retireStale(service, kWall0 + 20'000, kT0 + 20.0);
        EXPECT_TRUE(Access::takeEmitted(service).empty()) << "not before 20 s";
        if (eventReturns) {
            addEvent(5)->lastPickT = kT0 + 20.0;
            Access::retireStale(service, kWall0 + 20'500, kT0 + 20.5);
            // The start of the delay is forgotten, not paused: if the event goes away later, the
            // full 20 s run again.
            EXPECT_FALSE(Access::core(service).clearSince) << "cancelled";
            continue;
        }
        Access::retireStale(service, kWall0 + 20'001, kT0 + 20.001);
        const auto emitted = Access::takeEmitted(service);
        ASSERT_EQ(emitted.size(), 1u);
        // An empty optional is the message that there is no longer an estimate.
        EXPECT_FALSE(emitted.front());
        Access::retireStale(service, kWall0 + 30'000, kT0 + 30.0);
        EXPECT_TRUE(Access::takeEmitted(service).empty()) << "only once";
    }
}

// Builds a track by hand in the given state, without running the tracker. It takes its key and
// position from pickAt, so the service sees the same station as in the picks of the other helpers.
StationTrack trackAt(int index, double onsetT, TrackState state = TrackState::picked) {
    const PoolPick pick = pickAt(index, onsetT);
    StationTrack track(pick.id, pick.key, pick.network, pick.lat, pick.lon);
    track.state = state;
    track.onsetT = onsetT;
    track.onsetErrS = 0.0;
    track.triggerT = onsetT;
    return track;
}

TEST_F(HypoServicePartsTest, ANewOnsetReplacesTheHeldOneOnlyWhenMoreThanSixSecondsLater) {
    struct Case {
        const char* name;
        bool heldByEvent;
        double laterByS;
        bool supersedes;
    };
    for (const Case& c :
         {Case{"pool, 5 s", false, 5.0, false}, Case{"pool, 6 s", false, 6.0, false},
          Case{"pool, 7 s", false, 7.0, true}, Case{"event, 5 s", true, 5.0, false},
          Case{"event, 7 s", true, 7.0, true}}) {
        Access::core(service).events.clear();
        Access::core(service).pool->picks.clear();
        const std::shared_ptr<Event> event = addEvent(4, 0.0, 10);
        // The rule is the same whether the station's old pick sits in the pool or in an event, so
        // both are tried. The event's own picks start at index 10 and leave station 1 free.
        Event& holder = c.heldByEvent ? *event : *Access::core(service).pool;
        holder.picks.put(pickAt(1, kT0 + 10.0));
        // True means the new onset may go on to be routed. The old pick is then already gone from
        // its holder, which the next check confirms; the new one has not been put in its place.
        EXPECT_EQ(Access::supersede(service, trackAt(1, kT0 + 10.0 + c.laterByS)), c.supersedes)
            << c.name;
        EXPECT_EQ(holder.picks.contains(QStringLiteral("knet|S1")), !c.supersedes) << c.name;
    }
    EXPECT_TRUE(Access::supersede(service, trackAt(99, kT0 + 10.0))) << "a station not held";
}

TEST_F(HypoServicePartsTest, ARoutedOnsetGoesToTheBestFittingEventOrThePool) {
    enum class Goes { pool, first, second, dropped };
    struct Case {
        const char* name;
        double secondOriginS;  // origin of the second event after the first's
        bool secondRetired;
        double onsetAfterFirstOriginS;
        Goes goes;
    };
    // P is 10 s and S 17 s out; without onset error a P offset of 1 s is z 1.15.
    const Case cases[] = {
        {"equal fit: the later event", 0.0, false, 10.0, Goes::second},
        {"the closer fit", 2.0, false, 10.5, Goes::first},
        {"fits neither", 0.0, false, 100.0, Goes::pool},
        {"fits the active and a retired event", 0.0, true, 10.0, Goes::first},
        {"fits only a retired event", -50.0, true, -40.0, Goes::dropped},
        {"in a retired event's shadow", -50.0, true, -21.0, Goes::dropped},
    };
    // In the case of the closer fit the onset is 0.5 s after the first event's P, z 0.58, and 1.5
    // s before the second's, z 1.73. With equal origins both z are 0 and the later event takes it.
    // In the shadow case the onset comes 29 s after the retired origin, too late to fit but before
    // the shadow ends.
    for (const Case& c : cases) {
        Access::core(service).events.clear();
        Access::core(service).retired.clear();
        Access::core(service).pool->picks.clear();
        const std::shared_ptr<Event> first = addEvent(4, 0.0, 10);
        const std::shared_ptr<Event> second = addEvent(4, c.secondOriginS, 20);
        if (c.secondRetired) {
            // Moves the second event to the retired list. It can no longer take picks, but it
            // still claims its late onsets, so that they do not feed the pool and start the same
            // quake again.
            Access::core(service).events.pop_back();
            Access::core(service).retired.push_back(second);
        }
        const StationTrack track = trackAt(1, kT0 + c.onsetAfterFirstOriginS);
        Access::route(service, track, kT0 + 40.0);
        const auto holds = [&](const Event& event) { return event.picks.contains(track.key); };
        // Exactly one holder is expected, or none at all for a dropped onset; checking all three
        // also catches a pick stored twice.
        EXPECT_EQ(holds(*Access::core(service).pool), c.goes == Goes::pool) << c.name;
        EXPECT_EQ(holds(*first), c.goes == Goes::first) << c.name;
        EXPECT_EQ(holds(*second), c.goes == Goes::second) << c.name;
    }
}

TEST_F(HypoServicePartsTest, PoolPicksExpireByAgeAndUnpickedWeakOnesSooner) {
    struct Case {
        const char* name;
        double ageS;
        bool picked;
        double quality;
        bool stays;
    };
    // The age limits are inclusive: 10 s stays and 10.5 s goes. Being weak means a quality below
    // 0.15 and matters just for picks not yet confirmed as picked; a picked one stays for 45 s
    // whatever its quality.
    const Case cases[] = {
        {"unpicked, weak, 10 s", 10.0, false, 0.1, true},
        {"unpicked, weak, 10.5 s", 10.5, false, 0.1, false},
        {"unpicked, 0.15, 30 s", 30.0, false, 0.15, true},
        {"picked, weak, 45 s", 45.0, true, 0.1, true},
        {"picked, 45.5 s", 45.5, true, 0.9, false},
    };
    for (const Case& c : cases) {
        Access::core(service).pool->picks.clear();
        PoolPick pick = pickAt(1, kT0);
        pick.picked = c.picked;
        pick.quality = c.quality;
        Access::core(service).pool->picks.put(pick);
        Access::maintainCandidate(service, kT0 + c.ageS);
        EXPECT_EQ(Access::core(service).pool->picks.size(), c.stays ? 1 : 0) << c.name;
    }
}

TEST_F(HypoServicePartsTest, ThePoolReportsFirstOnlyWithinItsBounds) {
    struct Case {
        const char* name;
        int activeEvents;
        int confirmed;  // inliers of quality 0.6; one more inlier of 0.59 and one outlier
        double errorKm;
        double significance;
        bool reports;
    };
    // With no active event, 4 confirmed inliers, an error of at most 150 km and a significance of
    // 10 are enough. Beside an active event the same error is allowed, but 8 inliers and a
    // significance of 40 are needed. With four active events even a very good solution is turned
    // down.
    const Case cases[] = {
        {"alone: 4 confirmed", 0, 4, 150.0, 10.0, true},
        {"alone: 3 confirmed", 0, 3, 150.0, 10.0, false},
        {"alone: error 151 km", 0, 4, 151.0, 10.0, false},
        {"alone: significance 9.9", 0, 4, 150.0, 9.9, false},
        {"beside one: 8 confirmed", 1, 8, 150.0, 40.0, true},
        {"beside one: 7 confirmed", 1, 7, 150.0, 40.0, false},
        {"beside one: significance 39.9", 1, 8, 150.0, 39.9, false},
        {"beside four: never", 4, 20, 10.0, 100.0, false},
    };
    for (const Case& c : cases) {
        Access::core(service).events.clear();
        Access::core(service).pool->status.clear();
        for (int e = 0; e < c.activeEvents; ++e) {
            // Indices from 1000 on keep these stations apart from those of the solution, which
            // start at 0.
            addEvent(4, 0.0, 1000 + 10 * e);
        }
        // Far from every event in place and time: neither absorbed nor a duplicate.
        std::vector<PoolPick> picks;
        HypoResult result;
        // About 440 km north of the events added above, well outside the distance at which a
        // solution counts as a duplicate.
        result.lat = 40.0;
        result.lon = 140.0;
        result.originTime = 0.0;
        result.horizontalError = c.errorKm;
        result.significance = c.significance;
        for (int i = 0; i < c.confirmed + 2; ++i) {
            PoolPick pick = pickAt(i, kT0 + 500.0 + i);
            pick.lat = 40.0 + 0.01 * i;
            // 0.6 just counts as confirmed. The two extra picks have 0.59, one as an inlier and
            // one as an outlier, so neither may raise the count in the status text.
            pick.quality = i < c.confirmed ? 0.6 : 0.59;
            picks.push_back(pick);
            result.fits.append(PickFit{.phase = i == c.confirmed + 1 ? 2 : 0});
        }
        EXPECT_EQ(Access::reportFirst(service, picks, result, kT0 + 500.0), c.reports) << c.name;
        // With four active events no status text is checked, since the refusal does not come from
        // the bounds named in it.
        if (!c.reports && c.activeEvents < 4) {
            EXPECT_EQ(Access::core(service).pool->status,
                      QStringLiteral("首报条件不足（印证内点 %1，误差 %2 km）")
                          .arg(c.confirmed)
                          .arg(c.errorKm, 0, 'f', 0))
                << c.name;
        }
    }
}

TEST_F(HypoServicePartsTest, ASolutionNearAnActiveEventInPlaceAndTimeIsItsDuplicate) {
    struct Case {
        const char* name;
        double northKm;
        double originAfterS;
        bool duplicate;
    };
    // The limits lie between 119 and 121 km and between 11.9 and 12.1 s, and a solution has to be
    // within both. The sign of the time difference does not matter.
    const Case cases[] = {
        {"same place and time", 0.0, 0.0, true}, {"119 km away", 119.0, 0.0, true},
        {"121 km away", 121.0, 0.0, false},      {"11.9 s later", 0.0, 11.9, true},
        {"12.1 s earlier", 0.0, -12.1, false},
    };
    const std::shared_ptr<Event> event = addEvent(4);
    for (const Case& c : cases) {
        HypoResult result;
        result.lat = 36.0 + c.northKm / 110.574;
        result.lon = 140.0;
        result.originTime = 2.0 + c.originAfterS;  // relative to a reference 2 s before the origin
        EXPECT_EQ(Access::duplicateOf(service, result, kT0 - 2.0) == event, c.duplicate) << c.name;
    }

    // A first report that duplicates it hands its picks over and restarts the pool.
    Access::core(service).events.clear();
    // Holds stations 0 to 3. The solution below uses 2 to 11, so two stations appear on both
    // sides.
    const std::shared_ptr<Event> held = addEvent(4, 0.0, 0);
    std::vector<PoolPick> picks;
    HypoResult result;
    result.lat = 36.0;
    result.lon = 140.0;
    result.horizontalError = 10.0;
    result.significance = 50.0;
    for (int i = 2; i < 12; ++i) {
        // Each onset 60 s late for the event, so none is absorbed by its fit.
        PoolPick pick = pickAt(i, kT0 + 70.0);
        // Ten picks of high quality, with an error of 10 km and a significance of 50, meet the
        // stricter bounds that apply beside an active event. The report can therefore fail only as
        // a duplicate.
        pick.quality = 0.9;
        picks.push_back(pick);
        Access::core(service).pool->picks.put(pick);
        result.fits.append(PickFit{});
    }
    // Relative to the reference kT0 + 60 passed below, this is kT0, the same origin as the held
    // event.
    result.originTime = -60.0;
    Access::core(service).pool->seed = HypoSeed{36.0, 140.0, 10.0};
    EXPECT_FALSE(Access::reportFirst(service, picks, result, kT0 + 60.0));
    EXPECT_EQ(held->picks.size(), 12) << "the two it held kept, the rest added";
    // For a station on both sides the event keeps its own onset, at 10 s, over the new one at 70
    // s. The count follows: 4 + 10 - 2 = 12.
    EXPECT_EQ(held->picks.find(QStringLiteral("knet|S2"))->onsetT, kT0 + 10.0);
    EXPECT_TRUE(Access::core(service).pool->picks.isEmpty());
    // Minus infinity makes the next solve due at once, so the added picks are used without waiting
    // for the normal interval.
    EXPECT_EQ(held->nextSolveT, -std::numeric_limits<double>::infinity());
    EXPECT_FALSE(Access::core(service).pool->seed);
}

TEST_F(HypoServicePartsTest, AnOldStrongOutlierLeavesItsEventForThePoolOutsideTheShadow) {
    struct Case {
        const char* name;
        int inliers;
        double ageS;
        double outlierProb;
        double normResidual;
        double afterOriginS;  // the shadow reaches from 5.5 to 30.7 s
        bool poolHoldsStation;
        bool leaves;
        bool pooled;
    };
    // Leaving takes all four conditions together: enough inliers, an age above 10 s, a probability
    // above 0.99 and a residual beyond 8 in either direction. The limits themselves do not count,
    // as the last three cases show. Where the pick goes afterwards is a separate question: inside
    // the shadow it is dropped, outside it returns to the pool.
    const Case cases[] = {
        {"expelled to the pool", 10, 12.0, 0.995, 9.0, 40.0, false, true, true},
        {"negative residual", 10, 12.0, 0.995, -9.0, 40.0, false, true, true},
        {"expelled inside the shadow", 10, 12.0, 0.995, 9.0, 20.0, false, true, false},
        {"the pool's own pick stays", 10, 12.0, 0.995, 9.0, 40.0, true, true, false},
        {"7 inliers", 7, 12.0, 0.995, 9.0, 40.0, false, false, false},
        {"10 s old", 10, 10.0, 0.995, 9.0, 40.0, false, false, false},
        {"probability 0.99", 10, 12.0, 0.99, 9.0, 40.0, false, false, false},
        {"residual 8", 10, 12.0, 0.995, 8.0, 40.0, false, false, false},
    };
    for (const Case& c : cases) {
        Access::core(service).events.clear();
        Access::core(service).pool->picks.clear();
        const std::shared_ptr<Event> event = addEvent(10);
        PoolPick outlier = pickAt(50, kT0 + c.afterOriginS);
        event->picks.put(outlier);
        // The same station with a much later onset, so the checks below can tell by the onset
        // which of the two picks the pool holds.
        PoolPick poolOwn = pickAt(50, kT0 + 300.0);
        if (c.poolHoldsStation) {
            Access::core(service).pool->picks.put(poolOwn);
        }
        // A copy in the order of the event's picks. The outlier was put in last, so its fit is the
        // last one; picks and fits are matched by index, and the copy stays valid while the event
        // loses picks.
        const std::vector<PoolPick> picks = event->picks.values();
        HypoResult result;
        result.inlierCount = c.inliers;
        result.fits = QList<PickFit>(picks.size());
        result.fits.back() =
            PickFit{.normResidual = c.normResidual, .phase = 2, .outlierProb = c.outlierProb};
        Access::expelOutliers(service, *event, picks, result, outlier.onsetT + c.ageS);
        EXPECT_EQ(event->picks.contains(outlier.key), !c.leaves) << c.name;
        const PoolPick* inPool = Access::core(service).pool->picks.find(outlier.key);
        // The pointer is tested first, as it is null when the pool has no pick of this station.
        EXPECT_EQ(inPool && inPool->onsetT == outlier.onsetT, c.pooled) << c.name;
        EXPECT_EQ(inPool && inPool->onsetT == poolOwn.onsetT, c.poolHoldsStation) << c.name;
    }
}

// Triggers suspect at second 30 and stays so: three calm seconds, then one just above the calm
// level, so that the sum neither reaches the picked level nor dies away.
double heldSuspect(int second) {
    if (second < 30) {
        return 0.0;
    }
    if (second == 30) {
        return 0.4;
    }
    // After the first second the level is 0.16 at seconds 34, 38, 42 and so on, and 0.0213 on the
    // three seconds between.
    return (second - 30) % 4 == 0 ? 0.16 : 0.0213;
}

TEST_F(HypoServicePartsTest, ASuspectOnsetWithoutSupportWaitsForPickedAtMost45Seconds) {
    struct Case {
        const char* name;
        std::optional<int> strongFrom;  // the shaking grows strong from this second on
        bool routed;
    };
    const Case cases[] = {
        {"picked 40 s after triggering", 70, true},
        {"never picked", std::nullopt, false},
        {"picked 47 s after triggering", 77, false},
    };
    const QString key = QStringLiteral("knet|S0");
    for (const Case& c : cases) {
        // A new service for each case, because time starts again at second 0 and the tracks of the
        // previous case would still be there.
        HypoService fresh{clock, {.travelTimes = &fixedArrivals}};
        // Captures the case by reference, which is fine since the stations that hold it do not
        // outlive this pass of the loop.
        const auto shindo = [&c](int second) {
            return c.strongFrom && second >= *c.strongFrom ? 1.0 : heldSuspect(second);
        };
        // Its two neighbours stay quiet, so it never has their support.
        const std::vector<FedStation> stations{
            {0, 0.0, 0.0, shindo}, {1, 10.0, 0.0, &quietAlways}, {2, 0.0, 10.0, &quietAlways}};
        bool routed = false;
        for (int second = 0; second <= 80; ++second) {
            cycle(fresh, second, stations);
            Access::Core& core = Access::core(fresh);
            // Remembered once seen: a pick can leave the pool again before second 80.
            routed = routed || core.pool->picks.contains(key);
            const bool pending = std::ranges::find(core.pending, key) != core.pending.end();
            if (second == 75 && !c.strongFrom) {
                // Shows that the track itself is still alive, so it is the limit of 45 s that ends
                // the wait one second later and not the end of the track.
                ASSERT_EQ(core.tracker.track(key)->state, TrackState::suspect) << c.name;
                EXPECT_TRUE(pending) << c.name << ": still pending 45 s after triggering";
            }
            if (second == 76) {
                // Holds for all three cases. The first has been routed by then; in the last the
                // shaking grows strong at 77, one second after the onset was given up.
                EXPECT_FALSE(pending) << c.name << ": dropped 46 s after triggering";
            }
        }
        EXPECT_EQ(routed, c.routed) << c.name;
    }
}

// Shaking that sets in at the second jumpAt and grows for 10 s, then holds its level.
std::function<double(int)> shakingFrom(int jumpAt) {
    // Starts at 1.0 and gains 0.5 a second up to 6.0. The second is captured by value because the
    // returned function outlives this call.
    return [jumpAt](int second) {
        return second < jumpAt ? 0.0 : 1.0 + 0.5 * std::min(second - jumpAt, 10);
    };
}

TEST_F(HypoServicePartsTest, TheShakingBoxShowsAfterPassingTwoSecondsAndHoldsSixAfterTheLast) {
    // Six stations within about 22 km, all shaking from second 30 (picked from 31) and
    // rising until second 40, so the test passes from 31 to 43.
    std::vector<FedStation> stations;
    for (int i = 0; i < 6; ++i) {
        // Integer division makes two rows of three stations, 10 km apart.
        stations.push_back({i, 10.0 * (i % 3), 10.0 * (i / 3), shakingFrom(30)});
    }
    struct Row {
        int second;
        bool shown;
        const char* name;
    };
    // The box needs passes from 31 to 33 before it shows. The last pass is at 43, so the box holds
    // up to and including 49 and is gone at 50.
    const Row rows[] = {
        {32, false, "passed for 1 s"},          {33, true, "passed for 2 s"},
        {44, true, "the first failure"},        {49, true, "6 s after the last pass"},
        {50, false, "7 s after the last pass"},
    };
    std::map<int, bool> shown;
    for (int second = 0; second <= 50; ++second) {
        // Fed without skipping a second, and the state is noted each time, because the box depends
        // on how long the test has passed or failed.
        cycle(service, second, stations);
        shown[second] = !service.shakeTriggers().isEmpty();
    }
    for (const Row& row : rows) {
        EXPECT_EQ(shown[row.second], row.shown) << row.name;
    }
    // Confirms the time of the last pass, from which the hold of 6 s is counted.
    EXPECT_EQ(Access::core(service).boxLastT, kT0 + 43.0);
}

TEST_F(HypoServicePartsTest, AShakingBoxOverAWideAreaNeedsOnsetsThatTravel) {
    struct Case {
        const char* name;
        int (*jumpAt)(int index);  // station i stands 20 km north of station i - 1
        bool shown;
    };
    // The six stations span 100 km. Onsets within 1 s would mean a front of about 100 km/s, which
    // no seismic wave reaches; 2 s for every 20 km is 10 km/s and is believed.
    const Case cases[] = {
        {"within 1 s over 100 km", [](int i) { return 30 + i % 2; }, false},
        {"2 s further every 20 km", [](int i) { return 30 + 2 * i; }, true},
    };
    for (const Case& c : cases) {
        HypoService fresh{clock, {.travelTimes = &fixedArrivals}};
        std::vector<FedStation> stations;
        for (int i = 0; i < 6; ++i) {
            stations.push_back({i, 20.0 * i, 0.0, shakingFrom(c.jumpAt(i))});
        }
        bool shown = false;
        for (int second = 0; second <= 55; ++second) {
            cycle(fresh, second, stations);
            // Any second with a box counts, so the first case must stay without one through the
            // whole run.
            shown = shown || !fresh.shakeTriggers().isEmpty();
        }
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

TEST_F(HypoServicePartsTest, ThePoolIsSolvedWithFourPicksWhenDue) {
    struct Case {
        const char* name;
        int picks;
        double dueInS;
        bool solved;
    };
    const Case cases[] = {
        {"3 picks", 3, 0.0, false},
        {"4 picks", 4, 0.0, true},
        {"4 picks, due in 1 s", 4, 1.0, false},
    };
    for (const Case& c : cases) {
        HypoService fresh{clock, {.travelTimes = &fixedArrivals}};
        Event& pool = *Access::core(fresh).pool;
        for (int i = 0; i < c.picks; ++i) {
            PoolPick pick = pickAt(i, kT0 + 25.0);
            pick.picked = true;
            pool.picks.put(pick);
        }
        // A pool whose next solve lies after the cycle at second 30 must wait, even with enough
        // picks.
        pool.nextSolveT = kT0 + 30.0 + c.dueInS;
        // One quiet station is enough to run a cycle, and it adds no pick that would change the
        // count.
        cycle(fresh, 30, {{50, 0.0, 0.0, &quietAlways}});
        EXPECT_EQ(pool.solveCount, c.solved ? 1 : 0) << c.name;
    }
}

TEST_F(HypoServicePartsTest, TheCandidateSelectionFallsBackLevelByLevel) {
    struct Case {
        const char* name;
        int good;  // quality 0.6
        int fair;  // 0.5
        int weak;  // 0.3
        qsizetype selected;
    };
    // Four good picks are enough to stand alone. With fewer, those of quality 0.5 are added, and
    // if there are still fewer than four, all picks are taken: 3 + 10 = 13.
    const Case cases[] = {
        {"5 good among 20 fair", 5, 20, 0, 5},
        {"4 good", 4, 20, 0, 4},
        {"3 good: the fair ones join", 3, 20, 0, 23},
        {"3 good, no fair: every pick", 3, 0, 10, 13},
    };
    for (const Case& c : cases) {
        Access::core(service).pool->picks.clear();
        int index = 0;
        // The fair picks go in before the good ones, so a selection that merely took the first
        // picks would fail.
        for (const auto& [count, quality] :
             {std::pair{c.fair, 0.5}, std::pair{c.good, 0.6}, std::pair{c.weak, 0.3}}) {
            for (int i = 0; i < count; ++i) {
                PoolPick pick = pickAt(index++, kT0);
                pick.quality = quality;
                Access::core(service).pool->picks.put(pick);
            }
        }
        const std::vector<PoolPick> selection = Access::candidateSelection(service);
        EXPECT_EQ(qsizetype(selection.size()), c.selected) << c.name;
        // The size alone would not show which picks were chosen; the lowest quality tells how far
        // down the selection went. std::ranges::min needs a selection that is not empty.
        const double lowest = std::ranges::min(selection, {}, &PoolPick::quality).quality;
        EXPECT_EQ(lowest, c.selected == c.good            ? 0.6
                          : c.selected == c.good + c.fair ? 0.5
                                                          : 0.3)
            << c.name;
    }
}

TEST(HypoServiceDrift, ASolutionFarFromTheBestWithLessSignificanceKeepsThePreviousEstimate) {
    ASSERT_TRUE(testing::installShippedJmaTable());
    // Twelve stations 20 to 75 km around a source 10 km deep; onsets at their P times.
    const travel_time::TravelTimeFunction arrivals = travel_time::travelTimeFor(36.0, 140.0);
    // Makes the same event each time except for its best solution so far. All picks are identical
    // between calls, so each solve should arrive at the same place and the cases differ only in
    // what that is compared with.
    const auto event = [&arrivals](double bestLat, double bestLon, double bestSig) {
        auto made = std::make_shared<Event>();
        made->promoted = true;
        made->id = QStringLiteral("hyp:live:1765800000000:0");
        for (int i = 0; i < 12; ++i) {
            const double azimuth = i * 30.0 * std::numbers::pi / 180.0;
            // Each station is 30 degrees further round and 5 km further out than the last, so
            // there is no gap in coverage and a range of distances to fix the depth.
            const double distanceKm = 20.0 + 5.0 * i;
            PoolPick pick = pickAt(i, 0.0);
            std::tie(pick.lat, pick.lon) =
                pointAt(distanceKm * std::cos(azimuth), distanceKm * std::sin(azimuth));
            pick.onsetT =
                kT0 +
                arrivals(10.0, flat_earth::distanceKm(36.0, 140.0, pick.lat, pick.lon), false);
            pick.onsetErrS = 0.5;
            pick.peakCusum = 20.0;
            pick.picked = true;
            pick.quality = 0.9;
            made->picks.put(pick);
        }
        HypoEstimate previous;
        previous.id = made->id;
        // About 55 km north of the true source, so an estimate that was kept is easy to tell from
        // a new one. The seed below is off the solution for the same reason.
        previous.lat = 36.5;
        previous.lon = 140.0;
        made->estimate = previous;
        made->seed = HypoSeed{36.02, 140.0, 12.0};
        made->startT = kT0;
        made->bestSig = bestSig;
        made->bestLat = bestLat;
        made->bestLon = bestLon;
        return made;
    };
    hypo_replay::ReplayClock clock{kWall0};
    const auto solve = [&clock](const std::shared_ptr<Event>& target) {
        // A new service without its own travel times, so it uses the installed table from which
        // the onsets were made.
        HypoService service{clock};
        Access::core(service).events.push_back(target);
        Access::solveEvent(service, target, kWall0 + 30'000, kT0 + 30.0);
    };
    // The solution and its significance, from an event without a best one yet.
    const std::shared_ptr<Event> probe = event(0.0, 0.0, 0.0);
    solve(probe);
    ASSERT_TRUE(probe->status.isEmpty()) << probe->status.toStdString();
    const double lat = probe->bestLat;
    const double lon = probe->bestLon;
    const double significance = probe->bestSig;
    ASSERT_GT(significance, 0.0);
    // The cases tell drift from acceptance by the seed, which works only if an accepted solution
    // changes it.
    ASSERT_FALSE(probe->seed->lat == 36.02 && probe->seed->depthKm == 12.0) << "the seed moved";

    struct Case {
        const char* name;
        double bestNorthKm;  // of the solution
        double share;        // the solution's significance over the best one
        bool drift;
    };
    // Drift needs both: a distance somewhere between 29 and 40 km or more, and a significance
    // below a share between 69 and 71 % of the best. Missing one of the two is enough to be
    // accepted.
    const Case cases[] = {
        {"40 km away at 69 %", 40.0, 0.69, true},
        {"40 km away at 71 %", 40.0, 0.71, false},
        {"29 km away at 50 %", 29.0, 0.5, false},
    };
    for (const Case& c : cases) {
        // Dividing by the share sets the best so that the solution falls short by just that much:
        // a significance of 100 at a share of 0.69 needs a best of about 145.
        const std::shared_ptr<Event> target =
            event(lat + c.bestNorthKm / 110.574, lon, significance / c.share);
        solve(target);
        EXPECT_EQ(target->status, c.drift ? QStringLiteral("解漂移 %1 km 且显著性下降，沿用上一轮")
                                                .arg(QString::number(c.bestNorthKm, 'f', 0))
                                          : QString())
            << c.name;
        EXPECT_EQ(target->weakStreak, c.drift ? 1 : 0) << c.name;
        // An accepted solution with less significance does not lower the best, or a slow decline
        // could creep past the drift check step by step.
        EXPECT_EQ(target->bestSig, significance / c.share) << c.name << ": lower than the best";
        const HypoSeed& seed = *target->seed;
        // One branch is a temporary, so the expression makes a copy, and the const reference keeps
        // that copy alive to the end of the pass.
        const HypoSeed& expected = c.drift ? HypoSeed{36.02, 140.0, 12.0} : *probe->seed;
        EXPECT_TRUE(seed.lat == expected.lat && seed.depthKm == expected.depthKm) << c.name;
        if (c.drift) {
            EXPECT_EQ(target->estimate->lat, 36.5) << c.name << ": the previous estimate stays";
        }
    }
}

TEST(HypoEstimateSiblings, ACopyChangesOnlyItsSiblings) {
    HypoEstimate estimate;
    estimate.id = QStringLiteral("hyp:live:1:0");
    HypoEstimate other;
    other.id = QStringLiteral("hyp:live:2:1");
    // Returns a changed copy and leaves the original alone, so an event's own estimate does not
    // collect the siblings that were attached for publishing.
    const HypoEstimate copy = estimate.withSiblings({other});
    EXPECT_EQ(copy.id, estimate.id);
    EXPECT_FALSE(copy.magnitude);
    ASSERT_EQ(copy.siblings.size(), 1);
    EXPECT_EQ(copy.siblings.front().id, other.id);
    EXPECT_TRUE(estimate.siblings.isEmpty());
}

}  // namespace
}  // namespace varnek::hypo_service_parts_test
