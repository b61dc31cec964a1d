/*
 * Assembles the set of services the home screen runs on: factories for the parts a screen owns,
 * pointers to the shared instances, and functions for start-up work. Factories that need a feed
 * take ownership of it and move it into the service they build, while the shared instances are
 * only pointed to and must not be deleted. In a test run the time sync, map layers and travel
 * tables are replaced by steps that do nothing, so callers need no test of their own.
 */
#include "session/home_services.h"

#include "async/unawaited_task.h"
#include "config/asset_text.h"
#include "config/device_id_service.h"
#include "config/test_run.h"
#include "endpoints/service_endpoints.h"
#include "map/static_layers.h"
#include "monitoring/monitoring.h"
#include "platform/audio/qt_speech_engine.h"
#include "seismology/shipped_travel_tables.h"
#include "services/bulletins/feed_bulletin_service.h"
#include "services/bulletins/feed_nmefc_service.h"
#include "services/bulletins/jma/jma_station_catalog.h"
#include "services/desktop/window_service.h"
#include "services/feed/catalog_feed.h"
#include "services/hypo/hypo_service.h"
#include "services/local_station/local_station_server.h"
#include "services/ntp/ntp_clock.h"
#include "services/products/moment_tensors/feed_moment_tensor_service.h"
#include "services/stations/live_station_feed.h"

namespace varnek {

namespace {

QCoro::Task<QString> loadMachineDeviceId() {
    // The temporary service lives until the end of the full expression, the wait included, so it
    // is still there when the load completes.
    const DeviceIdentity identity = co_await DeviceIdService().load();
    co_return identity.deviceId;
}

// A task that is already finished, so a caller can await the travel tables in the same way whether
// or not there is anything to load.
QCoro::Task<void> loadNothing() {
    co_return;
}

}  // namespace

HomeServices HomeServices::production() {
    HomeServices services;
    services.makeHypo = [](Clock& clock) {
        return std::make_unique<HypoService>(clock, HypoService::Options{.worker = true});
    };
    services.makeStationCatalog = [] {
        // The catalogue is given the function that reads assets, not a text already read, so
        // creating it here reads nothing.
        return std::make_unique<JmaStationCatalog>(&asset_text::read);
    };
    services.makeStationFeed = [](std::unique_ptr<CatalogFeed> feed, Clock& clock,
                                  std::function<void()> onChange) {
        return std::make_unique<LiveStationFeed>(std::move(feed), clock, std::move(onChange));
    };
    services.makeBulletins = [](std::unique_ptr<CatalogFeed> feed) {
        return std::make_unique<FeedBulletinService>(std::move(feed));
    };
    services.makeNmefc = [](std::unique_ptr<CatalogFeed> feed) {
        return std::make_unique<FeedNmefcService>(std::move(feed));
    };
    services.makeMomentTensors = [](std::unique_ptr<CatalogFeed> feed, Clock& clock) {
        return std::make_unique<FeedMomentTensorService>(std::move(feed), clock);
    };
    services.makeSpeechEngine = &qt_speech_engine::open;
    services.localStations = &LocalStationServer::instance();
    services.window = &WindowService::instance();
    services.setMonitoringOptIn = [](bool optIn) {
        Monitoring::instance().setMonitoringOptIn(optIn);
    };
    services.loadDeviceId = &loadMachineDeviceId;
    services.attachDeviceId = [](const QString& id) { Monitoring::instance().attachDeviceId(id); };
    // A test program shows the screen without a service to reach.
    const bool live = !test_run::isActive();
    services.syncServerTime = [live] {
        if (live) {
            startUnawaited(QStringLiteral("server time"), NtpClock::instance().ensureSynced());
        }
    };
    services.loadStaticLayers = [live] {
        if (live) {
            StaticLayers::instance().ensureLoaded();
        }
    };
    // Both functions have the same signature, which lets the conditional pick one pointer.
    services.loadTravelTables = live ? &travel_time::loadShippedTravelTables : &loadNothing;
    // Set in test runs too, where syncServerTime does nothing, so a reader has to expect a clock
    // that never synchronised.
    services.timeSync = &NtpClock::instance();
    services.serviceHost = ServiceEndpoints::current().serviceBase.host();
    return services;
}

}  // namespace varnek
