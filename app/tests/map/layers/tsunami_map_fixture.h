#pragma once

#include <QCoreApplication>

#include "live_layers_fixture.h"
#include "models/tsunami_alert.h"

namespace varnek::testing {

// The live-layer fixture with the shipped geodata loaded once for the whole
// binary, and tsunami bulletins published as the live list.
class TsunamiMapFixture : public LiveLayersFixture {
protected:
    static StaticLayers& loadedGeodata() {
        static StaticLayers* geodata = [] {
            // Kept for the whole run, like the application's own holder.
            auto* layers = new StaticLayers(asset_paths::assetsDir());
            layers->ensureLoaded();
            // The worker hands its result over by a call queued to this thread.
            while (!layers->loaded()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            return layers;
        }();
        return *geodata;
    }

    MapLayerContext tsunamiContext() {
        return {scope, scene, controller, autoView, clock, loadedGeodata()};
    }
    void setBulletins(const QList<TsunamiAlert>& alerts) {
        scope.read(earthquakeProvider).setTsunami(alerts);
    }
    // The screen point of a tide station in the shipped table.
    QPointF stationPoint(const QString& name) {
        return controller.camera().latLngToScreen(loadedGeodata().tideStations().value(name));
    }
};

}  // namespace varnek::testing
