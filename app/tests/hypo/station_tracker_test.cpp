/*
 * Feeds made-up readings to a StationTracker and checks the life of a track: how a reading becomes
 * a value, how the sum of excess over the baseline turns a quiet track into a suspect or picked
 * one, and how a trigger ends. Later tests cover queries over several tracks: neighbours, quiet
 * and alerting stations, and pruning. Time comes from the readings, so the order and spacing of
 * the ingest calls decide the outcome, and pruning also depends on how many calls were made.
 */
#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "hypo/tracker_readings.h"
#include "io/enum_names.h"
#include "models/station.h"
#include "services/hypo/flat_earth.h"
#include "services/hypo/tracker/station_tracker.h"

namespace varnek {
namespace {

using namespace Qt::StringLiterals;
using testing::kTrackerT0;
using testing::trackerReading;

constexpr double kTrackLat = 35.0;
constexpr double kTrackLon = 139.0;
// Constant readings drive the noise estimate to nothing, so the floor of 0.1 normalises:
// one unit of normalised excess is 1.12 × 0.1 intensity units above the baseline.
constexpr double kQuietValue = -1.0;
constexpr double kExcessUnit = 0.112;

// GoogleTest builds a new fixture for each test, so the tracker starts empty and its call count
// starts at zero; the pruning tests rely on that.
class StationTrackerTest : public ::testing::Test {
protected:
    TrackerUpdate feed(const QString& id, std::optional<double> value, double t,
                       double lat = kTrackLat, double lon = kTrackLon) {
        // One ingest call per reading. The caller's time can be 0 because the reading carries its
        // own.
        return tracker.ingest({trackerReading(id, lat, lon, value, t)}, 0);
    }

    // n readings of one value a second apart from t; the time of the next reading.
    double feedRun(const QString& id, int n, double value, double t) {
        for (int i = 0; i < n; ++i, t += 1.0) {
            // The time advances with each reading, so runs can be chained through the returned
            // value and never repeat a time, which the tracker would ignore.
            feed(id, value, t);
        }
        return t;
    }

    // The result refers to the live track: tests hold on to it and see later feeds through it.
    // EXPECT is used because ASSERT cannot return from a function that has a result.
    const StationTrack& trackOf(const QString& id) const {
        const StationTrack* track = tracker.track(QStringLiteral("knet|") + id);
        EXPECT_NE(track, nullptr) << id.toStdString();
        return *track;
    }

    StationTracker tracker;
};

TEST(TrackState, TextFormNamesTheEnumeration) {
    EXPECT_EQ(enumText(TrackState::quiet), QStringLiteral("TrackState.quiet"));
    EXPECT_EQ(enumText(TrackState::suspect), QStringLiteral("TrackState.suspect"));
    EXPECT_EQ(enumText(TrackState::picked), QStringLiteral("TrackState.picked"));
}

TEST_F(StationTrackerTest, ReadingsGiveAValueOrAreDropped) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        const char* kind;
        std::optional<double> shindo;
        std::optional<double> pga;
        double lat;
        std::optional<double> value;  // none: no track
    };
    // A finite intensity wins over acceleration; otherwise the value is 2 × log10(pga) + 0.94, so
    // 10 gal gives 2.94 and 1000 gal 6.94. Zero, negative or infinite acceleration has no usable
    // logarithm and drops the reading. The snet kind is dropped even with good values, and so is a
    // reading without a latitude.
    const Case cases[] = {
        {"pga of 10 gal", "knet", std::nullopt, 10.0, kTrackLat, 2.94},
        {"intensity before pga", "knet", 1.5, 10.0, kTrackLat, 1.5},
        {"non-finite intensity falls back to pga", "knet", kNaN, 10.0, kTrackLat, 2.94},
        {"pga 1000 gal", "palert", std::nullopt, 1000.0, kTrackLat, 6.94},
        {"pga 0", "knet", std::nullopt, 0.0, kTrackLat, std::nullopt},
        {"negative pga", "knet", std::nullopt, -3.0, kTrackLat, std::nullopt},
        {"infinite pga", "knet", std::nullopt, kInf, kTrackLat, std::nullopt},
        {"no pga", "knet", std::nullopt, std::nullopt, kTrackLat, std::nullopt},
        {"snet", "snet", 3.0, 10.0, kTrackLat, std::nullopt},
        {"no latitude", "knet", 3.0, std::nullopt, kNaN, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StationTracker fresh;
        Station station = trackerReading(QStringLiteral("S1"), c.lat, kTrackLon, c.shindo,
                                         kTrackerT0, QString::fromLatin1(c.kind));
        station.pga = c.pga;
        const TrackerUpdate update = fresh.ingest({station}, 0);
        EXPECT_TRUE(update.triggered.empty());
        if (!c.value) {
            EXPECT_EQ(fresh.stationCount(), 0);
            // A dropped reading must not move the clock either, or it could make other stations
            // look out of date.
            EXPECT_TRUE(std::isnan(fresh.latestT()));
            continue;
        }
        ASSERT_EQ(fresh.stationCount(), 1);
        const StationTrack* track = fresh.track(QString::fromLatin1(c.kind) + u"|S1"_s);
        ASSERT_NE(track, nullptr);
        EXPECT_DOUBLE_EQ(track->lastValue, *c.value);
        // The first sample becomes the baseline as it is, so a new station starts with no excess.
        EXPECT_DOUBLE_EQ(track->baseline, *c.value);
        EXPECT_EQ(track->samples, 1);
        EXPECT_EQ(track->network, QString::fromLatin1(c.kind));
        EXPECT_EQ(track->id, QStringLiteral("S1"));
    }
}

TEST_F(StationTrackerTest, NineteenSamplesNeverTriggerWhateverTheSum) {
    double t = feedRun(u"S1"_s, 1, kQuietValue, kTrackerT0);
    // One quiet and 18 loud readings make 19 samples. A reading of 4.0 lies 5 units of intensity
    // above the baseline, far over any trigger level, so only the sample count holds the trigger
    // back.
    for (int i = 0; i < 18; ++i, t += 1.0) {
        EXPECT_TRUE(feed(u"S1"_s, 4.0, t).triggered.empty());
    }
    EXPECT_EQ(trackOf(u"S1"_s).samples, 19);
    EXPECT_EQ(trackOf(u"S1"_s).state, TrackState::quiet);
    // The sum is capped at 30; without the cap, 18 such readings would have carried it far higher.
    EXPECT_DOUBLE_EQ(trackOf(u"S1"_s).cusum, 30.0);

    const TrackerUpdate update = feed(u"S1"_s, 4.0, t);
    ASSERT_EQ(update.triggered.size(), 1u);
    EXPECT_EQ(update.triggered.front()->key, u"knet|S1"_s);
    // The 20th sample lifts the hold, and with the sum already at its cap the track goes from
    // quiet straight to picked.
    EXPECT_EQ(trackOf(u"S1"_s).state, TrackState::picked);
}

TEST_F(StationTrackerTest, TheSameReadingTwiceChangesNothing) {
    const double t = feedRun(u"S1"_s, 25, kQuietValue, kTrackerT0);
    // Just below the suspect level; one more such sample would trigger.
    const QList<Station> readings{
        trackerReading(u"S1"_s, kTrackLat, kTrackLon, kQuietValue + 2.7 * kExcessUnit, t)};
    EXPECT_TRUE(tracker.ingest(readings, 0).triggered.empty());
    // A copy, not a reference: the second ingest works on the same track, and a reference would
    // compare it with itself.
    const StationTrack before = trackOf(u"S1"_s);
    ASSERT_GT(before.cusum, 2.0);

    EXPECT_TRUE(tracker.ingest(readings, 0).triggered.empty());
    const StationTrack& after = trackOf(u"S1"_s);
    EXPECT_EQ(after.samples, before.samples);
    EXPECT_EQ(after.cusum, before.cusum);
    EXPECT_EQ(after.baseline, before.baseline);
    EXPECT_EQ(after.noise, before.noise);
    EXPECT_EQ(after.meanDtS, before.meanDtS);
    EXPECT_EQ(after.recentZ, before.recentZ);
    EXPECT_EQ(after.state, TrackState::quiet);

    // The same value one second later does trigger, which shows that the sum stood just below the
    // level and that counting the repeat would have raised a false alarm.
    EXPECT_EQ(feed(u"S1"_s, kQuietValue + 2.7 * kExcessUnit, t + 1).triggered.size(), 1u);
}

TEST_F(StationTrackerTest, AGapOfMoreThanThirtySecondsResetsWithoutATransition) {
    // Both sides of the limit: a gap of exactly 30 s continues the track, 31 s resets it.
    for (const double gapS : {30.0, 31.0}) {
        SCOPED_TRACE(gapS);
        StationTracker fresh;
        double t = kTrackerT0;
        for (int i = 0; i < 25; ++i, t += 1.0) {
            fresh.ingest({trackerReading(u"S1"_s, kTrackLat, kTrackLon, kQuietValue, t)}, 0);
        }
        ASSERT_EQ(fresh.ingest({trackerReading(u"S1"_s, kTrackLat, kTrackLon, 1.0, t)}, 0)
                      .triggered.size(),
                  1u);
        const StationTrack& track = *fresh.track(u"knet|S1"_s);
        // Taken by value, because `track` changes with the next ingest.
        const int samples = track.samples;

        const TrackerUpdate update =
            fresh.ingest({trackerReading(u"S1"_s, kTrackLat, kTrackLon, 1.0, t + gapS)}, 0);
        // The reading after the gap is as loud as the one that triggered, yet it must not report
        // again in either case: the track either goes on as picked or starts over quiet.
        EXPECT_TRUE(update.triggered.empty());
        if (gapS > 30) {
            EXPECT_EQ(track.state, TrackState::quiet);
            EXPECT_EQ(track.cusum, 0.0);
            EXPECT_EQ(track.peakCusum, 0.0);
            EXPECT_TRUE(std::isnan(track.cusumStartT));
            // The reset keeps the sample count at 26 and does not count this reading, so the
            // station need not collect 20 samples again before it can trigger.
            EXPECT_EQ(track.samples, samples);
            EXPECT_DOUBLE_EQ(track.lastT, t + gapS);
        } else {
            EXPECT_EQ(track.state, TrackState::picked);
            EXPECT_EQ(track.samples, samples + 1);
        }
    }
}

TEST_F(StationTrackerTest, SuspectFirstThenPickedIsReportedOnce) {
    const double t = feedRun(u"S1"_s, 25, kQuietValue, kTrackerT0);
    const TrackerUpdate first = feed(u"S1"_s, kQuietValue + 4.0 * kExcessUnit, t);
    ASSERT_EQ(first.triggered.size(), 1u);
    const StationTrack& track = trackOf(u"S1"_s);
    EXPECT_EQ(track.state, TrackState::suspect);
    // The trigger time is that of the reading that raised the alarm; the onset is traced back from
    // it and lies earlier.
    EXPECT_EQ(track.triggerT, t);
    // Two quiet samples before this one: the onset lies half an interval before it.
    EXPECT_DOUBLE_EQ(track.onsetT, t - 0.5);
    EXPECT_DOUBLE_EQ(track.onsetErrS, 0.6);
    EXPECT_DOUBLE_EQ(track.riseT(), track.onsetT);

    // A value of 0.0 is 1.0 / 0.112, about 8.9 units above the baseline, enough for picked. The
    // step from suspect to picked changes the state without a second report, and the onset stays
    // where the first trigger put it.
    EXPECT_TRUE(feed(u"S1"_s, 0.0, t + 1).triggered.empty());
    EXPECT_EQ(track.state, TrackState::picked);
    EXPECT_DOUBLE_EQ(track.onsetT, t - 0.5);
    EXPECT_EQ(track.peakValue, 0.0);
    EXPECT_EQ(track.lastRiseT, t + 1);
    EXPECT_TRUE(feed(u"S1"_s, 0.0, t + 2).triggered.empty());
}

TEST_F(StationTrackerTest, FourConsecutiveCalmSamplesEndATrigger) {
    double t = feedRun(u"S1"_s, 25, kQuietValue, kTrackerT0);
    t = feedRun(u"S1"_s, 3, 2.0, t);
    const StationTrack& track = trackOf(u"S1"_s);
    ASSERT_EQ(track.state, TrackState::picked);

    // A loud sample between calm ones starts the count again.
    t = feedRun(u"S1"_s, 3, kQuietValue, t);
    t = feedRun(u"S1"_s, 1, 2.0, t);
    t = feedRun(u"S1"_s, 3, kQuietValue, t);
    EXPECT_EQ(track.state, TrackState::picked);
    // The count is 3 and not 6, since the loud reading between the two calm runs set it back to
    // zero.
    EXPECT_EQ(track.calmCount, 3);

    t = feedRun(u"S1"_s, 1, kQuietValue, t);
    // The fourth calm reading in a row ends the trigger and clears the sum, its peak and the calm
    // count together. Were the sum left standing, the next quiet reading could trigger again.
    EXPECT_EQ(track.state, TrackState::quiet);
    EXPECT_EQ(track.cusum, 0.0);
    EXPECT_EQ(track.peakCusum, 0.0);
    EXPECT_EQ(track.calmCount, 0);
    EXPECT_TRUE(std::isnan(track.riseT()));
    // The sum it ended with does not start it again.
    for (int i = 0; i < 10; ++i, t += 1.0) {
        EXPECT_TRUE(feed(u"S1"_s, kQuietValue, t).triggered.empty());
        EXPECT_EQ(track.state, TrackState::quiet);
    }
}

TEST_F(StationTrackerTest, ATriggerEndsAfterItsLifetimeWithTheBaselineAtTheCurrentValue) {
    const double t = feedRun(u"S1"_s, 25, kQuietValue, kTrackerT0);
    ASSERT_EQ(feed(u"S1"_s, 2.0, t).triggered.size(), 1u);
    const StationTrack& track = trackOf(u"S1"_s);
    // The trigger is now 150 s old and still holds. The baseline has stayed below zero, though it
    // would be near 2.5 if it followed the shaking as it went on.
    feedRun(u"S1"_s, 150, 2.0 + 0.5, t + 1);
    EXPECT_EQ(track.state, TrackState::picked);
    EXPECT_LT(track.baseline, 0.0);

    EXPECT_TRUE(feed(u"S1"_s, 2.7, t + 151).triggered.empty());
    EXPECT_EQ(track.state, TrackState::quiet);
    // One second later the lifetime is over and the baseline jumps to this very reading. The value
    // 2.7 differs from the 2.5 before it, so an average or an earlier reading would not pass.
    // Without the jump, the lasting high level would count as excess and trigger afresh.
    EXPECT_EQ(track.baseline, 2.7);
    EXPECT_EQ(track.cusum, 0.0);
    EXPECT_EQ(track.peakCusum, 0.0);
    // Shaking at the new baseline is quiet.
    EXPECT_TRUE(feed(u"S1"_s, 2.7, t + 152).triggered.empty());
    EXPECT_EQ(track.state, TrackState::quiet);
}

TEST_F(StationTrackerTest, RiseTimeFollowsTheSumAndTheTrigger) {
    double t = feedRun(u"S1"_s, 25, kQuietValue, kTrackerT0);
    const StationTrack& track = trackOf(u"S1"_s);
    // With no sum running and no trigger there is no rise, which NaN stands for.
    EXPECT_TRUE(std::isnan(track.riseT()));

    t = feedRun(u"S1"_s, 1, kQuietValue + 2.0 * kExcessUnit, t);
    EXPECT_EQ(track.state, TrackState::quiet);
    EXPECT_GT(track.cusum, 0.0);
    // feedRun returned the time of the next reading, so t - 1 is the one just fed, where the sum
    // began.
    EXPECT_EQ(track.riseT(), t - 1);

    t = feedRun(u"S1"_s, 1, 2.0, t);
    EXPECT_NE(track.state, TrackState::quiet);
    EXPECT_EQ(track.riseT(), track.onsetT);
    // Once triggered, the onset takes over from the start of the sum, and it lies before the
    // reading that triggered.
    EXPECT_LT(track.onsetT, t - 1);
}

TEST_F(StationTrackerTest, NeighboursComeFromTheThreeByThreeCellsOnlineAndNearestFirst) {
    // The reference lies near the north-east corner of its 0.5° cell.
    const double lat = 35.49;
    const double lon = 139.49;
    const double t = kTrackerT0 + 100;
    // Nine seconds older than the rest, so this station is offline (the limit is 8 s) and must not
    // appear although it is close by.
    tracker.ingest({trackerReading(u"OLD"_s, 35.3, 139.3, kQuietValue, t - 9)}, 0);
    tracker.ingest(
        {
            trackerReading(u"REF"_s, lat, lon, kQuietValue, t),
            trackerReading(u"NORTH"_s, 35.51, lon, kQuietValue, t),   // next row, 2 km
            trackerReading(u"NORTH2"_s, 36.01, lon, kQuietValue, t),  // two rows, 57 km
            trackerReading(u"EAST"_s, lat, 139.99, kQuietValue, t),   // next column, 45 km
            trackerReading(u"EAST2"_s, lat, 140.01, kQuietValue, t),  // two columns, 47 km
            trackerReading(u"SOUTH"_s, 35.0, lon, kQuietValue, t),    // same cell, 54 km
            trackerReading(u"FAR"_s, 35.01, 139.01, kQuietValue, t),  // same cell, 68 km
        },
        0);
    const StationTrack& ref = trackOf(u"REF"_s);
    const auto ids = [](const std::vector<TrackNeighbor>& neighbours) {
        QStringList result;
        for (const TrackNeighbor& neighbour : neighbours) {
            result << neighbour.track->id;
        }
        return result;
    };

    // NORTH, EAST and SOUTH lie at about 2.2, 45 and 54 km. NORTH2 and EAST2 are two cells away,
    // and so are never looked at, even though EAST2 at 47 km is nearer than SOUTH. FAR shares the
    // cell but is beyond the default radius.
    const std::vector<TrackNeighbor> all = tracker.neighbors(ref);
    EXPECT_EQ(ids(all), QStringList({u"NORTH"_s, u"EAST"_s, u"SOUTH"_s}));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_NEAR(all[0].distanceKm, 0.02 * 110.574, 1e-9);
    // A degree of longitude is scaled by the cosine of the reference latitude: 0.5 × 0.814 ×
    // 111.32, about 45.3 km.
    EXPECT_NEAR(all[1].distanceKm, 0.5 * std::cos(lat * std::numbers::pi / 180) * 111.32, 1e-9);
    // Even a wide radius reaches no further than the neighbouring cells.
    EXPECT_EQ(ids(tracker.neighbors(ref, 10, 500.0)),
              QStringList({u"NORTH"_s, u"EAST"_s, u"SOUTH"_s, u"FAR"_s}));
    // The limit is applied after sorting, so it drops the farthest station.
    EXPECT_EQ(ids(tracker.neighbors(ref, 2)), QStringList({u"NORTH"_s, u"EAST"_s}));

    const double south = flat_earth::distanceKm(lat, lon, 35.0, lon);
    EXPECT_EQ(ids(tracker.neighbors(ref, 6, south)).size(), 3);
    // The radius is inclusive: at exactly SOUTH's distance three stations remain, and at the next
    // smaller double only two.
    EXPECT_EQ(ids(tracker.neighbors(ref, 6, std::nextafter(south, 0.0))).size(), 2);

    // The neighbour relation is symmetric across the cell edge.
    EXPECT_EQ(ids(tracker.neighbors(trackOf(u"NORTH"_s))).front(), u"REF"_s);
}

TEST_F(StationTrackerTest, OfflineTracksAreLeftOut) {
    double t = kTrackerT0;
    for (int i = 0; i < 30; ++i, t += 1.0) {
        QList<Station> readings{trackerReading(u"A"_s, kTrackLat, kTrackLon, kQuietValue, t),
                                trackerReading(u"B"_s, kTrackLat, kTrackLon + 0.1, kQuietValue, t)};
        if (i <= 20) {  // C stops 10 s before the others
            readings << trackerReading(u"C"_s, kTrackLat + 0.1, kTrackLon, kQuietValue, t);
        }
        if (i >= 11) {  // D has 19 samples
            readings << trackerReading(u"D"_s, kTrackLat + 0.1, kTrackLon + 0.1, kQuietValue, t);
        }
        tracker.ingest(readings, 0);
    }
    // B has 30 quiet samples behind it, so this reading triggers it. It also sets the clock to t,
    // against which the ages of the other stations are measured.
    tracker.ingest({trackerReading(u"B"_s, kTrackLat, kTrackLon + 0.1, 2.0, t)}, 0);
    const auto ids = [](const std::vector<const StationTrack*>& tracks) {
        QStringList result;
        for (const StationTrack* track : tracks) {
            result << track->id;
        }
        return result;
    };
    // Only A qualifies: B has triggered, C last reported 10 s ago, and D with 19 samples is one
    // short of the 20 needed.
    EXPECT_EQ(ids(tracker.quietOnline()), QStringList({u"A"_s}));
    EXPECT_EQ(ids(tracker.alerts()), QStringList({u"B"_s}));
    // Neighbours need only be online: B counts although it has triggered, and D although it has
    // too few samples.
    EXPECT_EQ(tracker.neighbors(trackOf(u"A"_s)).size(), 2u);  // B and D

    // C triggers, but its last sample is 8.5 s old by then: only samples within 8 s count.
    tracker.ingest({trackerReading(u"C"_s, kTrackLat + 0.1, kTrackLon, 2.0, t - 8.5)}, 0);
    EXPECT_NE(trackOf(u"C"_s).state, TrackState::quiet);
    EXPECT_EQ(ids(tracker.alerts()), QStringList({u"B"_s}));
    // An age of exactly 8 s still counts, so the same trigger now shows up and C becomes a
    // neighbour of A again.
    tracker.ingest({trackerReading(u"C"_s, kTrackLat + 0.1, kTrackLon, 2.0, t - 8.0)}, 0);
    EXPECT_EQ(ids(tracker.alerts()), QStringList({u"B"_s, u"C"_s}));
    EXPECT_EQ(tracker.neighbors(trackOf(u"A"_s)).size(), 3u);
}

TEST_F(StationTrackerTest, TheClockComesFromReadingTimes) {
    EXPECT_TRUE(std::isnan(tracker.latestT()));
    // The caller's time is 500 s ahead of the readings, so using it for a reading that has its own
    // time would be noticed.
    const qint64 nowMs = qint64(kTrackerT0 * 1000) + 500'000;
    tracker.ingest({trackerReading(u"A"_s, kTrackLat, kTrackLon, kQuietValue, kTrackerT0 + 5),
                    trackerReading(u"B"_s, kTrackLat, kTrackLon, kQuietValue, kTrackerT0 + 2)},
                   nowMs);
    // The clock takes the latest time in the batch, not that of the last reading.
    EXPECT_EQ(tracker.latestT(), kTrackerT0 + 5);
    // An older reading, and a rejected one, leave it.
    tracker.ingest({trackerReading(u"C"_s, kTrackLat, kTrackLon, kQuietValue, kTrackerT0 + 1),
                    trackerReading(u"D"_s, kTrackLat, kTrackLon, std::nullopt, kTrackerT0 + 9)},
                   nowMs);
    EXPECT_EQ(tracker.latestT(), kTrackerT0 + 5);
    // A reading without a time takes the caller's.
    Station untimed = trackerReading(u"E"_s, kTrackLat, kTrackLon, kQuietValue, 0);
    untimed.time.reset();
    tracker.ingest({untimed}, nowMs);
    EXPECT_EQ(tracker.latestT(), kTrackerT0 + 500);
    EXPECT_EQ(trackOf(u"E"_s).lastT, kTrackerT0 + 500);
}

TEST_F(StationTrackerTest, IdleTracksArePrunedEverySixHundredCalls) {
    feed(u"IDLE"_s, kQuietValue, kTrackerT0);
    feed(u"RECENT"_s, kQuietValue, kTrackerT0 + 2);
    // Calls 3..599 move the clock an hour and a bit past both.
    for (int call = 3; call < 600; ++call) {
        // Each feed is one ingest call; with the two above, this loop brings the count to 599. The
        // times rise by 2.5 ms per call and end near 3601.5 s.
        feed(u"LIVE"_s, kQuietValue, kTrackerT0 + 3600.0 + call * (1.5 / 600));
    }
    // IDLE is already more than an hour behind, but tracks are removed only on the 600th call.
    EXPECT_EQ(tracker.stationCount(), 3);
    ASSERT_GT(tracker.latestT() - kTrackerT0, 3600.0);
    const std::vector<TrackNeighbor> before = tracker.neighbors(trackOf(u"LIVE"_s));
    EXPECT_TRUE(before.empty());

    // This is call 600. IDLE is 3601.9 s behind the clock and goes; RECENT is 3599.9 s behind,
    // just within the hour, and stays.
    feed(u"LIVE"_s, kQuietValue, kTrackerT0 + 3601.9);
    EXPECT_EQ(tracker.stationCount(), 2);
    EXPECT_EQ(tracker.track(u"knet|IDLE"_s), nullptr);
    ASSERT_NE(tracker.track(u"knet|RECENT"_s), nullptr);
    // The grid forgets the pruned track; a station coming back starts afresh.
    feed(u"IDLE"_s, kQuietValue, kTrackerT0 + 3602);
    // A sample count of 1 shows a new track, not the old one revived.
    EXPECT_EQ(trackOf(u"IDLE"_s).samples, 1);
    ASSERT_EQ(tracker.neighbors(trackOf(u"LIVE"_s)).size(), 1u);
    EXPECT_EQ(tracker.neighbors(trackOf(u"LIVE"_s)).front().track->id, u"IDLE"_s);
}

TEST_F(StationTrackerTest, ATrackPrunedInTheCallThatTriggeredItIsNotReported) {
    // A station whose clock runs an hour and more behind the others.
    double behind = kTrackerT0;
    // LATE gets 30 quiet samples one second apart, enough to be able to trigger, and then LIVE
    // moves the clock more than an hour ahead. The loop ends at call 599, so the next call is the
    // one that prunes.
    for (int call = 1; call < 600; ++call) {
        if (call <= 30) {
            tracker.ingest({trackerReading(u"LATE"_s, kTrackLat, kTrackLon, kQuietValue, behind)},
                           0);
            behind += 1;
        } else {
            tracker.ingest({trackerReading(u"LIVE"_s, kTrackLat, kTrackLon, kQuietValue,
                                           kTrackerT0 + 4000 + call)},
                           0);
        }
    }
    // The reading of 2.0 would trigger LATE, but at about 4569 s behind the clock the track is
    // pruned in the same call. The update holds pointers to tracks, so reporting this one would
    // hand out a pointer to a track that no longer exists.
    const TrackerUpdate update =
        tracker.ingest({trackerReading(u"LATE"_s, kTrackLat, kTrackLon, 2.0, behind)}, 0);
    EXPECT_TRUE(update.triggered.empty());
    EXPECT_EQ(tracker.track(u"knet|LATE"_s), nullptr);
    EXPECT_EQ(tracker.stationCount(), 1);
}

}  // namespace
}  // namespace varnek
