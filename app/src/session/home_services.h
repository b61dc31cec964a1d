#pragma once

#include <QString>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "config/settings_service.h"
#include "platform/audio/speech_engine.h"
#include "services/bulletins/bulletin_service.h"
#include "services/bulletins/nmefc_service.h"
#include "services/products/moment_tensors/moment_tensor_service.h"
#include "services/stations/station_feed.h"

namespace varnek {

class Clock;
class HypoService;
class JmaStationCatalog;
class LocalStationServer;
class NtpClock;
class WindowService;

// What the home screen's controller reaches outside its provider scope: the makers of the
// services it owns and the process-wide services it starts, tags and stops. The program runs
// on production(); tests hand in recording fakes.
struct HomeServices {
    std::function<std::unique_ptr<HypoService>(Clock&)> makeHypo;
    std::function<std::unique_ptr<JmaStationCatalog>()> makeStationCatalog;
    StationFeed::Factory makeStationFeed;
    BulletinService::Factory makeBulletins;
    NmefcService::Factory makeNmefc;
    MomentTensorService::Factory makeMomentTensors;
    SpeechEngineFactory makeSpeechEngine;
    // settings.json of the writable data folder.
    SettingsService settingsStore;

    // Process-wide: they outlive every home screen.
    LocalStationServer* localStations = nullptr;
    WindowService* window = nullptr;
    std::function<void(bool)> setMonitoringOptIn;
    std::function<QCoro::Task<QString>()> loadDeviceId;
    std::function<void(const QString&)> attachDeviceId;
    std::function<void()> syncServerTime;
    std::function<void()> loadStaticLayers;
    std::function<QCoro::Task<void>()> loadTravelTables;
    // What the status rows show of the time sync (none: never synced) and the host of the
    // makers' service in force.
    NtpClock* timeSync = nullptr;
    QString serviceHost;

    // The program's own: the process's instances, the platform's speech engine and settings
    // file. In a test program the steps that would reach the network stand back.
    static HomeServices production();
};

}  // namespace varnek
