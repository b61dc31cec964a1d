#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "async/unawaited_task.h"
#include "config/settings.h"
#include "models/lat_lng.h"
#include "models/tsunami_alert.h"
#include "services/cloud/cloud_policy.h"
#include "session/alert_speech.h"
#include "session/bulletin_polls.h"
#include "session/home_layout.h"
#include "session/home_services.h"
#include "session/session_context.h"
#include "session/station_merge.h"

namespace varnek {

class AggregationService;
class AlertSounds;
class AudioService;
class ClockTimer;
class LocalStationServer;
class MomentTensorService;
class ObsRecorder;
class PluginRuntime;
class ProviderScope;
class QuakeFeeds;
class TtsService;
struct CloudState;

// The controller of the running program behind the home screen: it owns the long-lived services,
// starts them in a fixed order once made, drives all periodic work from its own timers, takes
// every alert, follows the makers' policy without touching the user's stored settings, and stops
// what it started when the screen goes. Made per sign-in: the sign-in gate makes a new home
// screen, and with it a new controller, each time it shows one.
//
// The work is done by its parts, each with one job: the earthquake feeds (QuakeFeeds), the
// stations (StationMerge), the bulletin polls (BulletinPolls), alerts and sound (AlertSounds),
// speech and recording (AlertSpeech) and the screen's overlays and map state (HomeLayout). This
// object makes them, starts them in order, applies settings and policy to all of them, and
// reports their health.
class HomeScreenState : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kStationCommitMs = StationMerge::kCommitMs;
    static constexpr qint64 kStatusMs = 2'000;
    static constexpr qint64 kTsunamiPollMs = BulletinPolls::kTsunamiPollMs;
    static constexpr qint64 kJmaXmlPollMs = BulletinPolls::kJmaXmlPollMs;
    static constexpr qint64 kObsDebounceMs = AlertSpeech::kObsDebounceMs;

    // Registers the listeners, builds the first aggregation and starts the start-up without
    // waiting for it.
    HomeScreenState(ProviderScope& scope, HomeServices services, QObject* parent = nullptr);
    ~HomeScreenState() override;

    // Stops every timer, listener and service this controller started; on a required update
    // or a restriction also the LAN station server, the plugins and DMDATA. Idempotent.
    void dispose();

    // Completion of the setup wizard, with the settings it produced: applied at once, then
    // saved; the wizard closes once the file is written or the user carries on without it.
    QCoro::Task<void> finishWizard(Settings settings);
    // How every save of the user's settings shows its failure (the wizard's, the home point's,
    // the map's overlays', an import's): the screen passes in a save that shows its failure
    // notice and retries; without one they are saved once and a failure is logged.
    void setSettingsSave(SessionContext::SettingsSave save) {
        m_session.setSettingsSave(std::move(save));
    }
    // The first-run wizard is shown until setup has been done once.
    static bool shouldShowInitialSetupWizard(const Settings& settings);
    // Re-applies and saves the current settings (after an import, or the DMDATA page's save).
    void applySavedSettings();
    QCoro::Task<void> applyDmdataSettings(Settings settings);

    // The user's settings with every setting of a paused feature or source switched off.
    Settings effectiveSettings(const Settings& settings) const {
        return m_session.effectiveSettings(settings);
    }
    // effectiveSettings of the current settings.
    Settings runtimeSettings() const { return m_session.runtimeSettings(); }
    // The policy allows the feature "stations" and the source.
    static bool stations(const CloudPolicy& policy, const QString& sourceId) {
        return SessionContext::stations(policy, sourceId);
    }

    bool ready() const { return m_session.ready(); }
    bool mounted() const { return m_session.mounted(); }

    // Overlay flags that the desktop layout shows and sets.
    bool showWizard() const { return m_layout->showWizard(); }
    void setShowWizard(bool show) { m_layout->setShowWizard(show); }
    bool settingsOpen() const { return m_layout->settingsOpen(); }
    void setSettingsOpen(bool open) { m_layout->setSettingsOpen(open); }
    bool sidebarHidden() const { return m_layout->sidebarHidden(); }
    void setSidebarHidden(bool hidden) { m_layout->setSidebarHidden(hidden); }
    bool picking() const { return m_layout->picking(); }
    void setPicking(bool picking) { m_layout->setPicking(picking); }

    // The services, for the views that show them; null once disposed or before first use.
    AggregationService* aggregation() const;
    ObsRecorder& obs() const { return m_speech->obs(); }
    TtsService& tts() const { return m_speech->tts(); }
    MomentTensorService* momentTensors();

    // What the desktop layout asks of the controller.
    // The settings overlay's save: stores the settings as the user has them and applies them;
    // the overlay closes once they are written. Answers why nothing was written.
    QCoro::Task<SettingsService::SaveFailure> saveSettings();
    // Closes the settings overlay and shows the setup wizard.
    void startWizard();
    // Speech follows the effective settings of the moment.
    void refreshTts();
    AudioService& soundPlayer() { return m_session.audio(); }

    // Map page and home-location picking.
    void startPicking() { m_layout->startPicking(); }
    void cancelPicking() { m_layout->cancelPicking(); }
    void onLocationPicked(LatLng point) { m_layout->onLocationPicked(point); }
    QString guessPlaceName(LatLng point) const { return m_layout->guessPlaceName(point); }
    void setMapOverlay(const std::function<Settings(Settings)>& change) {
        m_layout->setMapOverlay(change);
    }
    // The process's LAN station server, whose card the map shows.
    LocalStationServer& localStations() const { return *m_session.services().localStations; }
    // The user's switch for that server, saved without waiting; the server follows it.
    void setLocalStationEnabled(bool enabled);

    // For the screen's listener on the drill state, whenever the drill's tsunami alerts change.
    // Speaks the drill's bulletin once per alert set; plays no sound.
    void speakTsunamiDrill();
    // The NOAA messages as tsunami-page rows, in the interface language; the page rebuilds on
    // every change of noaaTsunamiProvider.
    QList<TsunamiAlert> noaaPanelAlerts() const { return m_polls->noaaPanelAlerts(); }

Q_SIGNALS:
    // A flag of the layout changed: the screen rebuilds.
    void layoutChanged();

private:
    // Start-up and teardown (home_screen_state.cpp).
    void listenToProviders();
    QCoro::Task<void> bootstrap();
    // Runs one step of the start-up; a step that throws is logged and shown, the start-up goes
    // on.
    void startupStep(const QString& name, const std::function<void()>& step);
    void reportStartupFailure(const QString& name, const std::exception& error);
    TaskFailureReport startupFailureReport(const QString& name);
    void onCloudState(const std::shared_ptr<const CloudState>& next);
    void onSettings(const std::shared_ptr<const Settings>& next);
    void initWindow(const Settings& settings);
    QCoro::Task<void> loadTravelTable();
    QCoro::Task<void> loadDeviceId();
    QCoro::Task<void> startPlugins();
    void subscribePlugins();
    PluginRuntime& pluginRuntime();

    // Settings and policy (home_screen_state_settings.cpp).
    // Every part follows the effective settings: sound, speech, stations, the layer timers.
    void restartLayerTimers(const Settings& settings);
    void applyCloudPolicy(const std::optional<CloudPolicy>& previous, const CloudPolicy& next);
    // The LAN server listens on the user's network only while the user has switched it on and
    // the policy allows the phone station; otherwise it is stopped.
    void syncLocalStationServer(const Settings& effective);

    // Source status rows (home_screen_state_status.cpp).
    void publishSourceStatus();
    void reportPluginStatus();

    SessionContext m_session;

    // The parts, made in the order their timers settle ties in.
    std::unique_ptr<StationMerge> m_stations;
    std::unique_ptr<ClockTimer> m_statusTimer;
    std::unique_ptr<BulletinPolls> m_polls;
    std::unique_ptr<AlertSpeech> m_speech;
    std::unique_ptr<AlertSounds> m_sounds;
    std::unique_ptr<QuakeFeeds> m_feeds;
    std::unique_ptr<HomeLayout> m_layout;
    std::unique_ptr<MomentTensorService> m_momentTensors;
    QMetaObject::Connection m_pluginSubscription;

    // Listener state.
    std::shared_ptr<const CloudState> m_cloud;
    std::shared_ptr<const Settings> m_settings;
};

}  // namespace varnek
