/*
 * Checks how readings from the station feed, a connected phone and plugins are merged into the one
 * list held by earthquakeProvider, and which of them go on to hypo.ingest, the alarm sounds and
 * the window. Each test starts the home screen state, puts readings into its sources through the
 * helpers, and then either lets a feed frame trigger the merge or moves the clock on to the next
 * commit. Results are read back from the provider's list and from the shared call log.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "alert_fixture.h"
#include "services/stations/station_feed.h"
#include "session/home_screen_state.h"
#include "state/plugin_providers.h"
#include "state/sources/earthquake_provider.h"

namespace varnek {
namespace {

// All remote stations share one position and use the id as the name, so tests tell them apart by
// id alone. A null intensity stands for a station that reports none, which is a different case
// from NaN.
Station remote(const QString& id, std::optional<double> shindo, std::optional<double> pga = {}) {
    Station station;
    station.id = id;
    station.name = id;
    station.lat = 35.0;
    station.lon = 139.0;
    station.kind = QStringLiteral("knet");
    station.shindo = shindo;
    station.pga = pga;
    return station;
}

class StationMergeTest : public testing::AlertFixture {
protected:
    // The feed's "knet" frame becomes these stations and the feed tells its owner.
    void knetFrame(const QList<Station>& stations) {
        StationSourceFrame frame;
        frame.stations = stations;
        home.stationFeed->frames.insert(QStringLiteral("knet"), frame);
        // The notice must follow the insert, because the owner reads the frames when it is told of
        // the change.
        home.stationFeed->onChange();
    }
    // The last packet carries the clock's present time, so the phone starts out live. Passing null
    // for a coordinate makes it unplaced. No stationId is set, and such a phone is listed as
    // "local-browser".
    void phone(std::optional<double> latitude, std::optional<double> longitude) {
        LocalStationSnapshot snapshot;
        snapshot.metadata.name = QStringLiteral("Desk phone");
        snapshot.metadata.latitude = latitude;
        snapshot.metadata.longitude = longitude;
        snapshot.shindo = 0.5;
        snapshot.lastPacketAt = QDateTime::fromMSecsSinceEpoch(clock.nowMs(), Qt::UTC);
        home.localStations.snapshotValue = snapshot;
    }
    // Each pair is a plugin id and its alert flag. The plugins all report the same station key, so
    // only the plugin prefix keeps the shown ids apart: plugin "a" gives "a:s1".
    void plugins(const QList<std::pair<QString, bool>>& pluginsWithAlert) {
        PluginSnapshot snapshot;
        for (const auto& [pluginId, alert] : pluginsWithAlert) {
            PluginStationData data;
            data.name = QStringLiteral("Roof");
            data.shindo = 0.1;
            snapshot.stations.append({pluginId, pluginId, data, QStringLiteral("s1"), alert});
        }
        scope.read(pluginSnapshotProvider).setState(std::move(snapshot));
    }
    QStringList shownIds() {
        QStringList ids;
        for (const Station& station : scope.watch(earthquakeProvider)->stations) {
            ids.append(station.id);
        }
        // Sorting makes the comparisons independent of the order in which the sources are merged.
        ids.sort();
        return ids;
    }
    qsizetype hypoIngests() const { return home.log->filter(QStringLiteral("hypo.ingest")).size(); }
    void commit() { clock.advance(HomeScreenState::kStationCommitMs); }
};

TEST_F(StationMergeTest, TheMinimumIntensityFiltersRemoteStationsOnly) {
    Settings settings = defaultSettings();
    settings.stationMinShindo = 2.0;
    start(settings);
    phone(35.6, 139.7);
    plugins({{QStringLiteral("a"), false}});
    // The frame goes in last because its notice triggers the merge and no clock step follows here.
    // With a minimum of 2.0, 1.99 drops out and exactly 2.0 stays, while the phone at 0.5 and the
    // plugin station at 0.1 are listed regardless.
    knetFrame({remote("none", std::nullopt), remote("low", 1.99), remote("two", 2.0),
               remote("nan", std::nan(""))});
    EXPECT_EQ(shownIds(), QStringList({"a:s1", "local-browser", "two"}));

    // At -3.0 the station without an intensity passes as well, but NaN still fails, since no
    // comparison with NaN holds.
    settings.stationMinShindo = -3.0;
    state->finishWizard(settings);
    EXPECT_EQ(shownIds(), QStringList({"a:s1", "local-browser", "low", "none", "two"}))
        << "the default minimum drops only NaN";
}

TEST_F(StationMergeTest, ASourceSwitchedOffEmptiesAtTheNextReApply) {
    start();
    knetFrame({remote("k1", 1.0)});
    ASSERT_EQ(shownIds(), QStringList({"k1"}));
    changeSettings([](Settings& s) { s.showKnet = false; });
    // A full commit interval passes to show that the periodic commit does not filter the remote
    // list again; k1 goes only with applySavedSettings.
    commit();
    EXPECT_EQ(shownIds(), QStringList({"k1"})) << "the filtered lists change only on a re-apply";
    state->applySavedSettings();
    EXPECT_TRUE(shownIds().isEmpty());
}

TEST_F(StationMergeTest, APhoneIsListedOnlyWhileLiveAndPlaced) {
    start();
    // One missing coordinate is enough to keep a live phone out of the list.
    phone(std::nullopt, 139.7);
    commit();
    EXPECT_TRUE(shownIds().isEmpty());
    phone(35.6, 139.7);
    commit();
    EXPECT_EQ(shownIds(), QStringList({"local-browser"}));
    clock.advance(LocalStationSnapshot::kLiveMs);
    EXPECT_TRUE(shownIds().isEmpty()) << "silent for 5 s: gone at the next commit";
}

TEST_F(StationMergeTest, APhoneRowCarriesItsCurrentReadingNotItsPeak) {
    start();
    // The packet is 300 ms old, so the time expected below can only come from the packet and not
    // from the moment of the commit.
    const QDateTime lastPacketAt = QDateTime::fromMSecsSinceEpoch(clock.nowMs() - 300, Qt::UTC);
    LocalStationSnapshot snapshot;
    snapshot.metadata = {.stationId = QStringLiteral("browser-1a2b3c4d"),
                         .name = QStringLiteral("Desk phone"),
                         .latitude = 35.6,
                         .longitude = 139.7};
    snapshot.shindo = 2.3;
    snapshot.currentGal = 4.2;
    snapshot.pgaGal = 88.0;
    snapshot.samples = 900;
    snapshot.lastPacketAt = lastPacketAt;
    home.localStations.snapshotValue = snapshot;
    commit();
    const QList<Station> shown = scope.watch(earthquakeProvider)->stations;
    ASSERT_EQ(shown.size(), 1);
    // The peak since the reset never falls: as the PGA it would sound the alarm again after
    // every cool-down.
    EXPECT_EQ(shown[0], (Station{.id = QStringLiteral("browser-1a2b3c4d"),
                                 .name = QStringLiteral("Desk phone"),
                                 .lat = 35.6,
                                 .lon = 139.7,
                                 .kind = QStringLiteral("local"),
                                 .pga = 4.2,
                                 .shindo = 2.3,
                                 .time = lastPacketAt}));
}

TEST_F(StationMergeTest, PluginStationsAreAllShownButOnlyAlertingOnesAreFedOn) {
    start();
    plugins({{QStringLiteral("a"), true}, {QStringLiteral("b"), false}});
    // Counted after start, so that only the ingest caused by the coming commit makes the
    // difference of one.
    const qsizetype before = hypoIngests();
    commit();
    EXPECT_EQ(shownIds(), QStringList({"a:s1", "b:s1"}));
    EXPECT_EQ(home.log->last(), "hypo.ingest 1") << "only the alerting plugin's station";
    EXPECT_EQ(hypoIngests(), before + 1);
}

TEST_F(StationMergeTest, WithStationsPausedTheListIsEmptiedEverySecondAndNothingIsFedOn) {
    start();
    knetFrame({remote("k1", 6.0)});
    CloudPolicy policy;
    policy.disabledFeatures = {QStringLiteral("stations")};
    publishPolicy(policy);
    // Both counts are taken once the policy is in force, so whatever the 6.0 reading set off
    // before the pause does not matter.
    const qsizetype sounds = soundsStarted().size();
    const qsizetype ingests = hypoIngests();
    EarthquakeNotifier& earthquakes = scope.read(earthquakeProvider);
    // A station is put straight into the list to show that the paused commit clears it, rather
    // than merely adding nothing.
    earthquakes.setStations({remote("stray", 1.0)});
    commit();
    EXPECT_TRUE(shownIds().isEmpty());
    EXPECT_EQ(soundsStarted().size(), sounds);
    EXPECT_EQ(hypoIngests(), ingests);
}

TEST_F(StationMergeTest, StrongShakingRaisesTheWindow) {
    start();
    struct Step {
        Station reading;
        const char* sound;
        bool raises;
    };
    const Step steps[] = {
        {remote("k", 3.0), "shindo_1.wav", false},  // the second intensity tier
        {remote("k", 5.0), "shindo_2.wav", true},   // the third
        {remote("k", std::nullopt, 400.0), "pga_2.wav", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.sound);
        // Each step starts from an empty log, a finished sound and a full raise interval, so an
        // earlier step can neither hold back this one's sound or raise nor leave a flash in the
        // log. The last step has no intensity, so its 400 gal alone must raise the window.
        home.log->clear();
        endSound();
        clock.advance(WindowService::kRaiseIntervalMs);
        knetFrame({step.reading});
        settle();
        EXPECT_EQ(soundsStarted().last(), step.sound);
        EXPECT_EQ(windowCalls().contains(QStringLiteral("window.flash")), step.raises);
    }
}

}  // namespace
}  // namespace varnek
