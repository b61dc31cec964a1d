/*
 * Checks LocalStationProcessor, which turns samples arriving at uneven times into a series of 10
 * ms steps and derives the rate, the spectra, the peak and the intensity from what it receives.
 * Two times are at work: the one in each sample decides the steps and the rate, while the virtual
 * clock dates the packets and paces the spectra and the peak. The tests feed samples through the
 * fixture and read the result from a snapshot, which is a copy. State builds up from one call to
 * the next until reset, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "services/local_station/local_station_processor.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void expectSeries(const QList<double>& actual, const std::vector<double>& expected) {
    // Stops on a wrong length, so that the loop stays within the series. The values are compared
    // with a tolerance because steps are interpolated.
    ASSERT_EQ(actual.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[static_cast<qsizetype>(i)], expected[i], 1e-9) << "step " << i;
    }
}

class LocalStationProcessorTest : public ::testing::Test {
protected:
    void ingest(const std::vector<TimedSample>& samples) {
        for (const TimedSample& s : samples) {
            processor.ingest(s.t, s.n, s.e, s.u);
        }
    }
    // Steps of 10 ms, starting after tMs, of a sine of amplitude gal at hz on the north.
    void sine(qint64 tMs, int steps, double hz, double gal) {
        // One sample more than steps, because the first sample on a fresh processor makes none. On
        // a processor already running, the first makes a step as well.
        for (int i = 0; i <= steps; ++i) {
            const qint64 t = tMs + 10 * i;
            // The phase follows t and not i, so a wave started at a later time is still in step
            // with phone time.
            processor.ingest(t, gal * std::sin(2 * std::numbers::pi * hz * t / 1000.0), 0, 0);
        }
    }

    // Starts 400 ms into a wall second, so advances that add up to less than 600 ms stay within
    // it.
    testing::VirtualClock clock{1'700'000'000'400};
    LocalStationProcessor processor{clock};
};

TEST_F(LocalStationProcessorTest, StepsEvery10MsOfPhoneTime) {
    struct Case {
        const char* what;
        std::vector<TimedSample> samples;
        std::vector<double> north;
        std::vector<double> east{};
    };
    // Worked examples: from 0 at 0 ms to 30 at 15 ms, the step at 10 ms is 30 * 10 / 15 = 20.
    // After 300 ms, the steps 10 to 240 are made at once; the six from 250 to 300 wait for the
    // next sample and take the value 300, followed by the step at 310. From 10 to 1'211 ms is
    // 1'201 ms, just over the limit, so nothing is bridged. The dropped sample at 30 ms does not
    // become the last one, or the valid one at 20 ms would come too late.
    const Case cases[] = {
        {"the first sample makes no step", {{0, 1}}, {}},
        {"10 ms apart: a step each", {{0, 1}, {10, 2}, {20, 3}, {30, 4}}, {2, 3, 4}},
        {"5 ms apart: a step every other sample",
         {{0, 0}, {5, 1}, {10, 2}, {15, 3}, {20, 4}},
         {2, 4}},
        {"a step between two samples lies on the line between them", {{0, 0}, {15, 30}}, {20}},
        {"a sample not later than the last makes no step and is not the last",
         {{0, 0}, {10, 10}, {10, 99}, {5, 99}, {20, 20}},
         {10, 20}},
        {"a pause over 1.2 s starts over: no step until the next sample",
         {{0, 1}, {10, 2}, {1'211, 3}, {1'221, 4}},
         {2, 4}},
        {"a pause of exactly 1.2 s is bridged",
         {{0, 0}, {1'200, 1'200}},
         {10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120,
          130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 240}},
        {"300 ms: 24 steps, the other six with the next sample at its start",
         {{0, 0}, {300, 300}, {310, 0}},
         {10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120, 130, 140, 150, 160,
          170, 180, 190, 200, 210, 220, 230, 240, 300, 300, 300, 300, 300, 300, 0}},
        {"a component that is not a number drops the sample",
         {{0, 1},
          {10, kNaN},
          {20, 3, 0, kNaN},
          {30, 4, std::numeric_limits<double>::infinity()},
          {20, 3}},
         {2, 3}},
        {"components beyond 20000 gal are clamped first",
         {{0, 30'000, -25'000}, {10, 30'000, -25'000}},
         {20'000},
         {-20'000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One processor serves all the cases; the reset also forgets the time of the last sample,
        // so that each case can begin at 0 ms again.
        processor.reset();
        ingest(c.samples);
        const LocalStationSnapshot snapshot = processor.snapshot();
        // This counts the steps made, not the samples received.
        EXPECT_EQ(snapshot.samples, static_cast<qint64>(c.north.size()));
        expectSeries(snapshot.north, c.north);
        // An empty list means that the case says nothing about east, not that east should be
        // empty.
        if (!c.east.empty()) {
            expectSeries(snapshot.east, c.east);
        }
    }
}

TEST_F(LocalStationProcessorTest, EveryPacketCountsForTheRateAndTheTimeButNotANumber) {
    processor.ingest(0, kNaN, 0, 0);
    EXPECT_FALSE(processor.snapshot().lastPacketAt) << "not even dated";

    processor.ingest(0, 1, 0, 0);
    processor.ingest(100, 1, 0, 0);
    // 100 ms between two packets is 10 Hz. There is no earlier rate to blend it with.
    EXPECT_DOUBLE_EQ(processor.snapshot().rawRateHz, 10) << "the first rate is taken whole";
    clock.advance(700);
    processor.ingest(60, 1, 0, 0);  // earlier than the last: no step, but a packet
    EXPECT_EQ(processor.snapshot().lastPacketAt->toMSecsSinceEpoch(), clock.nowMs());
    // The ten steps up to 100 ms from before; the late packet was dated but added none.
    EXPECT_EQ(processor.snapshot().samples, 10);
    processor.ingest(160, 1, 0, 0);
    // Measured against the dropped packet (100 ms, 10 Hz), not against the last sample that
    // made steps (60 ms).
    EXPECT_DOUBLE_EQ(processor.snapshot().rawRateHz, 10);
    processor.ingest(180, 1, 0, 0);
    // 20 ms is 50 Hz, taken in with a weight of 0.1: 9 + 5 = 14.
    EXPECT_DOUBLE_EQ(processor.snapshot().rawRateHz, 0.9 * 10 + 0.1 * 50);
    processor.ingest(1'300, 1, 0, 0);
    EXPECT_DOUBLE_EQ(processor.snapshot().rawRateHz, 14) << "gaps over 1 s say nothing of it";

    // The clock moves on, but the packet that is not a number is not dated, so the last packet
    // stays 300 ms behind.
    clock.advance(300);
    processor.ingest(1'400, kNaN, 0, 0);
    EXPECT_EQ(processor.snapshot().lastPacketAt->toMSecsSinceEpoch(), clock.nowMs() - 300);
}

TEST_F(LocalStationProcessorTest, StepsAfterALongGapStayBetweenTheirNeighbouringSamples) {
    // A phone sending every 20 ms whose values swing hard, so that a line drawn on past a
    // pair of samples would leave the range of the pair.
    std::vector<TimedSample> sent;
    const auto send = [&](qint64 from, qint64 to) {
        for (qint64 t = from; t <= to; t += 20) {
            // Neighbours alternate between at least 50 and -50, and the small term varies the
            // height of the peaks, so a step made from the wrong pair is likely to leave the
            // range.
            const double n = (t / 20) % 2 == 0 ? 50.0 + static_cast<double>(t % 7) : -50.0;
            sent.push_back({t, n, 0, 0});
        }
    };
    send(0, 1'000);
    send(1'300, 2'300);  // after 300 ms
    send(3'300, 4'300);  // after 1000 ms
    // Fed ahead of the loop because it makes no step and has no sample before it to form a pair.
    processor.ingest(sent[0].t, sent[0].n, 0, 0);
    for (std::size_t i = 1; i < sent.size(); ++i) {
        const qint64 before = processor.snapshot().samples;
        processor.ingest(sent[i].t, sent[i].n, 0, 0);
        const LocalStationSnapshot snapshot = processor.snapshot();
        const double low = std::min(sent[i - 1].n, sent[i].n);
        const double high = std::max(sent[i - 1].n, sent[i].n);
        // Looks only at the steps this sample has added. A step's number is its index in the
        // series only because the total stays below the 600 steps kept.
        for (qint64 k = before; k < snapshot.samples; ++k) {
            const double value = snapshot.north[k];
            EXPECT_TRUE(value >= low - 1e-9 && value <= high + 1e-9)
                << "step " << k << " (" << value << ") from the samples at " << sent[i - 1].t
                << " and " << sent[i].t << " ms";
        }
    }
    // One step each 10 ms up to 4'300 ms. Both gaps are under 1.2 s, so they are bridged instead
    // of starting over.
    EXPECT_EQ(processor.snapshot().samples, 430) << "every due step, the gaps' included";
}

TEST_F(LocalStationProcessorTest, KeepsTheLast600StepsOfEachComponent) {
    // 701 samples make 700 steps, 100 more than are kept; the count goes on while the lists stop
    // at 600.
    sine(0, 700, 1, 10);
    const LocalStationSnapshot snapshot = processor.snapshot();
    EXPECT_EQ(snapshot.samples, 700);
    EXPECT_EQ(snapshot.north.size(), 600);
    EXPECT_EQ(snapshot.east.size(), 600);
    EXPECT_EQ(snapshot.up.size(), 600);
    // The newest step is at the back: 7'000 ms, where a 1 Hz sine has come round to 0.
    EXPECT_NEAR(snapshot.north.back(), 10 * std::sin(2 * std::numbers::pi * 7.0), 1e-9);
}

TEST_F(LocalStationProcessorTest, ASineOnABinPeaksThereAtHalfItsAmplitude) {
    // 1.171875 Hz is bin 3 of 256 steps at 100 Hz; the Hann window halves the peak.
    sine(0, 256, 1.171875, 100);
    const LocalStationSnapshot snapshot = processor.snapshot();
    // 256 steps give 256 / 2 + 1 = 129 bins, from 0 to 50 Hz, which is half the step rate.
    ASSERT_EQ(snapshot.frequencies.size(), 129);
    EXPECT_DOUBLE_EQ(snapshot.frequencies[3], 1.171875);
    EXPECT_DOUBLE_EQ(snapshot.frequencies.back(), 50);
    const QList<double>& north = snapshot.spectrumNorth;
    ASSERT_EQ(north.size(), 129);
    EXPECT_EQ(std::max_element(north.begin(), north.end()) - north.begin(), 3);
    EXPECT_NEAR(north[3], 50, 1);
    // Bin 0 is the constant part of the signal.
    EXPECT_LT(north[0], 0.5) << "the mean is taken out";
    EXPECT_EQ(*std::max_element(snapshot.spectrumEast.begin(), snapshot.spectrumEast.end()), 0);
}

TEST_F(LocalStationProcessorTest, SpectraWaitFor256StepsThenRefreshAtMostEvery500Ms) {
    // 255 steps, one short of a spectrum; the sample at 2'560 ms below makes the 256th.
    sine(0, 255, 5, 10);
    EXPECT_TRUE(processor.snapshot().frequencies.isEmpty());
    EXPECT_TRUE(processor.snapshot().spectrumNorth.isEmpty());
    processor.ingest(2'560, 3, 0, 0);
    const QList<double> first = processor.snapshot().spectrumNorth;
    ASSERT_EQ(first.size(), 129);

    // A different frequency and a larger amplitude, so that a spectrum computed again would have
    // to differ. The clock stands still meanwhile: the time in the samples does not bring the
    // refresh nearer.
    sine(2'570, 30, 12, 40);
    clock.advance(499);
    processor.ingest(2'880, 40, 0, 0);
    EXPECT_EQ(processor.snapshot().spectrumNorth, first) << "less than 500 ms since the last";
    // Now 500 ms since the first spectrum, and the next step brings a new one.
    clock.advance(1);
    processor.ingest(2'890, 40, 0, 0);
    EXPECT_NE(processor.snapshot().spectrumNorth, first);
}

TEST_F(LocalStationProcessorTest, ThePeakIsTakenInOncePerWallSecondAndNeverFalls) {
    ingest({{0, 0}, {10, 30}});
    EXPECT_DOUBLE_EQ(processor.snapshot().pgaGal, 30) << "the first step folds its own peak";
    // North 80 and up 60 at the same moment make a vector of 100 gal, the root of 6'400 + 3'600.
    ingest({{20, 80, 0, 60}, {30, 5}});
    EXPECT_DOUBLE_EQ(processor.snapshot().pgaGal, 30) << "the same wall second: not yet";
    clock.advance(1'000);
    // The first step in a new wall second is what takes in the peak of the second before; its own
    // value of 1 hardly matters.
    ingest({{40, 1}});
    EXPECT_DOUBLE_EQ(processor.snapshot().pgaGal, 100) << "the last second's peak, raw vector";
    // Quiet seconds follow, and each takes in a smaller peak without lowering the one held.
    for (int second = 0; second < 3; ++second) {
        clock.advance(1'000);
        ingest({{50 + 10 * second, 0.5}});
        EXPECT_DOUBLE_EQ(processor.snapshot().pgaGal, 100);
    }
    EXPECT_LT(processor.snapshot().currentGal, 100) << "the current reading does fall";
}

TEST_F(LocalStationProcessorTest, IsLiveForFiveSecondsAfterThePacket) {
    processor.ingest(0, 1, 0, 0);
    const LocalStationSnapshot snapshot = processor.snapshot();
    EXPECT_TRUE(snapshot.isLive(clock.nowMs() + 4'999));
    // The limit is exclusive: at exactly 5'000 ms the station is no longer live.
    EXPECT_FALSE(snapshot.isLive(clock.nowMs() + 5'000));
    // Without any packet there is no age to judge, and the station is not live.
    EXPECT_FALSE(LocalStationSnapshot{}.isLive(clock.nowMs()));
}

TEST_F(LocalStationProcessorTest, ResetKeepsOnlyTheMetadata) {
    LocalStationMetadata phone;
    phone.stationId = QStringLiteral("browser-1a2b3c4d");
    phone.name = QStringLiteral("Desk");
    processor.setMetadata(phone);
    // The metadata belongs to the one processor; a new one starts with the default name.
    EXPECT_EQ(LocalStationProcessor(clock).snapshot().metadata.name, QStringLiteral("本地测站"));
    // 300 steps are more than the 256 a spectrum needs, so the reset below has spectra to clear as
    // well as the series.
    sine(0, 300, 2, 200);
    const LocalStationSnapshot before = processor.snapshot();
    EXPECT_GT(before.shindo, 3);

    processor.reset();
    const LocalStationSnapshot after = processor.snapshot();
    EXPECT_EQ(after.metadata, phone);
    EXPECT_EQ(after.shindo, -3);
    EXPECT_EQ(after.samples, 0);
    EXPECT_EQ(after.pgaGal, 0);
    EXPECT_EQ(after.currentGal, 0);
    EXPECT_EQ(after.rawRateHz, 0);
    EXPECT_FALSE(after.lastPacketAt);
    EXPECT_TRUE(after.north.isEmpty() && after.east.isEmpty() && after.up.isEmpty());
    EXPECT_TRUE(after.frequencies.isEmpty() && after.spectrumNorth.isEmpty());
    // Taken before the reset and still complete.
    EXPECT_EQ(before.north.size(), 300) << "a snapshot shares nothing with the processor";

    // The last sample before the reset was at 3'000 ms. Had its time been kept, this one 20 ms
    // later would make two steps.
    processor.ingest(3'020, 1, 0, 0);
    EXPECT_EQ(processor.snapshot().samples, 0) << "the first sample again";
}

TEST(LocalStationMetadata, CopyWithReplacesTheGivenPositionFieldsOnly) {
    const LocalStationMetadata phone{.stationId = QStringLiteral("browser-1"),
                                     .name = QStringLiteral("Desk"),
                                     .latitude = 35.0,
                                     .longitude = 139.0,
                                     .accuracyM = 20.0,
                                     .headingDeg = 90.0,
                                     .source = QStringLiteral("浏览器传感器")};
    // A field left out keeps its old value: the longitude and the heading stay, while the latitude
    // and the accuracy change.
    const LocalStationMetadata moved = phone.copyWith({.latitude = 35.5, .accuracyM = 8.0});
    EXPECT_EQ(moved, (LocalStationMetadata{.stationId = QStringLiteral("browser-1"),
                                           .name = QStringLiteral("Desk"),
                                           .latitude = 35.5,
                                           .longitude = 139.0,
                                           .accuracyM = 8.0,
                                           .headingDeg = 90.0,
                                           .source = QStringLiteral("浏览器传感器")}));
    // With nothing given, the copy equals the original.
    EXPECT_EQ(phone.copyWith({}), phone);
}

}  // namespace
}  // namespace varnek
