#include <gtest/gtest.h>

#include <QSignalSpy>

#include "live_layers_fixture.h"
#include "map/layers/bulletins/jma_xml_geophysical_layers.h"
#include "map/layers/quake_layers.h"
#include "map/layers/shake_detection_layers.h"
#include "state/sources/tsunami_alerts_provider.h"

namespace varnek::station_second_test {
namespace {

using testing::kInstantMs;

Station stationAt(const QString& id, double intensity) {
    Station station;
    station.id = id;
    station.lat = 35.0;
    station.lon = 139.0;
    station.shindo = intensity;
    return station;
}

// The station commit runs once a second whatever changed. The views that show the warnings or
// the tsunami alerts are built again only when those change, never for a station second.
class StationSecond : public testing::LiveLayersFixture {
protected:
    StationSecond() {
        scope.read(earthquakeProvider)
            .update({}, {warning("A", 38.0, 142.0, 10, 7.0, kInstantMs - 30'000)});
        scope.read(earthquakeProvider).setStations({stationAt("S1", 1.2), stationAt("S2", 3.4)});
        endFrame();  // what the set-up queued is done before anything is counted
    }

    // Every view publishes its slot on each build: one scene change per build.
    QuakeLayers quakes{context()};
    ShakeDetectionLayers shakes{context()};
    JmaXmlGeophysicalLayers geophysical{context()};
    TsunamiAlertsNotifier& tsunamiAlerts = scope.read(tsunamiAlertsProvider);
};

TEST_F(StationSecond, UnchangedStationsChangeNothing) {
    QSignalSpy snapshots(&scope.read(earthquakeProvider), &NotifierBase::changed);
    QSignalSpy builds(&scene, &MapScene::layersChanged);
    // The same stations in another order, and the empty list while stations are off.
    scope.read(earthquakeProvider).setStations({stationAt("S2", 3.4), stationAt("S1", 1.2)});
    endFrame();
    EXPECT_EQ(snapshots.count(), 0);
    EXPECT_EQ(builds.count(), 0);

    scope.read(earthquakeProvider).setStations({});
    scope.read(earthquakeProvider).setStations({});
    EXPECT_EQ(snapshots.count(), 1);
}

TEST_F(StationSecond, ChangedStationsRebuildNoWarningView) {
    QSignalSpy builds(&scene, &MapScene::layersChanged);
    QSignalSpy alerts(&tsunamiAlerts, &NotifierBase::changed);
    scope.read(earthquakeProvider).setStations({stationAt("S1", 4.5), stationAt("S3", 0.5)});
    endFrame();
    EXPECT_EQ(builds.count(), 0);
    EXPECT_EQ(alerts.count(), 0);

    // A changed warning is built again: the count sees builds when there are some.
    setActive({warning("A", 38.0, 142.0, 10, 7.2, kInstantMs - 30'000, 2)});
    endFrame();
    EXPECT_GT(builds.count(), 0);
}

}  // namespace
}  // namespace varnek::station_second_test
