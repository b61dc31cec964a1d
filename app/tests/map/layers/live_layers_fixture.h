#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <functional>
#include <optional>

#include "clock/iso_time.h"
#include "config/asset_paths.h"
#include "config/settings.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/map_controller.h"
#include "map/map_auto_view.h"
#include "map/map_layer_view.h"
#include "map/static_layers.h"
#include "models/earthquake_event.h"
#include "native/native_core_provider.h"
#include "reactive/provider_scope.h"
#include "services/hypo/hypo_estimate.h"
#include "state/settings_provider.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/hypo_provider.h"
#include "state/sources/shake_trigger_provider.h"
#include "support/samples/bare_travel_state.h"
#include "support/samples/shipped_travel_table.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"

namespace varnek::testing {

// 2024-01-01T00:00:30Z: half a minute after the first warning's origin.
inline constexpr qint64 kInstantMs = 1'704'067'230'000;

// What the live map layers watch, a scene they draw into and an automatic view
// on a 1920 x 1080 camera, all on one virtual clock; the shipped JMA table is in place.
class LiveLayersFixture : public ::testing::Test {
protected:
    LiveLayersFixture()
        : clock(kInstantMs),
          controller(MapCamera({38.0, 142.0}, 7, QSizeF(1920, 1080)), 3, 11),
          autoView(controller, clock) {
        useClock(scope, clock);
        // The wave fronts at the fixed speeds outside Japan, as the tests expect them.
        scope.overrideWith(nativeCoreProvider, [](ProviderScope&) {
            return std::make_unique<NativeCoreSource>([] { return nullptr; });
        });
        EXPECT_TRUE(installShippedJmaTable());
    }

    static EarthquakeEvent warning(const QString& id, double lat, double lon, double depthKm,
                                   double magnitude, qint64 originMs, qint64 reportNum = 1) {
        EarthquakeEvent event;
        event.id = id;
        event.originTime = iso_time::format(originMs);
        event.latitude = lat;
        event.longitude = lon;
        event.depthKm = depthKm;
        event.magnitude = magnitude;
        event.reportNum = reportNum;
        event.isEew = true;
        return event;
    }

    void setActive(const QList<EarthquakeEvent>& active) {
        scope.read(earthquakeProvider).update({}, active);
    }
    void changeSettings(const std::function<void(Settings&)>& change) {
        scope.read(settingsProvider).update([&](const Settings& current) {
            Settings next = current;
            change(next);
            return next;
        });
    }
    void setTriggers(const QList<HypoTrigger>& triggers) {
        scope.read(shakeTriggerProvider).set(triggers);
    }
    void setHypo(const std::optional<HypoEstimate>& hypo) {
        scope.read(hypoProvider).setState(hypo);
    }
    MapLayerContext context() { return {scope, scene, controller, autoView, clock, geodata}; }
    // Runs the calls queued for the end of the frame.
    static void endFrame() { QCoreApplication::processEvents(); }
    QImage render() { return renderToImage(scene, controller.camera(), 1.0); }
    QColor pixelAt(const QImage& image, const QPointF& at) const {
        return image.pixelColor(static_cast<int>(at.x()), static_cast<int>(at.y()));
    }

    BareTravelState bare;
    VirtualClock clock;
    ProviderScope scope;
    MapScene scene;
    MapController controller;
    MapAutoView autoView;
    // The shipped geodata, loaded only by tests that call ensureLoaded().
    StaticLayers geodata{asset_paths::assetsDir()};
};

}  // namespace varnek::testing
