#include <gtest/gtest.h>

#include <QFile>

#include <optional>

#include "alert_fixture.h"
#include "services/hypo/flat_earth.h"
#include "services/stations/station_feed.h"
#include "session/home_screen_state.h"
#include "state/sources/hypo_provider.h"
#include "state/sources/shake_trigger_provider.h"
#include "station_scenario.h"
#include "support/samples/shipped_travel_table.h"

namespace varnek {
namespace {

// The home screen with the real hypocentre service: the K-NET frames of a synthetic quake,
// committed once a second on the virtual clock, become the amber shaking box and the program's
// own estimate on the map's providers. The quake lies off the network's centre, as real ones do:
// under the centre a deep source's first onsets arrive so nearly together across the group that
// the box's test takes them for a glitch over a wide area.
class HypoCommitTest : public testing::AlertFixture {
protected:
    void SetUp() override { ASSERT_TRUE(testing::installShippedJmaTable()); }

    static hypo_replay::StationScenario singleQuake() {
        QFile file(QStringLiteral(VARNEK_HYPO_SCENARIOS_DIR "/single_quake.json"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        hypo_replay::StationScenario scenario =
            hypo_replay::StationScenario::fromJson(file.readAll());
        scenario.durationS = 60.0;
        return scenario;
    }

    // The feed's "knet" frame becomes these stations, and the commit a second later takes them.
    void secondOf(const QList<Station>& stations) {
        StationSourceFrame frame;
        frame.stations = stations;
        home.stationFeed->frames.insert(QStringLiteral("knet"), frame);
        home.stationFeed->onChange();
        clock.advance(HomeScreenState::kStationCommitMs);
        settle();
    }
};

TEST_F(HypoCommitTest, CommittedStationsBecomeTheShakingBoxAndTheEstimate) {
    start();
    const hypo_replay::StationScenario scenario = singleQuake();
    const hypo_replay::ScenarioQuake& quake = scenario.quakes.front();
    std::optional<qint64> boxAtMs;
    std::optional<HypoEstimate> first;
    qint64 firstAtMs = 0;
    for (const hypo_replay::StationFrame& frame : scenario.frames()) {
        secondOf(frame.stations);
        if (!boxAtMs && !scope.watch(shakeTriggerProvider)->isEmpty()) {
            boxAtMs = clock.nowMs();
        }
        if (!first && scope.watch(hypoProvider)->has_value()) {
            first = **scope.watch(hypoProvider);
            firstAtMs = clock.nowMs();
        }
    }

    ASSERT_TRUE(boxAtMs.has_value()) << "no shaking box";
    ASSERT_TRUE(first.has_value()) << "no estimate";
    EXPECT_LE(*boxAtMs, firstAtMs) << "the shaking box precedes or accompanies the estimate";
    EXPECT_TRUE(first->id.startsWith(QStringLiteral("hyp:live:"))) << first->id.toStdString();
    EXPECT_EQ(first->reportNum, 1);
    // Stamped by the home screen's clock, not by the readings' times: at the frame's commit.
    EXPECT_GE(first->estimatedAt.toMSecsSinceEpoch(),
              firstAtMs - HomeScreenState::kStationCommitMs);
    EXPECT_LE(first->estimatedAt.toMSecsSinceEpoch(), firstAtMs);
    EXPECT_LT(flat_earth::distanceKm(first->lat, first->lon, quake.lat, quake.lon), 30.0);
    const HypoEstimate& latest = **scope.watch(hypoProvider);
    EXPECT_LT(flat_earth::distanceKm(latest.lat, latest.lon, quake.lat, quake.lon), 15.0);
    EXPECT_EQ(home.hypo->trackedStationCount(), scenario.networks.front().count);
}

}  // namespace
}  // namespace varnek
