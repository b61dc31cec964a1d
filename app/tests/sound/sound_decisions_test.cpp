/*
 * Checks which sound the audio service picks for early warnings, quake reports, station readings
 * and tsunami lists, and when it stays silent. Most tests feed a series of inputs to one service,
 * because the answer depends on what it has already heard; the order of the rows and the waits on
 * the virtual clock are therefore part of each case. Answers come from the returned value, and for
 * stations also from the starts the recording output has noted. The tier and tsunami word tests
 * call static functions and need no history.
 */
#include "sound_fixture.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

using testing::await;
using testing::SoundFixture;

class SoundDecisions : public SoundFixture {};

// The default id is the same for each call, so reports built without one belong to a single event
// and are judged against each other.
EarthquakeEvent eew(qint64 reportNum, bool warning = false, qint64 regions = 0,
                    bool cancelled = false, const char* id = "eew-1") {
    EarthquakeEvent event;
    event.id = QString::fromUtf8(id);
    event.isEew = true;
    event.reportNum = reportNum;
    event.kind = warning ? QStringLiteral("警報") : QStringLiteral("予報");
    event.warnRegionCount = regions;
    event.cancelled = cancelled;
    return event;
}

// A new report number gives an update, and the same number again is silent. At warning level the
// alert sounds again once the regions have grown by at least 3 since the last alert, not since the
// last report: 8 to 10 is only an update, 11 alerts, 13 is silent, 14 alerts. After a cancellation
// the next report starts afresh, so number 5 sounds as a first forecast.
TEST_F(SoundDecisions, EarlyWarningSequencesSoundEachChangeOnce) {
    constexpr qint64 kMinute = 60'000;
    struct Report {
        EarthquakeEvent event;
        qint64 waitMs;
        std::optional<SoundId> sound;
    };
    const struct {
        const char* name;
        std::vector<Report> reports;
    } cases[] = {
        {"forecast, updates, warning, growing regions",
         {{eew(1), 0, SoundId::eewForecast},
          {eew(2), 0, SoundId::eewUpdate},
          {eew(3), 0, SoundId::eewUpdate},
          {eew(3), 0, std::nullopt},
          {eew(4, true, 8), 0, SoundId::eewAlert},
          {eew(5, true, 10), 0, SoundId::eewUpdate},
          {eew(5, true, 11), 0, SoundId::eewAlert},
          {eew(5, true, 13), 0, std::nullopt},
          {eew(6, true, 14), 0, SoundId::eewAlert}}},
        {"first report at warning level",
         {{eew(1, true, 3), 0, SoundId::eewAlert}, {eew(1, true, 5), 0, std::nullopt}}},
        {"cancellation once, then a new sequence",
         {{eew(1), 0, SoundId::eewForecast},
          {eew(2, false, 0, true), 0, SoundId::eewCancel},
          {eew(2, false, 0, true), 0, std::nullopt},
          {eew(3, true, 2), 0, SoundId::eewAlert},
          {eew(4, false, 0, true), 0, SoundId::eewCancel},
          {eew(5), 0, SoundId::eewForecast}}},
        {"a cancellation of an unknown event still sounds",
         {{eew(1, false, 0, true), 0, SoundId::eewCancel}}},
        {"silent 31 minutes is forgotten",
         {{eew(1), 0, SoundId::eewForecast}, {eew(2), 31 * kMinute, SoundId::eewForecast}}},
        {"a quiet repeat keeps the state alive",
         {{eew(1), 0, SoundId::eewForecast},
          {eew(1), 20 * kMinute, std::nullopt},
          {eew(2), 20 * kMinute, SoundId::eewUpdate}}},
        {"class 5- is warning level",
         {{eew(1), 0, SoundId::eewForecast},
          {[] {
               // The kind still says forecast; the intensity alone must raise this report to
               // warning level.
               EarthquakeEvent event = eew(2);
               event.maxShindo = QStringLiteral("5-");
               return event;
           }(),
           0, SoundId::eewAlert}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one event id, so each needs its own player or the memory of the case
        // before would decide its sounds. The clock is declared first and so outlives the player
        // that uses it.
        testing::VirtualClock ownClock;
        AudioService player(ownClock, std::make_unique<testing::RecordingSoundOutput>(), folders());
        for (std::size_t i = 0; i < c.reports.size(); ++i) {
            SCOPED_TRACE(i);
            // The wait passes before its report is handed in. In the quiet repeat case 40 minutes
            // go by in all, yet no gap exceeds 20, so the event is still known.
            ownClock.advance(c.reports[i].waitMs);
            EXPECT_EQ(await(player.onEew(c.reports[i].event)), c.reports[i].sound);
        }
    }
}

// Both calls are made before either result is awaited. The service must note the report before it
// first suspends; otherwise the second call would find the old state and sound the forecast again.
TEST_F(SoundDecisions, ASecondReportWhileTheFirstSoundResolvesSeesTheNewState) {
    auto first = service().onEew(eew(1));
    auto second = service().onEew(eew(1));
    EXPECT_EQ(await(std::move(first)), SoundId::eewForecast);
    EXPECT_EQ(await(std::move(second)), std::nullopt);
}

TEST_F(SoundDecisions, QuakeReportsSoundFromTheRoundedEstimateOncePerReport) {
    const auto report = [](const char* id, qint64 number, std::optional<double> estimate) {
        EarthquakeEvent event;
        event.id = QString::fromUtf8(id);
        event.reportNum = number;
        event.maxEstimatedIntensity = estimate;
        return event;
    };
    EXPECT_TRUE(await(service().onQuakeInfo(report("a", 1, 3.5), 4.0)));
    EXPECT_FALSE(await(service().onQuakeInfo(report("a", 1, 3.5), 4.0)));
    EXPECT_TRUE(await(service().onQuakeInfo(report("a", 2, 4.0), 4.0)));
    EXPECT_FALSE(await(service().onQuakeInfo(report("b", 1, 3.4), 4.0)));
    EXPECT_FALSE(await(service().onQuakeInfo(report("c", 1, std::nullopt), 1.0)));
    EXPECT_TRUE(await(service().onQuakeInfo(report("c", 1, std::nullopt), 0.0)));
    EXPECT_FALSE(await(service().onQuakeInfo(report("d", 1, std::nan("")), 1.0)));

    // Three keys so far; the oldest leave once more than 256 are held.
    for (int i = 0; i < 253; ++i) {
        // The numbers 0 to 252 make 253 new keys, which with the three above fills the memory to
        // exactly 256.
        await(service().onQuakeInfo(report("fill", i, 5.0), 1.0));
    }
    // Still remembered at 256 keys. This silent repeat must not renew the key's age, or it would
    // not be the second to leave below.
    EXPECT_FALSE(await(service().onQuakeInfo(report("a", 2, 5.0), 1.0)));
    // The 257th key pushes out report 1 of "a", and the one after it pushes out report 2, which
    // can then sound again.
    await(service().onQuakeInfo(report("fill", 1000, 5.0), 1.0));
    await(service().onQuakeInfo(report("fill", 1001, 5.0), 1.0));
    EXPECT_TRUE(await(service().onQuakeInfo(report("a", 2, 5.0), 1.0)));
}

// A higher tier sounds at once, the same tier again only 20 s after the last sound: silent at
// 19,999 ms, played at 20,000. A lower tier is silent during that time and does not reset it. A
// reading below all thresholds does reset it, so 1.0 sounds 1.5 s after 0.5. Tiers count from 0,
// and so do the shindo file names, while the pga names count from 1.
TEST_F(SoundDecisions, StationTiersRiseAtOnceRepeatAfterCoolDownAndResetWhenQuiet) {
    const std::vector<double> shindo{1.0, 3.0, 5.0};
    const std::vector<double> pga{100.0, 400.0};
    const auto stations = [](std::optional<double> intensity, std::optional<double> acceleration) {
        // A station without a usable reading comes first in the list; its NaN must not hide the
        // value of the one after it.
        Station quiet;
        quiet.id = QStringLiteral("q");
        quiet.shindo = std::nan("");
        Station loud;
        loud.id = QStringLiteral("l");
        loud.shindo = intensity;
        loud.pga = acceleration;
        return QList<Station>{quiet, loud};
    };
    const struct {
        qint64 waitMs;
        std::optional<double> intensity;
        std::optional<double> acceleration;
        StationSoundResult result;
        const char* sound;
    } steps[] = {
        {0, 3.2, std::nullopt, {1, -1}, "shindo_1.wav"},
        {10'000, 3.2, std::nullopt, {-1, -1}, nullptr},
        {9'999, 1.5, std::nullopt, {-1, -1}, nullptr},
        {1, 3.2, std::nullopt, {1, -1}, "shindo_1.wav"},
        {1'500, 5.1, std::nullopt, {2, -1}, "shindo_2.wav"},
        {1'500, 0.5, std::nullopt, {-1, -1}, nullptr},
        {1'500, 1.0, std::nullopt, {0, -1}, "shindo_0.wav"},
        {30'000, std::nullopt, 450.0, {-1, 1}, "pga_2.wav"},
        {1'500, std::nullopt, 120.0, {-1, -1}, nullptr},
        {20'000, std::nullopt, 120.0, {-1, 0}, "pga_1.wav"},
        {1'500, std::nullopt, 50.0, {-1, -1}, nullptr},
        {1'500, std::nullopt, 100.0, {-1, 0}, "pga_1.wav"},
    };
    // Creates the service before the loop, because output stays null until the first call and is
    // used before the next one.
    service();
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        clock.advance(steps[i].waitMs);
        output->finish();
        const std::size_t before = output->starts.size();
        const StationSoundResult result =
            service().onStations(stations(steps[i].intensity, steps[i].acceleration), pga, shindo);
        EXPECT_EQ(result, steps[i].result);
        // Each sound guards 1.3 s; the waits above let it pass before the next one.
        if (steps[i].sound != nullptr) {
            // Asserted, not just expected: without a new start, the name read next would belong to
            // an earlier step or to an empty list.
            ASSERT_EQ(output->starts.size(), before + 1);
            EXPECT_EQ(output->startedNames().last(), steps[i].sound);
        } else {
            EXPECT_EQ(output->starts.size(), before);
        }
    }
}

// Both readings reach tier 1 and both tiers are reported, but only the intensity sound is started.
// The result tells what was reached, not what was played.
TEST_F(SoundDecisions, IntensityAndAccelerationInOneUpdatePlayOnlyTheFirst) {
    Station station;
    station.shindo = 3.5;
    station.pga = 500.0;
    const StationSoundResult result = service().onStations({station}, {100, 400}, {1, 3, 5});
    EXPECT_EQ(result, (StationSoundResult{1, 1}));
    EXPECT_EQ(output->startedNames(), QStringList{"shindo_1.wav"});
}

// The answer is the index of the last entry in list order that the value reaches; equality counts,
// and -1 means none. The list need not be sorted: 1.5 against {3, 1, 2} misses the 3 and still
// gives 1, so the search must not stop at the first miss.
TEST_F(SoundDecisions, TierIsTheLastThresholdReached) {
    const struct {
        std::optional<double> value;
        std::vector<double> thresholds;
        int tier;
    } cases[] = {
        {std::nullopt, {1, 2}, -1}, {std::nan(""), {1, 2}, -1}, {5.0, {}, -1},
        {0.9, {1, 2}, -1},          {1.0, {1, 2}, 0},           {9.0, {1, 2}, 1},
        {2.0, {3, 1, 2}, 2},        {1.5, {3, 1, 2}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AudioService::tierOf(c.value, c.thresholds), c.tier);
    }
}

// The headline repeats the level, so a test that changes the level of a copy has to replace both
// texts to keep them in agreement.
TsunamiAlert tsunami(const char* id, const char* level, bool cancelled = false) {
    TsunamiAlert alert;
    alert.eventId = QString::fromUtf8(id);
    alert.level = QString::fromUtf8(level);
    alert.headline = QString::fromUtf8(level) + QStringLiteral("を発表");
    alert.cancelled = cancelled;
    return alert;
}

// One list gives at most one sound, so major wins when an advisory arrives with it. An alert that
// leaves while other warnings remain is silent. A known event whose level rises sounds again, as
// "a" does when it returns as a warning. The clear sound comes once, when no warning is left; a
// cancelled alert and a mere forecast do not count as one.
TEST_F(SoundDecisions, TsunamiListsSoundNewWarningsAndTheLastOneGoing) {
    const TsunamiAlert advisory = tsunami("a", "津波注意報");
    const TsunamiAlert major = tsunami("b", "大津波警報");
    const TsunamiAlert warning = tsunami("c", "津波警報");
    const TsunamiAlert forecast = tsunami("d", "津波予報");
    TsunamiAlert upgraded = advisory;
    upgraded.headline = QStringLiteral("津波警報に切り替え");
    upgraded.level = QStringLiteral("津波警報");

    const struct {
        QList<TsunamiAlert> list;
        std::optional<SoundId> sound;
        std::optional<QString> alertId;
    } steps[] = {
        {{forecast}, std::nullopt, std::nullopt},
        {{advisory, major}, SoundId::tsunamiMajor, "b"},
        {{advisory, major}, std::nullopt, std::nullopt},
        {{advisory, major, warning}, SoundId::tsunamiWarning, "c"},
        {{major, warning}, std::nullopt, std::nullopt},
        {{upgraded, warning}, SoundId::tsunamiWarning, "a"},
        {{tsunami("c", "津波警報", true), forecast}, SoundId::tsunamiClear, std::nullopt},
        {{forecast}, std::nullopt, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const std::optional<TsunamiSoundResult> result = await(service().onTsunami(steps[i].list));
        // Stops the step on a mismatch, so the expected sound below is dereferenced only when
        // there is one.
        ASSERT_EQ(result.has_value(), steps[i].sound.has_value());
        if (result) {
            EXPECT_EQ(result->sound, *steps[i].sound);
            // The clear sound belongs to no single alert, so its result carries none and is
            // compared as an empty id.
            EXPECT_EQ(result->alert ? std::optional(result->alert->eventId) : std::nullopt,
                      steps[i].alertId);
        }
    }
}

// Either text can decide: the level may be empty, or the headline may say nothing about severity,
// as with the yellow level. "大津波警報" contains "津波警報", so the major wording has to be recognised
// before the plain warning.
TEST_F(SoundDecisions, TsunamiSoundFollowsTheLevelAndHeadlineWords) {
    const struct {
        const char* level;
        const char* headline;
        SoundId sound;
    } cases[] = {
        {"大津波警報", "", SoundId::tsunamiMajor},
        {"", "大海啸预警", SoundId::tsunamiMajor},
        {"津波注意報", "", SoundId::tsunamiAdvisory},
        {"", "Tsunami Watch", SoundId::tsunamiAdvisory},
        {"黄色", "海啸信息", SoundId::tsunamiAdvisory},
        {"津波警報", "", SoundId::tsunamiWarning},
        {"Warning", "Tsunami Warning", SoundId::tsunamiWarning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headline);
        TsunamiAlert alert;
        alert.level = QString::fromUtf8(c.level);
        alert.headline = QString::fromUtf8(c.headline);
        EXPECT_EQ(AudioService::tsunamiSoundFor(alert), c.sound);
    }
}

}  // namespace
}  // namespace varnek
