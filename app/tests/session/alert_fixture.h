#pragma once

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

#include "config/settings.h"
#include "models/earthquake_event.h"
#include "platform/method_channel.h"
#include "reactive/provider_scope.h"
#include "services/aggregation/admin_intensity_forecast.h"
#include "services/cloud/cloud_policy.h"
#include "services/desktop/window_service.h"
#include "services/dmdata/dmdata_gateway.h"
#include "session/home_screen_state.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/fakes/fake_secure_store.h"
#include "support/fakes/home_fakes.h"
#include "support/fakes/recording_sound_output.h"
#include "support/fakes/scripted_speech_engine.h"
#include "support/qt_printers.h"
#include "support/virtual_clock.h"

namespace varnek::testing {

// A running home-screen controller on a virtual clock with the real sound player on a recording
// output (shipped sounds of 1 s, the alert 2 s), the real window service on a recorded host end,
// the real speech service on a scripted engine, and the real aggregation on a feed without
// updates; early warnings and reports reach it through the aggregation's DMDATA entries.
class AlertFixture : public ::testing::Test {
protected:
    AlertFixture();
    ~AlertFixture() override;

    // Writes the settings file (setup done, speech on unless changed) and starts the controller.
    void start(Settings settings = defaultSettings());
    static Settings defaultSettings();
    void publishPolicy(const CloudPolicy& policy);
    void changeSettings(const std::function<void(Settings&)>& change);

    // The aggregation takes DMDATA's early warnings and earthquake list from now on.
    void takeOverByDmdata();
    // An early warning report issued now.
    EarthquakeEvent eew(const QString& id, qint64 reportNum = 1) const;
    void ingest(const EarthquakeEvent& event);
    // Runs what was queued on the event loop, without moving the clock.
    static void settle();
    // settle, and lets what was sent to the speech worker reach its engine: before a check that
    // nothing (more) was spoken.
    void settleSpeech() const;
    // Waits until the engine has been handed the texts.
    bool spokenBecomes(const QStringList& texts) const;
    QStringList windowCalls() const;
    QStringList soundsStarted() const { return output->startedNames(); }
    // Lets the sound that plays end.
    void endSound() { output->finish(); }
    // The forecast the controller speaks with: over no regions, so never ready, unless the test
    // set shippedForecast before its first read.
    AdminIntensityForecast& regionalForecast();

    QTemporaryDir dir;
    VirtualClock clock;
    MethodChannelRegistry channels;
    WindowService window{clock, channels};
    std::shared_ptr<FakeSecureStore> store = std::make_shared<FakeSecureStore>();
    RecordingHome home{dir.path(), store, window};
    RecordingWindowHost host{home.log, channels};
    EngineScript speech;
    ProviderScope scope;
    bool shippedForecast = false;
    RecordingSoundOutput* output = nullptr;
    DmdataGateway::FeedCallback deliverDmdata;
    std::unique_ptr<HomeScreenState> state;
};

}  // namespace varnek::testing
