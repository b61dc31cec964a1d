/*
 * Tests how the controller polls tsunami bulletins, NOAA messages and JMA reports, and what it
 * makes of the answers. A test puts answers, delays and failures into the product script, starts
 * the controller, and moves the virtual clock or re-applies the settings to bring on further
 * polls. Results are read from the providers and the status rows, while the home log counts
 * fetches and the fixture's outputs show sounds and speech. Answers have to be scripted before the
 * poll that is to find them, and start() already makes the first one.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "alert_fixture.h"
#include "clock/iso_time.h"
#include "services/tts/tts_messages.h"
#include "state/settings_provider.h"
#include "state/source_status_provider.h"
#include "state/sources/bulletin_providers.h"
#include "state/sources/dmdata_controller.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/jma_observed_intensity_provider.h"
#include "state/training_provider.h"
#include "support/eventually.h"

namespace varnek {
namespace {

using testing::ProductScript;

// Adds to the alert fixture a DMDATA gateway that a test can fill, builders for alerts of a given
// age, and helpers that bring on a poll and wait for its effect.
class BulletinPollTest : public testing::AlertFixture {
protected:
    // Runs before a test can call start(), so the controller gets the recording gateway from the
    // beginning. The script shares the fixture's clock, so a delayed answer arrives when the test
    // advances that clock.
    BulletinPollTest() {
        products().clock = &clock;
        scope.overrideWith(dmdataControllerProvider, [this](ProviderScope&) {
            return std::make_unique<DmdataController>(
                [this](DmdataGateway::FeedCallback, DmdataGateway::StatusCallback onStatus) {
                    auto made = std::make_unique<testing::RecordingDmdataGateway>(
                        home.log, std::move(onStatus));
                    // Ownership goes to the DMDATA controller with the return; this bare pointer
                    // is kept for filling the gateway. It is null until the factory has run and
                    // must not be used after the controller has gone.
                    gateway = made.get();
                    return made;
                });
        });
    }

    ProductScript& products() { return *home.products; }

    // Counts back from the virtual clock at the moment of the call. An alert built once keeps its
    // issue time while the clock moves on, so later polls return the very same bulletin.
    QString issuedAgo(qint64 ms) const { return iso_time::format(clock.nowMs() - ms); }

    // The age matters where several alerts are listed, since the published list is ordered by
    // issue time.
    TsunamiAlert warning(const QString& eventId, const QString& source = QStringLiteral("JMA XML"),
                         qint64 agoMs = 60'000) const {
        TsunamiAlert alert;
        alert.eventId = eventId;
        alert.headline = alert.level = QStringLiteral("津波警報");
        alert.regions = {QStringLiteral("宮城県")};
        alert.issueTime = issuedAgo(agoMs);
        alert.source = source;
        return alert;
    }

    // Stations are numbered from 1, so a call with 2 stations repeats the one from a call with 1
    // and adds 観測点2: the same event, grown by one station.
    TsunamiAlert observation(const QString& eventId, int stations) const {
        TsunamiAlert alert;
        alert.eventId = eventId;
        alert.headline = QStringLiteral("津波観測に関する情報");
        alert.issueTime = issuedAgo(30'000);
        alert.source = QStringLiteral("JMA XML");
        for (int i = 0; i < stations; ++i) {
            TsunamiStationInfo station;
            station.name = QStringLiteral("観測点%1").arg(i + 1);
            station.maxHeightText = QStringLiteral("0.2m");
            alert.stations.append(station);
        }
        return alert;
    }

    QList<TsunamiAlert> published() { return scope.watch(earthquakeProvider)->tsunami; }
    QStringList publishedIds() {
        QStringList ids;
        for (const TsunamiAlert& alert : published()) {
            ids << alert.eventId;
        }
        return ids;
    }
    qsizetype logged(const QString& entry) const { return home.log->count(entry); }
    // Waits for the engine to be handed the texts, then lets it finish the current one.
    void expectSpoken(const QStringList& texts) {
        // The texts are everything spoken since the start of the test, not just the new ones.
        // Finishing the current one frees the engine for the next announcement.
        EXPECT_TRUE(spokenBecomes(texts)) << speech.spokenTexts().join(u'\n').toStdString();
        speech.finishCurrent();
    }
    // The tone of a tsunami warning is built on a worker before it plays.
    bool soundsBecome(qsizetype count) {
        // Waits in real time while the event loop runs; the virtual clock stands still. It returns
        // at once if the count already holds.
        return QTest::qWaitFor([&] { return soundsStarted().size() == count; },
                               testing::kEventuallyMs);
    }
    void nextTsunamiPoll() {
        clock.advance(HomeScreenState::kTsunamiPollMs);
        settle();
    }
    // Re-applies the settings, which polls the tsunami sources at once.
    void reapply() {
        state->applySavedSettings();
        settle();
    }
    // The row of the source as the status timer reported it last.
    SourceStatusEntry row(const QString& id) {
        // The rows are refreshed by a timer, so reading one costs kStatusMs of virtual time. A
        // test that counts seconds has to subtract it, as the NOAA test does.
        clock.advance(HomeScreenState::kStatusMs);
        for (const SourceStatusEntry& entry : *scope.watch(sourceStatusProvider)) {
            if (entry.id == id) {
                return entry;
            }
        }
        ADD_FAILURE() << "no row " << id.toStdString();
        return {};
    }

    testing::RecordingDmdataGateway* gateway = nullptr;
};

// Each case once with the switch off and once on.
class BulletinSwitchTest : public BulletinPollTest, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(OffAndOn, BulletinSwitchTest, ::testing::Bool());

TEST_P(BulletinSwitchTest, CancelledAlertsFollowTheirSwitchAndTheListIsNewestFirst) {
    const bool showCancelled = GetParam();
    // Issued 10 s ago against 60 s for j-mid and 90 s for n-old, so the expected order interleaves
    // the two sources: sorting within each source would not be enough.
    TsunamiAlert cancelled = warning(QStringLiteral("n-cancel"), QStringLiteral("NMEFC"), 10'000);
    cancelled.cancelled = true;
    products().nmefc.value = {warning(QStringLiteral("n-old"), QStringLiteral("NMEFC"), 90'000),
                              cancelled};
    products().jmaTsunami.value = {warning(QStringLiteral("j-mid"))};
    Settings settings = defaultSettings();
    settings.showCancelledTsunami = showCancelled;
    start(settings);

    EXPECT_EQ(publishedIds(), showCancelled ? QStringList({"n-cancel", "j-mid", "n-old"})
                                            : QStringList({"j-mid", "n-old"}));
    EXPECT_EQ(logged(showCancelled ? "bulletins.fetchNoaa 1" : "bulletins.fetchNoaa 0"), 1)
        << "the NOAA fetch gets the same switch";
}

TEST_P(BulletinSwitchTest, ADisplaySwitchedDuringTheFetchDropsThatPollsResult) {
    const bool switched = GetParam();
    products().jmaTsunami.value = {warning(QStringLiteral("j1"))};
    products().jmaTsunami.delayMs = 5'000;
    start();
    // The fetch begun by start() takes 5 s and is still under way here, so its answer arrives for
    // a display that is already off. The unswitched case shows that the same answer is otherwise
    // listed and sounded.
    if (switched) {
        changeSettings([](Settings& s) { s.showJmaTsunami = false; });
    }
    clock.advance(5'000);
    settle();
    EXPECT_EQ(publishedIds(), switched ? QStringList{} : QStringList{"j1"});
    EXPECT_TRUE(soundsBecome(switched ? 0 : 1));
}

TEST_F(BulletinPollTest, AFailingNoaaPollKeepsTheListUpTo120SecondsAfterItsFeedTime) {
    NoaaTsunamiMessage message;
    message.eventId = QStringLiteral("pt1");
    // The list's own time is already 70 s old at the start. One tsunami poll adds 30 s, and two
    // steps of 10 s then reach exactly 120 s, the last age at which the list is kept.
    products().noaa.value = {clock.nowMs() - 70'000, {message}};
    start();
    NoaaTsunamiNotifier& noaa = scope.read(noaaTsunamiProvider);
    ASSERT_EQ(noaa.state()->size(), 1);
    ASSERT_EQ(state->noaaPanelAlerts().size(), 1);
    // The panel identifies the alert by the message's event key, not by its bare event id.
    EXPECT_EQ(state->noaaPanelAlerts().front().eventId, message.eventKey());

    products().noaa.failure = QStringLiteral("feed_denied");
    nextTsunamiPoll();  // 100 s after the list's time
    EXPECT_EQ(noaa.state()->size(), 1);
    clock.advance(10'000);
    reapply();  // 110 s
    EXPECT_EQ(noaa.state()->size(), 1);
    clock.advance(10'000);
    reapply();  // 120 s: still within
    EXPECT_EQ(noaa.state()->size(), 1);
    EXPECT_EQ(row(QStringLiteral("noaa_tsunami")).detail, QStringLiteral("1 条"));
    // Reading the row above has already moved the clock by kStatusMs; taking that off lands this
    // poll on 130 s.
    clock.advance(10'000 - HomeScreenState::kStatusMs);
    reapply();  // 130 s
    EXPECT_TRUE(noaa.state()->isEmpty());
    EXPECT_TRUE(state->noaaPanelAlerts().isEmpty());

    const SourceStatusEntry noaaRow = row(QStringLiteral("noaa_tsunami"));
    EXPECT_EQ(noaaRow.health, SourceHealth::error);
    EXPECT_EQ(noaaRow.error, QStringLiteral("feed_denied"));
    EXPECT_EQ(noaaRow.detail, QStringLiteral("0 条"));
    EXPECT_EQ(noaaRow.updatedAt->toMSecsSinceEpoch(), products().noaa.value.at)
        << "the row's time stays the list's feed time";
}

TEST_F(BulletinPollTest, UnderTheDmdataTakeOverTheJmaFetchIsNotMadeAndTheRowCountsDmdata) {
    Settings settings = defaultSettings();
    settings.dmdataEnabled = true;
    start(settings);
    takeOverByDmdata();
    gateway->tsunami = {warning(QStringLiteral("dm1"), QStringLiteral("DMDATA")),
                        warning(QStringLiteral("dm2"), QStringLiteral("DMDATA"), 10'000)};
    // Counted after the take-over, because a fetch made before it, such as the one at the start,
    // is not what this test is about.
    const qsizetype fetchesBefore = logged("bulletins.fetchJmaTsunami");

    nextTsunamiPoll();
    EXPECT_EQ(logged("bulletins.fetchJmaTsunami"), fetchesBefore);
    EXPECT_EQ(publishedIds(), QStringList({"dm2", "dm1"}));
    const SourceStatusEntry jma = row(QStringLiteral("jma_tsunami"));
    EXPECT_EQ(jma.detail, QStringLiteral("2 条"));
    EXPECT_EQ(jma.health, SourceHealth::ok);
}

TEST_F(BulletinPollTest, AnObservationIsSpokenOnceAndAgainWithANewStation) {
    const TsunamiAlert first = observation(QStringLiteral("obs1"), 1);
    const TsunamiAlert grown = observation(QStringLiteral("obs1"), 2);
    TsunamiAlert other = observation(QStringLiteral("obs2"), 1);
    // A station name of its own gives this observation a text that differs from the first one's,
    // so the spoken list tells the two events apart.
    other.stations.front().name = QStringLiteral("八戸港");
    const auto spoken = [](const TsunamiAlert& alert) {
        return TtsMessages::tsunamiObservation(TtsLanguage::zh, alert);
    };
    start();
    products().jmaTsunami.value = {first};
    nextTsunamiPoll();
    expectSpoken({spoken(first)});

    nextTsunamiPoll();
    settleSpeech();
    EXPECT_EQ(speech.spokenTexts().size(), 1) << "the same observation is not repeated";

    products().jmaTsunami.value = {grown};
    nextTsunamiPoll();
    expectSpoken({spoken(first), spoken(grown)});

    // Two observations in force: each is spoken once, not in turns at every poll.
    products().jmaTsunami.value = {grown, other};
    // The first of these polls speaks the new observation. The next two would speak again if only
    // the last spoken observation were remembered, since each of the two would then look new after
    // the other.
    nextTsunamiPoll();
    nextTsunamiPoll();
    nextTsunamiPoll();
    settleSpeech();
    EXPECT_EQ(speech.spokenTexts(), QStringList({spoken(first), spoken(grown), spoken(other)}));
}

TEST_F(BulletinPollTest, ADrillListSetClearedAndSetAgainIsSpokenTwice) {
    start();
    TrainingNotifier& training = scope.read(trainingProvider);
    const QStringList regions{QStringLiteral("宮城県")};
    training.setTsunamiDrill(true, regions);
    state->speakTsunamiDrill();
    const QString bulletin =
        TtsMessages::tsunamiBulletin(TtsLanguage::zh, training.state()->tsunamiAlerts);
    ASSERT_FALSE(bulletin.isEmpty());
    expectSpoken({bulletin});
    state->speakTsunamiDrill();
    settleSpeech();
    EXPECT_EQ(speech.spokenTexts().size(), 1) << "an unchanged drill list is spoken once";

    training.setTsunamiDrill(false, {});
    // Called while the drill list is empty. It speaks nothing itself, as the two bulletins
    // expected below show, but lets the controller see the list cleared before the same regions
    // return.
    state->speakTsunamiDrill();
    training.setTsunamiDrill(true, regions);
    state->speakTsunamiDrill();
    expectSpoken({bulletin, bulletin});
    EXPECT_TRUE(soundsStarted().isEmpty()) << "the drill panel plays the drill's sound";
}

TEST_F(BulletinPollTest, OnlyTheNewestPlainEarthquakeReportSuppliesObservedIntensities) {
    const auto report = [](const QString& infoKind, const QString& time, const QString& shindo) {
        JmaXmlReport r;
        r.infoKind = infoKind;
        r.reportTime = time;
        r.stations = {{QStringLiteral("石巻市"), QString(), shindo}};
        return r;
    };
    const QString eewKind = QStringLiteral("緊急地震速報（警報）");
    const QString quakeKind = QStringLiteral("震度速報");
    // The warning of 07:05 is the newest but is passed over for its kind, and 07:00 is too old.
    // Two reports share 07:01, and the first in the list wins, giving 4 and not 5-.
    products().reports.value = {report(quakeKind, "2024-01-01T07:00:00.000Z", "3"),
                                report(eewKind, "2024-01-01T07:05:00.000Z", "6-"),
                                report(quakeKind, "2024-01-01T07:01:00.000Z", "4"),
                                report(quakeKind, "2024-01-01T07:01:00.000Z", "5-")};
    start();
    const auto& observed = *scope.watch(jmaObservedIntensityProvider);
    ASSERT_TRUE(observed.has_value());
    EXPECT_EQ(observed->stations.front().intensity, QStringLiteral("4"))
        << "the newest non-EEW report, the first of equal times";

    // Cleared first, because the value from the earlier poll would otherwise still be there and
    // hide whether the warning report supplied one.
    scope.read(jmaObservedIntensityProvider).setState(std::nullopt);
    products().reports.value = {report(eewKind, "2024-01-01T07:05:00.000Z", "6-")};
    clock.advance(HomeScreenState::kJmaXmlPollMs);
    EXPECT_FALSE(scope.watch(jmaObservedIntensityProvider)->has_value());
}

TEST_F(BulletinPollTest, PollsOfAKindNeverOverlapAndNoaaRunsOnItsOwn) {
    products().jmaTsunami.delayMs = 5'000;
    products().nmefc.delayMs = 5'000;
    products().reports.delayMs = 5'000;
    products().noaa.delayMs = 50'000;
    Settings settings = defaultSettings();
    settings.showNmefcTsunami = false;  // the JMA fetch starts at once
    start(settings);
    EXPECT_EQ(logged("bulletins.fetchJmaTsunami"), 1);
    for (int i = 0; i < 3; ++i) {
        reapply();  // a tsunami poll, and a JMA XML poll after the DMDATA settings
        clock.advance(1'000);
    }
    EXPECT_EQ(logged("bulletins.fetchJmaTsunami"), 1);
    EXPECT_EQ(logged("bulletins.fetchJmaReports"), 1);
    EXPECT_EQ(logged("bulletins.fetchNoaa 0"), 1);

    // The three rounds above took 3 s; these 2 s complete the 5 s delay of the fetches begun at
    // the start. NOAA's 50 s are far from over.
    clock.advance(2'000);  // the first fetches answer
    settle();
    reapply();
    EXPECT_EQ(logged("bulletins.fetchJmaTsunami"), 2) << "the flag is cleared once answered";
    EXPECT_EQ(logged("bulletins.fetchJmaReports"), 2);
    EXPECT_EQ(logged("bulletins.fetchNoaa 0"), 1) << "NOAA still waits for its own fetch";

    products().jmaTsunami.failure = QStringLiteral("network");
    clock.advance(5'000);
    settle();
    reapply();
    EXPECT_EQ(logged("bulletins.fetchJmaTsunami"), 3) << "and cleared after a failure";

    // Every fetch still waiting answers before the controller goes.
    products().jmaTsunami.delayMs = products().reports.delayMs = products().noaa.delayMs = 0;
    // The NOAA fetch began 10 s ago and is due after 50 s, so this advance covers it. Polls that
    // fall due on the way find no delay and leave nothing waiting.
    clock.advance(50'000);
    settle();
}

TEST_F(BulletinPollTest, OneFailedJmaFetchNeitherLiftsNorRepeatsAWarning) {
    products().jmaTsunami.value = {warning(QStringLiteral("j1"))};
    start();
    ASSERT_TRUE(soundsBecome(1));
    settle();
    // Worded from the published list, so the expected speech is about what the screen shows.
    const QString bulletin = TtsMessages::tsunamiBulletin(TtsLanguage::zh, published());
    clock.advance(60'000);
    endSound();
    expectSpoken({bulletin});
    // Taken while the source is well, to compare the time of the last good answer with the row
    // after the failure.
    const SourceStatusEntry before = row(QStringLiteral("jma_tsunami"));

    products().jmaTsunami.failure = QStringLiteral("network");
    nextTsunamiPoll();
    EXPECT_EQ(publishedIds(), QStringList{"j1"}) << "still listed";
    settleSpeech();
    EXPECT_EQ(soundsStarted().size(), 1) << "no all-clear";
    const SourceStatusEntry failing = row(QStringLiteral("jma_tsunami"));
    EXPECT_EQ(failing.health, SourceHealth::error);
    EXPECT_EQ(failing.error, QStringLiteral("network"));
    EXPECT_EQ(failing.detail, QStringLiteral("1 条"));
    EXPECT_EQ(failing.updatedAt, before.updatedAt);

    products().jmaTsunami.failure.reset();
    nextTsunamiPoll();
    // At 30 s a poll this covers two more good answers with the same warning, besides the one that
    // ended the failure.
    clock.advance(60'000);
    settleSpeech();
    EXPECT_EQ(soundsStarted().size(), 1) << "not sounded again";
    EXPECT_EQ(speech.spokenTexts(), QStringList{bulletin}) << "not spoken again";
    EXPECT_EQ(row(QStringLiteral("jma_tsunami")).health, SourceHealth::ok);

    // What a failing source shows ends with its display.
    products().jmaTsunami.failure = QStringLiteral("network");
    changeSettings([](Settings& s) { s.showJmaTsunami = false; });
    reapply();
    EXPECT_TRUE(publishedIds().isEmpty());
    changeSettings([](Settings& s) { s.showJmaTsunami = true; });
    // The source still fails here, so a listed warning could only be one held from before the
    // display was switched off.
    reapply();
    EXPECT_TRUE(publishedIds().isEmpty()) << "nothing held comes back";

    // Nor once the policy has closed tsunami and opened it again.
    products().jmaTsunami.failure.reset();
    // A good answer lists the warning again, so there is something to lose when the policy closes
    // tsunami.
    reapply();
    ASSERT_EQ(publishedIds(), QStringList{"j1"});
    products().jmaTsunami.failure = QStringLiteral("network");
    CloudPolicy closed;
    closed.disabledFeatures = {QStringLiteral("tsunami")};
    publishPolicy(closed);
    // Counted while tsunami is closed, so a higher number below shows a fetch made on reopening.
    // Without that check the empty list could just mean that no poll had run.
    const qsizetype fetchesBefore = logged("bulletins.fetchJmaTsunami");
    publishPolicy({});
    settle();
    EXPECT_GT(logged("bulletins.fetchJmaTsunami"), fetchesBefore) << "the reopened poll fetched";
    EXPECT_TRUE(publishedIds().isEmpty());
}

}  // namespace
}  // namespace varnek
