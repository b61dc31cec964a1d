#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "config/settings.h"
#include "models/earthquake_event.h"
#include "models/lat_lng.h"
#include "models/station.h"
#include "services/cloud/cloud_policy.h"
#include "services/obs/obs_config.h"
#include "services/sound/alert_sound_state.h"
#include "services/sound/sound_id.h"
#include "session/home_services.h"
#include "state/sources/dmdata_controller.h"

namespace varnek {

class AggregationService;
class AudioService;
class BulletinService;
class ClockTimer;
class DmdataController;
class HypoService;
class JmaStationCatalog;
class LocalStationServer;
class MomentTensorService;
class NmefcService;
class ObsRecorder;
class PluginRuntime;
class ProviderScope;
class StationFeed;
class TtsService;
struct DmdataFeed;

// The controller of the running program behind the home screen: it owns the long-lived services,
// starts them in a fixed order once made, drives all periodic work from its own timers, takes
// every alert, follows the makers' policy without touching the user's stored settings, and stops
// what it started when the screen goes. Made per sign-in: the sign-in gate makes a new home
// screen, and with it a new controller, each time it shows one.
//
// Every decision is taken on effectiveSettings(): the user's settings with whatever the policy
// pauses switched off. Saves always write the user's own settings.
class HomeScreenState : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kStationCommitMs = 1'000;
    static constexpr qint64 kStatusMs = 2'000;
    static constexpr qint64 kTsunamiPollMs = 30'000;
    static constexpr qint64 kJmaXmlPollMs = 60'000;
    static constexpr qint64 kObsDebounceMs = 800;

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
    // How finishWizard saves the wizard's settings: the screen passes in a save that shows its
    // failure notice and retries; without one they are saved once.
    using WizardSave = std::function<QCoro::Task<bool>(SettingsService store, Settings settings)>;
    void setWizardSave(WizardSave save) { m_wizardSave = std::move(save); }
    // The first-run wizard is shown until setup has been done once.
    static bool shouldShowInitialSetupWizard(const Settings& settings);
    // Re-applies and saves the current settings (after an import, or the DMDATA page's save).
    void applySavedSettings();
    QCoro::Task<void> applyDmdataSettings(Settings settings);

    // The user's settings with every setting of a paused feature or source switched off.
    Settings effectiveSettings(const Settings& settings) const;
    // effectiveSettings of the current settings.
    Settings runtimeSettings() const;
    // The policy allows the feature "stations" and the source.
    static bool stations(const CloudPolicy& policy, const QString& sourceId);

    bool ready() const { return m_ready; }
    bool mounted() const { return !m_disposed; }

    // Overlay flags that the desktop layout shows and sets.
    bool showWizard() const { return m_showWizard; }
    void setShowWizard(bool show);
    bool settingsOpen() const { return m_settingsOpen; }
    void setSettingsOpen(bool open);
    bool sidebarHidden() const { return m_sidebarHidden; }
    void setSidebarHidden(bool hidden);
    bool picking() const { return m_picking; }
    void setPicking(bool picking);

    // The services, for the views that show them; null once disposed or before first use.
    AggregationService* aggregation() const { return m_agg.get(); }
    ObsRecorder& obs() const { return *m_obs; }
    TtsService& tts() const { return *m_tts; }
    MomentTensorService* momentTensors();

    // What the desktop layout asks of the controller (home_screen_state_layout.cpp).
    // The settings overlay's save: stores the settings as the user has them and applies them;
    // the overlay closes once they are written. Answers why nothing was written.
    QCoro::Task<SettingsService::SaveFailure> saveSettings();
    // Closes the settings overlay and shows the setup wizard.
    void startWizard();
    // Speech follows the effective settings of the moment.
    void refreshTts();
    AudioService& soundPlayer() { return audio(); }

    // Map page and home-location picking (home_screen_state_map.cpp).
    // Picking replaces the settings overlay and gives it back when it ends, in one rebuild.
    void startPicking();
    void cancelPicking();
    // Stores the point as the home location with the nearest city's name; a point far from
    // every city keeps the old name.
    void onLocationPicked(LatLng point);
    // The nearest city within reach, or "" (also while the city list is not loaded).
    QString guessPlaceName(LatLng point) const;
    // Applies change to the current settings and saves the result without waiting.
    void setMapOverlay(const std::function<Settings(Settings)>& change);
    // The process's LAN station server, whose card the map shows.
    LocalStationServer& localStations() const { return *m_services.localStations; }

    // Bulletin polls: for the screen's listener on the drill state, whenever the drill's tsunami
    // alerts change. Speaks the drill's bulletin once per alert set; plays no sound.
    void speakTsunamiDrill();
    // The NOAA messages as tsunami-page rows, in the interface language; the page rebuilds on
    // every change of noaaTsunamiProvider.
    QList<TsunamiAlert> noaaPanelAlerts() const;

Q_SIGNALS:
    // A flag of the layout changed: the screen rebuilds.
    void layoutChanged();

private:
    // Start-up and teardown (home_screen_state.cpp).
    void listenToProviders();
    QCoro::Task<void> bootstrap();
    void restartLayerTimers(const Settings& settings);
    void initWindow(const Settings& settings);
    QCoro::Task<void> loadTravelTable();
    QCoro::Task<void> loadDeviceId();
    QCoro::Task<void> startPlugins();
    void subscribeHypo();
    void subscribePlugins();
    void onCloudState(const std::shared_ptr<const CloudState>& next);
    void onSettings(const std::shared_ptr<const Settings>& next);
    void scheduleObsConfigure(const Settings& settings);
    void setSoundEnabled(bool enabled);
    void restartTimer(ClockTimer& timer, qint64 intervalMs);
    AudioService& audio();
    PluginRuntime& pluginRuntime();

    // Policy gating (home_screen_state_policy.cpp).
    CloudPolicy policy() const;
    void applyTts(const Settings& settings);
    void applyCloudPolicy(const std::optional<CloudPolicy>& previous, const CloudPolicy& next);

    // Alert pipeline (home_screen_state_alerts.cpp).
    // A report key ("<id>_<report number>") set beyond this many is emptied.
    static constexpr qsizetype kPlayedQuakeKeysLimit = 512;
    // Speech starts this long after the sound's guard or exclusive window.
    static constexpr qint64 kSpeechGapMs = 150;
    // A deferred announcement is tried again at most this often, then dropped.
    static constexpr int kSpeechRetries = 4;
    struct PendingSpeech {
        QString text;
        bool urgent = false;
        int retries = 0;
        int seq = 0;            // m_speechSeq when it was deferred
        bool replaced = false;  // a later report's announcement took its place while it waited
    };
    std::unique_ptr<AggregationService> newAggregation(const CloudPolicy& policy);
    void startAggregation();
    void onAggregationUpdate(const QList<EarthquakeEvent>& events,
                             const QList<EarthquakeEvent>& active);
    void onDmdataFeed(const DmdataFeed& feed);
    QList<EarthquakeEvent> visibleActiveEvents() const;
    QList<EarthquakeEvent> pluginEvents() const;
    QList<EarthquakeEvent> pluginEewEvents() const;
    void refreshPluginEvents();
    void playEventSounds(const QList<EarthquakeEvent>& events);
    QCoro::Task<void> soundEew(EarthquakeEvent event);
    QCoro::Task<void> soundQuakeInfo(EarthquakeEvent event, double threshold);
    void afterEewSound(const EarthquakeEvent& event, SoundId sound);
    void raiseForAlert(const QString& reason);
    void speakStation(const StationSoundResult& result);
    qint64 audioWaitMs();
    void speakAfterSound(const QString& text, bool urgent = false, int retries = 0);
    void onSpeechTimer();
    void speak(const QString& text, bool urgent);
    void syncObs();

    // Station merge (home_screen_state_stations.cpp).
    void applyRemoteStations();
    void commitStations();
    StationFeed& stationFeed();
    QList<Station> allStations() const;
    QList<Station> localStationRows() const;
    QList<Station> pluginStations() const;
    QList<Station> activePluginStations() const;

    // Bulletin and tsunami polls (home_screen_state_polls.cpp).
    QCoro::Task<void> pollTsunami();
    QCoro::Task<void> pollJmaXml();
    void publishObservedIntensity(const QList<JmaXmlReport>& reports);
    BulletinService& bulletins();
    NmefcService& nmefc();
    QCoro::Task<void> pollNoaa();
    void speakTsunamiObservation(const QList<TsunamiAlert>& alerts);
    QCoro::Task<void> soundTsunami(QList<TsunamiAlert> alerts);
    void afterTsunamiSound(const TsunamiSoundResult& result, const QList<TsunamiAlert>& published);

    // Source status rows (home_screen_state_status.cpp).
    void publishSourceStatus();
    void reportPluginStatus();

    ProviderScope& m_scope;
    HomeServices m_services;
    WizardSave m_wizardSave;

    // Owned, made with the controller.
    std::unique_ptr<HypoService> m_hypo;
    std::shared_ptr<JmaStationCatalog> m_stationCatalog;  // shared with its load
    std::unique_ptr<TtsService> m_tts;
    std::unique_ptr<ObsRecorder> m_obs;
    QSet<QString> m_playedQuakeKeys;

    // Read or made later.
    DmdataController* m_dmdata = nullptr;  // the provider's
    std::unique_ptr<AggregationService> m_agg;
    AudioService* m_audio = nullptr;  // the provider's; disposed here
    std::unique_ptr<StationFeed> m_stationFeed;
    std::unique_ptr<BulletinService> m_bulletins;
    std::unique_ptr<NmefcService> m_nmefc;
    std::unique_ptr<MomentTensorService> m_momentTensors;

    bool m_ready = false;
    bool m_disposed = false;
    bool m_settingsOpen = false;
    bool m_sidebarHidden = false;
    bool m_showWizard = false;
    bool m_picking = false;
    QList<EarthquakeEvent> m_active;
    QList<Station> m_knetStations;
    QList<Station> m_snetStations;
    QList<Station> m_palertStations;
    QList<Station> m_kmaStations;
    QList<Station> m_seisjsStations;
    std::optional<qint64> m_nmefcOkAt;  // ms since the epoch
    std::optional<qint64> m_jmaTsunamiOkAt;
    std::optional<qint64> m_jmaXmlOkAt;
    std::optional<qint64> m_noaaAt;
    std::optional<QString> m_nmefcError;
    std::optional<QString> m_jmaTsunamiError;
    std::optional<QString> m_noaaError;
    std::optional<QString> m_jmaXmlError;
    int m_nmefcCount = 0;
    int m_jmaTsunamiCount = 0;
    int m_noaaCount = 0;
    int m_jmaXmlCount = 0;
    bool m_tsunamiBusy = false;
    bool m_noaaBusy = false;
    bool m_jmaXmlBusy = false;
    int m_speechSeq = 0;
    QString m_lastDrillSpeechKey;

    std::unique_ptr<ClockTimer> m_stationTimer;
    std::unique_ptr<ClockTimer> m_statusTimer;
    std::unique_ptr<ClockTimer> m_jmaXmlTimer;
    std::unique_ptr<ClockTimer> m_tsunamiTimer;
    std::unique_ptr<ClockTimer> m_obsDebounce;
    std::unique_ptr<ClockTimer> m_speechTimer;
    QMetaObject::Connection m_hypoSubscription;
    QMetaObject::Connection m_shakeBoxSubscription;
    QMetaObject::Connection m_pluginSubscription;

    // Listener state.
    std::shared_ptr<const CloudState> m_cloud;
    std::shared_ptr<const Settings> m_settings;
    std::optional<ObsConfig> m_pendingObs;
    DmdataFeedListener m_dmdataFeedListener;
    std::optional<PendingSpeech> m_pendingSpeech;  // the announcement m_speechTimer waits for

    // Bulletin polls: what a failing source keeps showing, and the observations spoken.
    // The alerts of the last successful NMEFC or JMA fetch stand in for a failed one, so one
    // failure neither lifts a warning nor sounds it anew at the next success.
    QList<TsunamiAlert> m_nmefcHeld;
    QList<TsunamiAlert> m_jmaTsunamiHeld;
    // Keys of the observations spoken that are still listed: two bulletins in force are each
    // spoken once, not in turns.
    QSet<QString> m_spokenObservationKeys;
};

}  // namespace varnek
