/*
 * Runs the waveform service on a scripted feed and a virtual clock, so that deadlines, expiries
 * and retries are reached by moving time by hand. A test hands start a list of steps; fetch then
 * asks for the latest frame, while history shows the trace built from the same stream. A long
 * pause at the end of a script keeps the stream open, whereas a script that runs out closes it and
 * changes what the service reports. PGA values are given as base 10 logarithms, so 1.0 means 10
 * gal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "services/cloud/cloud_error.h"
#include "services/station_waveform/station_waveform_service.h"
#include "support/eventually.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek::testing {
namespace {

using nlohmann::json;
using Values = std::vector<std::optional<double>>;

const QString kCode = QStringLiteral("3820320");
// The script is filed under this name, so the service must build the same one from kCode to be
// given the frames.
const QString kScope = QStringLiteral("waveform.knet.3820320");
// 2023-11-14T22:13:20Z, the virtual clock's start: 07:13:20 on the JST clock.
constexpr qint64 kStartMs = 1'700'000'000'000;

// An absent value becomes null rather than being left out, so the others keep their places in the
// list.
json valuesJson(const Values& values) {
    json list = json::array();
    for (const std::optional<double>& value : values) {
        list.push_back(value ? json(*value) : json(nullptr));
    }
    return list;
}

// A frame of the second at, with the PGA and six band values as logarithms.
FeedResource frame(qint64 at, std::optional<double> pgaLog, Values bands = Values(6),
                   qint64 expiresAt = kStartMs + 3'600'000) {
    // The PGA goes first and the bands follow: 1 + 6 = 7 entries, the length the service expects.
    Values values{pgaLog};
    values.insert(values.end(), bands.begin(), bands.end());
    return FeedResource{json{{"at", at}, {"values", valuesJson(values)}}, expiresAt};
}

// Only the 1 Hz band, at value.
Values oneHertz(double value) {
    // Index 3 of the six bands, hence entry 4 of the frame's values, where the PGA takes entry 0.
    return {std::nullopt, std::nullopt, std::nullopt, value, std::nullopt, std::nullopt};
}

class StationWaveformServiceTest : public ::testing::Test {
protected:
    // Builds a new service with an empty history, but the clock is not set back: a second start in
    // one test goes on from the time already reached. The service owns the feed; the plain pointer
    // is for looking into it and is valid only until the service is replaced or reset.
    void start(std::vector<FakeCatalogFeed::Step> steps) {
        auto owned = std::make_unique<FakeCatalogFeed>(&clock);
        feed = owned.get();
        feed->script(kScope, std::move(steps));
        service = std::make_unique<StationWaveformService>(std::move(owned), kCode, clock);
    }
    // The answer of a fetch, running the virtual clock on by waitMs while it waits.
    std::optional<StationWaveformFrame> fetch(bool keepConnected = true, qint64 waitMs = 0) {
        // With waitMs at 0 the clock stands still, so the frame deadline cannot be what brings the
        // answer.
        auto task = service->fetch(keepConnected);
        QCoreApplication::processEvents();
        if (waitMs > 0) {
            clock.advance(waitMs);
        }
        EXPECT_TRUE(eventually([&] { return task.isReady(); }));
        return resultOf(task);
    }
    std::vector<double> samplesOf(qsizetype second) const {
        const auto& samples = service->history().at(second).samples;
        return {samples.begin(), samples.end()};
    }

    // Streams still waiting in a pause finish, so that nothing is left suspended.
    void TearDown() override {
        service.reset();
        clock.advance(kLongestPauseMs);
    }

    // Has to be at least as long as the longest pause in a script here, 600 s, or TearDown would
    // leave a stream waiting.
    static constexpr qint64 kLongestPauseMs = 600'000;
    VirtualClock clock{kStartMs};
    FakeCatalogFeed* feed = nullptr;
    std::unique_ptr<StationWaveformService> service;
};

TEST_F(StationWaveformServiceTest, AFrameBecomesTheLatestFrameAndOneSecondOfTrace) {
    // log10(12.5) is about 1.097, and raising 10 to it must give back 12.5 gal.
    start({frame(kStartMs - 1'000, std::log10(12.5), oneHertz(-0.5)),
           FakeCatalogFeed::Pause{60'000}});
    EXPECT_FALSE(service->connected()) << "nothing connects before the first fetch";
    const std::optional<StationWaveformFrame> latest = fetch();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->observedAt, QStringLiteral("07:13:19"));
    ASSERT_TRUE(latest->pga);
    EXPECT_NEAR(*latest->pga, 12.5, 1e-9);
    EXPECT_TRUE(latest->hasPga);
    EXPECT_EQ(service->lastObserved(), QStringLiteral("07:13:19 JST"));
    EXPECT_FALSE(service->lastError());
    EXPECT_TRUE(service->connected());
    EXPECT_EQ(feed->scopes(), QStringList{kScope});
    ASSERT_EQ(service->history().size(), 1);
    EXPECT_EQ(service->history()[0].time,
              QDateTime::fromMSecsSinceEpoch(kStartMs - 1'000, Qt::UTC));
}

TEST_F(StationWaveformServiceTest, MalformedFramesAreRefusedAndDropTheHeldFrame) {
    const qint64 at = kStartMs - 1'000;
    const json seven = valuesJson(Values(7, 0.0));
    const struct {
        const char* name;
        json data;
    } cases[] = {
        {"six values", {{"at", at}, {"values", valuesJson(Values(6, 0.0))}}},
        {"eight values", {{"at", at}, {"values", valuesJson(Values(8, 0.0))}}},
        {"at 0", {{"at", 0}, {"values", seven}}},
        {"negative at", {{"at", -5}, {"values", seven}}},
        {"at as a fraction", {{"at", 1.5e12}, {"values", seven}}},
        {"no at", {{"values", seven}}},
        {"an infinite value",
         {{"at", at}, {"values", {1, std::numeric_limits<double>::infinity(), 0, 0, 0, 0, 0}}}},
        {"a text value", {{"at", at}, {"values", {1, "x", 0, 0, 0, 0, 0}}}},
        {"values no list", {{"at", at}, {"values", 1}}},
        {"no object", json::array({at})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The good frame in front shows what a refusal takes away: the held frame goes, its second
        // of trace stays. The bad resource's expiry counts from the present because each case
        // moves the shared clock on; an expired one would be reported as feed_denied instead.
        start({frame(kStartMs - 2'000, 1.0), FeedResource{c.data, clock.nowMs() + 60'000},
               FakeCatalogFeed::Pause{600'000}});
        EXPECT_FALSE(fetch(true, StationWaveformService::kFrameWaitMs));
        EXPECT_EQ(service->lastError(), QStringLiteral("feed_invalid_frame"));
        EXPECT_EQ(service->history().size(), 1);
        EXPECT_TRUE(service->connected()) << "the stream stays open";
    }
}

TEST_F(StationWaveformServiceTest, OlderFramesChangeNothingAndARepeatedSecondOnlyTheFrame) {
    const qint64 at = kStartMs - 1'000;
    start({frame(at, 1.0, Values(6), kStartMs + 10'000),
           frame(at, 2.0, Values(6), kStartMs + 20'000),
           FeedResource{json{{"at", at}, {"values", 5}}, kStartMs + 60'000}, frame(at - 1'000, 3.0),
           FakeCatalogFeed::Pause{600'000}});
    // The refused frame dropped the held one, and the older frame after it did not clear that.
    EXPECT_FALSE(fetch(true, StationWaveformService::kFrameWaitMs));
    EXPECT_EQ(service->lastError(), QStringLiteral("feed_invalid_frame"));
    EXPECT_EQ(service->history().size(), 1) << "the repeated second adds none";

    const qint64 now = clock.nowMs();
    start({frame(at, 1.0, Values(6), now + 10'000), frame(at, 2.0, Values(6), now + 20'000),
           FakeCatalogFeed::Pause{600'000}});
    std::optional<StationWaveformFrame> latest = fetch();
    ASSERT_TRUE(latest && latest->pga);
    EXPECT_NEAR(*latest->pga, 100.0, 1e-9) << "the second frame replaced the first";
    EXPECT_EQ(service->history().size(), 1);
    // 15 s is past the first frame's expiry at 10 s and short of the second's at 20 s.
    clock.advance(15'000);
    latest = fetch();
    EXPECT_TRUE(latest) << "with the second frame's expiry";
    // Brings the total to 20 s, exactly the second frame's expiry.
    clock.advance(5'000);
    EXPECT_FALSE(fetch(true, StationWaveformService::kFrameWaitMs)) << "expired";
}

TEST_F(StationWaveformServiceTest, BandsAddSinesAndTheFastOnesStepAnEighthOfASecond) {
    const double pgaLog = 1.0;  // 10 gal
    start({frame(kStartMs - 3'000, pgaLog, oneHertz(-1.5)),
           frame(kStartMs - 2'000, pgaLog, oneHertz(-1.5)), FakeCatalogFeed::Pause{600'000}});
    // The checks rely on both frames ahead of the pause having been taken in by the time this
    // answers.
    fetch();
    ASSERT_EQ(service->history().size(), 2);
    // The first frame's envelope is the constant PGA, and its phase already moved on by 1/8 s:
    // 10 sin(2π (j/16 + 1/8)), then 10 sin(2π (j/16 + 2/8)).
    for (int second = 0; second < 2; ++second) {
        const std::vector<double> samples = samplesOf(second);
        for (int j = 0; j < SynthSecond::kSamples; ++j) {
            SCOPED_TRACE(::testing::Message() << "second " << second << " sample " << j);
            // Sample 0 is 10 sin(π/4), about 7.07, in the first second and 10 sin(π/2) = 10 in the
            // next. The band value of -1.5 makes the phase step; at -0.5 the envelope test expects
            // none. The height is 10 gal at either value, so for a band alone it follows the PGA.
            const double phase = 0.125 * (second + 1);
            EXPECT_NEAR(samples[j], 10.0 * std::sin(2 * std::numbers::pi * (j / 16.0 + phase)),
                        1e-9);
        }
    }

    // Below -1.9 a band adds nothing: the trace is that of the other band alone.
    Values withInaudible = oneHertz(-0.5);
    withInaudible[0] = -1.95;
    start({frame(kStartMs - 1'000, pgaLog, withInaudible), FakeCatalogFeed::Pause{600'000}});
    fetch();
    const std::vector<double> mixed = samplesOf(0);
    start({frame(kStartMs - 1'000, pgaLog, oneHertz(-0.5)), FakeCatalogFeed::Pause{600'000}});
    fetch();
    // Compared exactly, so even a tiny remainder of the quiet band would fail.
    EXPECT_EQ(samplesOf(0), mixed);
}

TEST_F(StationWaveformServiceTest, TheEnvelopeRunsFromTheLastPgaAndFallsFlatWithoutOne) {
    start({frame(kStartMs - 4'000, 1.0, oneHertz(-0.5)),
           frame(kStartMs - 3'000, 3.0, oneHertz(-0.5)),
           frame(kStartMs - 2'000, std::nullopt, oneHertz(-0.5)),
           frame(kStartMs - 1'000, std::nullopt, oneHertz(-0.5)), FakeCatalogFeed::Pause{600'000}});
    const std::optional<StationWaveformFrame> latest = fetch();
    ASSERT_TRUE(latest);
    // A frame without a PGA is still valid and is returned; only its PGA is missing.
    EXPECT_FALSE(latest->hasPga);
    EXPECT_FALSE(latest->pga);
    ASSERT_EQ(service->history().size(), 4);
    auto peakOf = [this](qsizetype second, int from, int to) {
        double peak = 0;
        for (int j = from; j <= to; ++j) {
            peak = std::max(peak, std::abs(samplesOf(second)[j]));
        }
        return peak;
    };
    // 10 gal, then from 10 to 1000 gal by quarters on the logarithmic scale: the 1 Hz sine
    // peaks at samples 4 and 12 (phase 0), in the first and third quarters.
    EXPECT_NEAR(peakOf(0, 0, 16), 10.0, 1e-9);
    // Sample 4 is a quarter of the way from 10^1 to 10^3: 10^(1 + 2 · 4/16) = 10^1.5, about 31.6
    // gal, where the sine is 1. A straight line in gal would give 257.5.
    EXPECT_NEAR(peakOf(1, 0, 4), std::pow(10.0, 1.5), 1e-6);
    EXPECT_NEAR(peakOf(1, 9, 12), std::pow(10.0, 2.5), 1e-6);
    // Without a PGA the second keeps the last one; the next is flat.
    EXPECT_NEAR(peakOf(2, 0, 16), 1000.0, 1e-6);
    // The band still has a level here, so the zero comes from the missing PGA alone.
    EXPECT_EQ(peakOf(3, 0, 16), 0.0);
}

TEST_F(StationWaveformServiceTest, TheHistoryKeepsTheNewest240Seconds) {
    std::vector<FakeCatalogFeed::Step> steps;
    for (int i = 0; i < 241; ++i) {
        // i = 0 lies 241 s before the start and i = 240 lies 1 s before it: one second more than
        // the history holds.
        steps.emplace_back(frame(kStartMs - 241'000 + i * 1'000, 0.5, oneHertz(-0.5)));
    }
    steps.emplace_back(FakeCatalogFeed::Pause{600'000});
    start(std::move(steps));
    fetch();
    const QList<SynthSecond> history = service->history();
    ASSERT_EQ(history.size(), StationWaveformService::kMaxSeconds);
    EXPECT_EQ(history.first().time, QDateTime::fromMSecsSinceEpoch(kStartMs - 240'000, Qt::UTC));
    EXPECT_EQ(history.last().time, QDateTime::fromMSecsSinceEpoch(kStartMs - 1'000, Qt::UTC));
}

TEST_F(StationWaveformServiceTest, AOneShotFetchOfASilentStationGivesUpAfter8sAndCloses) {
    // The frame behind the pause would show up in the history if the abandoned stream were still
    // read.
    start({FakeCatalogFeed::Pause{60'000}, frame(kStartMs + 59'000, 1.0)});
    // Called directly, because the fetch helper waits for the answer and this test looks at the
    // task while it is pending.
    auto task = service->fetch(false);
    // One millisecond short of the limit; the single step below reaches it exactly, and that is
    // enough to give up.
    clock.advance(StationWaveformService::kFrameWaitMs - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    clock.advance(1);
    ASSERT_TRUE(eventually([&] { return task.isReady(); }));
    EXPECT_FALSE(resultOf(task));
    EXPECT_FALSE(service->connected());
    EXPECT_FALSE(service->lastError()) << "running out of time is no failure";
    // The dropped stream is closed at its next resource, which no one reads.
    clock.advance(60'000);
    EXPECT_TRUE(eventually([this] { return feed->cancellations() == 1; }));
    EXPECT_FALSE(service->connected());
    EXPECT_TRUE(service->history().isEmpty());
}

TEST_F(StationWaveformServiceTest, ClosedStreamsKeepOrDropTheFrameByCodeAndRetryAfter3s) {
    const struct {
        const char* name;
        FakeCatalogFeed::Step ending;
        const char* code;
        bool keepsFrame;
    } cases[] = {
        {"session expired", CloudError(QStringLiteral("session_expired")), "session_expired",
         false},
        {"denied", CloudError(QStringLiteral("feed_denied")), "feed_denied", false},
        {"no key", CloudError(QStringLiteral("feed_key_required")), "feed_key_required", false},
        {"device refused", CloudError(QStringLiteral("device_proof_denied")), "device_proof_denied",
         false},
        {"network", CloudError(QStringLiteral("network")), "network", true},
        {"malformed stream", FormatError("Truncated feed resource"), "feed_connection_failed",
         true},
        {"plain end", FakeCatalogFeed::End{}, "feed_connection_failed", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start({frame(kStartMs - 1'000, 1.0), c.ending});
        // Session, access, key and device refusals drop a frame that is itself good for another
        // hour; network trouble and a broken or ended stream leave it in use.
        EXPECT_EQ(fetch().has_value(), c.keepsFrame);
        EXPECT_EQ(service->lastError(), QString::fromLatin1(c.code));
        EXPECT_FALSE(service->connected());
        // A new stream only after 3 s.
        clock.advance(StationWaveformService::kRetryMs - 1);
        fetch();
        EXPECT_EQ(feed->scopes().size(), 1);
        clock.advance(1);
        fetch();
        EXPECT_EQ(feed->scopes().size(), 2);
    }
}

TEST_F(StationWaveformServiceTest, ASwitchedOffOrExpiredResourceIsDeniedAndStaysSo) {
    // The second resource is well formed but expires at kStartMs, the clock's present time: an
    // expiry equal to now already counts as expired.
    for (const FeedResource& refused :
         {FakeCatalogFeed::switchedOff(), frame(kStartMs - 1'000, 1.0, Values(6), kStartMs)}) {
        // The stream ends right after the refusal, as a switched-off scope's does.
        start({refused});
        EXPECT_FALSE(fetch());
        // The stream's end alone would be reported as feed_connection_failed, so this also shows
        // that it does not overwrite the denial.
        EXPECT_EQ(service->lastError(), QStringLiteral("feed_denied"));
        EXPECT_TRUE(service->history().isEmpty());
    }
}

TEST_F(StationWaveformServiceTest, PauseKeepsTheTraceAndAllowsAnImmediateReconnect) {
    start({frame(kStartMs - 2'000, 1.0, oneHertz(-0.5)), FakeCatalogFeed::Pause{600'000}});
    ASSERT_TRUE(fetch());
    service->pause();
    EXPECT_FALSE(service->connected());
    EXPECT_EQ(service->history().size(), 1);
    // Each stream plays the script from its start: the repeated second adds nothing.
    ASSERT_TRUE(fetch());
    // The clock has not moved since the pause, so the retry wait that follows a closed stream does
    // not apply.
    EXPECT_EQ(feed->scopes().size(), 2);
    EXPECT_EQ(service->history().size(), 1);

    service->dispose();
    EXPECT_EQ(feed->disposals(), 1);
    EXPECT_FALSE(fetch());
    EXPECT_EQ(feed->scopes().size(), 2) << "a disposed service connects no more";
}

}  // namespace
}  // namespace varnek::testing
