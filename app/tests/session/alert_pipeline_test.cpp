#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include <algorithm>
#include <optional>

#include "alert_fixture.h"
#include "clock/iso_time.h"
#include "services/aggregation/admin_intensity_forecast.h"
#include "services/aggregation/aggregation_service.h"
#include "services/aggregation/eew_lifetime.h"
#include "services/tts/tts_messages.h"
#include "state/settings_provider.h"
#include "state/sources/earthquake_provider.h"
#include "state/training_provider.h"
#include "support/eventually.h"
#include "support/samples/test_sounds.h"

namespace varnek {
namespace {

// The recorded host answers true to every call, so the window counts as hidden in the tray.
const QStringList kRaise = {"window.isHidden", "window.showFromTray", "window.flash",
                            "window.setTopmost true"};
// The 1 s forecast sound holds the player for its length and a 300 ms tail; speech waits 150 ms
// more.
constexpr qint64 kForecastSpeechMs = 1'000 + 300 + 150;

class AlertPipelineTest : public testing::AlertFixture {
protected:
    // The active warning as the screen shows it.
    EarthquakeEvent shown(const QString& id) {
        for (const EarthquakeEvent& event : scope.watch(earthquakeProvider)->activeEews) {
            if (event.id == id) {
                return event;
            }
        }
        ADD_FAILURE() << "no active warning " << id.toStdString();
        return {};
    }
    QString spokenEew(const QString& id, bool warning) {
        return TtsMessages::eew(TtsLanguage::zh, shown(id), warning, {});
    }
    // The regional forecast replaces the source's class once loaded; a test whose speech
    // depends on it loads the shipped one before it starts.
    void loadRegionalForecast() {
        shippedForecast = true;
        const QFuture<void> regions = regionalForecast().ensureReady();
        ASSERT_TRUE(testing::eventually([&regions] { return regions.isFinished(); }));
        ASSERT_TRUE(regionalForecast().ready());
    }
    // The announcement of a warning as the screen words it, with its forecast's warned regions.
    QString spokenWarning(const EarthquakeEvent& event) {
        TtsMessages::RegionForecast forecast;
        if (const auto summary = regionalForecast().summaryFor(event)) {
            for (const QString& region : summary->regions.order) {
                forecast.append({region, summary->regions.values.value(region)});
            }
        }
        return TtsMessages::eew(TtsLanguage::zh, event, true,
                                TtsMessages::warningRegionsFrom(forecast));
    }

    // A forecast whose announcement finds a sound playing at each of its first `sounds` turns:
    // 100 ms before each turn a cancellation (1 s, never spoken) starts.
    void announceThroughSounds(int sounds) {
        start();
        takeOverByDmdata();
        ingest(eew(QStringLiteral("ev1")));
        settle();
        qint64 nowMs = 0;
        qint64 turnMs = kForecastSpeechMs;
        for (int sound = 1; sound <= sounds; ++sound) {
            clock.advance(turnMs - 100 - nowMs);
            endSound();
            EarthquakeEvent cancel = eew(QStringLiteral("c%1").arg(sound));
            cancel.cancelled = true;
            ingest(cancel);
            settle();
            clock.advance(100);
            settle();
            nowMs = turnMs;
            turnMs += 1'000 + 300 - 100 + 150;  // the rest of the sound's guard, then the gap
        }
        EXPECT_EQ(soundsStarted().count(QStringLiteral("eew_cancel.wav")), sounds);
        clock.advance(10'000);
    }
};

TEST_F(AlertPipelineTest, AForecastIsShownSoundedRaisedAndSpokenAfterItsSound) {
    start();
    takeOverByDmdata();
    ingest(eew(QStringLiteral("ev1")));

    // Within the aggregation's emission: state, sound and, once the sound call has completed,
    // the window, never behind a later turn of the loop.
    EXPECT_EQ(scope.watch(earthquakeProvider)->activeEews.size(), 1);
    EXPECT_EQ(soundsStarted(), QStringList({"eew_forecast.wav"}));
    EXPECT_EQ(windowCalls(), kRaise);

    settle();
    EXPECT_EQ(windowCalls(), kRaise);
    clock.advance(kForecastSpeechMs - 1);
    settleSpeech();
    EXPECT_TRUE(speech.spokenTexts().isEmpty());
    clock.advance(1);
    ASSERT_TRUE(spokenBecomes({spokenEew(QStringLiteral("ev1"), false)}));
    EXPECT_EQ(speech.urgentFlags(), QList<bool>{false});
}

TEST_F(AlertPipelineTest, AWarningClassOrKindIsSpokenAsAWarningUrgently) {
    loadRegionalForecast();
    start();
    takeOverByDmdata();
    // The class case is strong enough for the regional forecast to reach 5- on its own.
    struct Case {
        const char* id;
        double magnitude;
        const char* kind;
    };
    const Case cases[] = {{"class", 7.0, "予報"}, {"ja", 4.6, "警報"}, {"zh", 4.6, "警报"}};
    QStringList expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EarthquakeEvent event = eew(QString::fromUtf8(c.id));
        event.magnitude = c.magnitude;
        event.kind = QString::fromUtf8(c.kind);
        ingest(event);
        EXPECT_EQ(soundsStarted().last(), "eew_alert.wav");
        settle();
        clock.advance(2'000 + 300 + 150);
        expected.append(spokenWarning(shown(event.id)));
        ASSERT_TRUE(spokenBecomes(expected));
        speech.finishCurrent();
        endSound();
    }
    EXPECT_TRUE(shown(QStringLiteral("class")).isWarningEew());
    EXPECT_FALSE(shown(QStringLiteral("ja")).maxShindo.startsWith(QLatin1Char('5')));
    EXPECT_EQ(speech.urgentFlags(), QList<bool>({true, true, true}));
}

TEST_F(AlertPipelineTest, ACancellationRaisesTheWindowButIsNotSpoken) {
    start();
    takeOverByDmdata();
    ingest(eew(QStringLiteral("ev1")));
    settle();
    clock.advance(WindowService::kRaiseIntervalMs);
    ASSERT_TRUE(spokenBecomes({spokenEew(QStringLiteral("ev1"), false)}));
    home.log->clear();
    endSound();

    EarthquakeEvent cancel = eew(QStringLiteral("ev1"), 2);
    cancel.cancelled = true;
    ingest(cancel);
    settle();
    EXPECT_EQ(soundsStarted().last(), "eew_cancel.wav");
    EXPECT_EQ(windowCalls().mid(0, 2), kRaise.mid(0, 2));
    clock.advance(5'000);
    settleSpeech();
    EXPECT_EQ(speech.spokenTexts().size(), 1);
}

TEST_F(AlertPipelineTest, ADrillTakesTheSameRoad) {
    loadRegionalForecast();
    start();
    scope.read(trainingProvider)
        .aggregation->injectTestEew(QStringLiteral("演练地点"), 1, 10.0, 35.0, 139.0, 6.5, {});
    ASSERT_EQ(scope.watch(earthquakeProvider)->activeEews.size(), 1);
    const EarthquakeEvent drill = scope.watch(earthquakeProvider)->activeEews.first();
    EXPECT_EQ(drill.source, AggregationService::kDrillSource);
    EXPECT_EQ(soundsStarted().size(), 1);
    settle();
    EXPECT_EQ(windowCalls(), kRaise);
    TtsMessages::RegionForecast forecast;
    if (const auto summary = regionalForecast().summaryFor(drill)) {
        for (const QString& region : summary->regions.order) {
            forecast.append({region, summary->regions.values.value(region)});
        }
    }
    clock.advance(3'000);
    ASSERT_TRUE(spokenBecomes({TtsMessages::eew(
        TtsLanguage::zh, drill, drill.isWarningEew() || soundsStarted().first() == "eew_alert.wav",
        TtsMessages::warningRegionsFrom(forecast))}));
}

TEST_F(AlertPipelineTest, WithRaiseOnAlertOffSoundAndSpeechGoOnWithoutTheWindow) {
    Settings settings = defaultSettings();
    settings.raiseOnAlert = false;
    start(settings);
    takeOverByDmdata();
    ingest(eew(QStringLiteral("ev1")));
    settle();
    clock.advance(kForecastSpeechMs);
    ASSERT_TRUE(spokenBecomes({spokenEew(QStringLiteral("ev1"), false)}));
    EXPECT_EQ(soundsStarted(), QStringList({"eew_forecast.wav"}));
    EXPECT_TRUE(windowCalls().isEmpty());
}

TEST_F(AlertPipelineTest, OfTwoAnnouncementsDuringOneSoundOnlyTheSecondIsSpoken) {
    start();
    takeOverByDmdata();
    ingest(eew(QStringLiteral("ev1")));
    settle();
    clock.advance(500);
    endSound();
    // A second event's forecast cannot cut into the first sound, but its announcement queues.
    ingest(eew(QStringLiteral("ev2")));
    settle();
    clock.advance(kForecastSpeechMs);
    ASSERT_TRUE(spokenBecomes({spokenEew(QStringLiteral("ev2"), false)}));
    clock.advance(5'000);
    settleSpeech();
    EXPECT_EQ(speech.spokenTexts().size(), 1);
}

TEST_F(AlertPipelineTest, AnAnnouncementDeferredFourTimesIsSpokenAtItsFifthTurn) {
    announceThroughSounds(4);
    EXPECT_TRUE(spokenBecomes({spokenEew(QStringLiteral("ev1"), false)}));
}

TEST_F(AlertPipelineTest, AnAnnouncementDeferredFiveTimesIsDropped) {
    announceThroughSounds(5);
    settleSpeech();
    EXPECT_TRUE(speech.spokenTexts().isEmpty());
}

// The player keeps only its last 256 report keys, so a report heard long ago sounds again once
// the screen's own record of 512 keys has been emptied, and not before.
TEST_F(AlertPipelineTest, AReportKeyIsDecidedOnceUntilMoreThan512KeysHaveBeenSeen) {
    Settings settings = defaultSettings();
    settings.soundQuakeInfoThreshold = 0.0;
    start(settings);
    takeOverByDmdata();
    // Each report is shown until its cap, 2 s after it arrives: one is active at a time, and the
    // player's guard after each sound has passed before the next.
    const auto report = [this](int number) {
        EarthquakeEvent event = eew(QStringLiteral("r%1").arg(number));
        event.isEew = false;
        event.originTime = iso_time::format(clock.nowMs() - EewLifetime::kCapMs + 2'000);
        event.magnitude = 14.0;  // outlives the cap
        // Far apart, so the catalogue never takes two for one earthquake.
        event.latitude = 20.0 + (number % 30);
        event.longitude = 100.0 + 2.0 * (number / 30);
        return event;
    };
    const auto hear = [&](int number) {
        state->aggregation()->ingestDmdataListEvent(report(number));
        settle();
        endSound();
        clock.advance(2'500);
    };
    const auto quakeInfoSounds = [this] {
        return soundsStarted().count(QStringLiteral("quake_info.wav"));
    };
    for (int number = 0; number < 512; ++number) {
        hear(number);
    }
    ASSERT_EQ(quakeInfoSounds(), 512);
    hear(0);
    EXPECT_EQ(quakeInfoSounds(), 512) << "r0 is still in the screen's record";

    hear(512);
    hear(0);
    EXPECT_EQ(quakeInfoSounds(), 514) << "the 513th key emptied the record";
}

TEST_F(AlertPipelineTest, TheSoundHasStartedWhenTheScreenFirstHearsOfTheWarning) {
    start();
    takeOverByDmdata();
    std::optional<QStringList> soundsWhenShown;
    QObject screen;
    scope.listen(earthquakeProvider, &screen,
                 [&](const std::shared_ptr<const EarthquakeSnapshot>& snapshot) {
                     if (!soundsWhenShown && !snapshot->activeEews.isEmpty()) {
                         soundsWhenShown = soundsStarted();
                     }
                 });
    ingest(eew(QStringLiteral("ev1")));

    // The screen's listeners rebuild panels and map while they are told; that work comes after
    // the sound, never before it.
    ASSERT_TRUE(soundsWhenShown.has_value());
    EXPECT_EQ(*soundsWhenShown, QStringList({"eew_forecast.wav"}));
}

// The sound starts before the screen rebuilds; however long the rebuild takes, the announcement
// follows the end of the sound: at once when the rebuild outlasted it, else when it ends.
TEST_F(AlertPipelineTest, ASlowScreenRebuildNeitherLosesNorHurriesTheAnnouncement) {
    struct Case {
        qint64 rebuildMs;
        qint64 spokenAtMs;  // after the sound's start
    };
    for (const Case c :
         {Case{0, kForecastSpeechMs}, Case{900, kForecastSpeechMs}, Case{2'000, 2'000}}) {
        SCOPED_TRACE(c.rebuildMs);
        const qint64 soundAtMs = clock.monotonicMs();
        if (!state) {
            start();
            takeOverByDmdata();
        }
        const QString id = QStringLiteral("slow%1").arg(c.rebuildMs);
        QObject screen;
        scope.listen(earthquakeProvider, &screen,
                     [&](const std::shared_ptr<const EarthquakeSnapshot>& snapshot) {
                         const bool shown = std::any_of(
                             snapshot->activeEews.begin(), snapshot->activeEews.end(),
                             [&id](const EarthquakeEvent& event) { return event.id == id; });
                         if (shown && clock.monotonicMs() == soundAtMs) {
                             clock.advance(c.rebuildMs);
                         }
                     });
        const qsizetype spokenBefore = speech.spokenTexts().size();
        ingest(eew(id));
        settle();
        const qint64 leftMs = soundAtMs + c.spokenAtMs - clock.monotonicMs();
        if (leftMs > 0) {
            clock.advance(leftMs - 1);
            settleSpeech();
            EXPECT_EQ(speech.spokenTexts().size(), spokenBefore);
            clock.advance(1);
        }
        settleSpeech();
        ASSERT_EQ(speech.spokenTexts().size(), spokenBefore + 1);
        EXPECT_EQ(speech.spokenTexts().last(), spokenEew(id, false));
        speech.finishCurrent();
        endSound();
        clock.advance(60'000);  // the warning is gone before the next case
        settle();
    }
}

// Reports a second apart, each with a short sound that plays: a waiting announcement takes the
// newest report's text but keeps its turn, so the first is heard one wait after the first sound
// and later ones follow, instead of all waiting until the reports stop.
TEST_F(AlertPipelineTest, ReportsFasterThanTheirSoundsDoNotPutOffTheFirstAnnouncement) {
    const QDir replacements(QDir(dir.path()).filePath(QStringLiteral("replacements")));
    ASSERT_TRUE(replacements.mkpath(QStringLiteral(".")));
    constexpr double kSoundSeconds = 0.6;
    for (const char* name : {"eew_forecast.wav", "eew_update.wav"}) {
        ASSERT_TRUE(
            testing::writeWav(replacements.filePath(QString::fromLatin1(name)), kSoundSeconds));
    }
    constexpr qint64 kFirstTurnMs = 600 + 300 + 150;  // later than the next report
    start();
    takeOverByDmdata();
    const QString id = QStringLiteral("burst");
    QList<qint64> spokenAtMs;
    // In steps of 50 ms, fine enough to place each announcement at its turn.
    const auto step = [&](qint64 ms) {
        for (qint64 done = 0; done < ms; done += 50) {
            clock.advance(50);
            settleSpeech();
            if (speech.spokenTexts().size() > spokenAtMs.size()) {
                spokenAtMs.append(clock.monotonicMs());
                speech.finishCurrent();
            }
        }
    };
    const qint64 firstSoundMs = clock.monotonicMs();
    for (int report = 1; report <= 30; ++report) {
        ingest(eew(id, report));
        settle();
        step(600);
        endSound();
        step(400);
        if (report == 2) {
            ASSERT_EQ(spokenAtMs.size(), 1) << "the first announcement waited for later reports";
            EXPECT_EQ(spokenAtMs.first() - firstSoundMs, kFirstTurnMs);
            EXPECT_EQ(speech.spokenTexts().first(), spokenEew(id, false)) << "the newest text";
        }
    }
    EXPECT_EQ(soundsStarted().size(), 30) << "every report's sound played";
    step(5'000);
    EXPECT_GE(spokenAtMs.size(), 10);
    EXPECT_EQ(speech.spokenTexts().last(), spokenEew(id, false)) << "the last report is heard";
}

}  // namespace
}  // namespace varnek
