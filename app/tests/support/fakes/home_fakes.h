#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "clock/clock.h"
#include "platform/method_channel.h"
#include "plugins/plugin_runtime.h"
#include "services/bulletins/bulletin_service.h"
#include "services/bulletins/jma/jma_station_catalog.h"
#include "services/bulletins/nmefc_service.h"
#include "services/dmdata/dmdata_gateway.h"
#include "services/hypo/hypo_service.h"
#include "services/local_station/local_station_server.h"
#include "services/products/moment_tensors/moment_tensor_service.h"
#include "services/stations/station_feed.h"
#include "session/home_services.h"

namespace varnek::testing {

// One list of calls shared by every fake, so that a test sees their order across services.
using CallLog = std::shared_ptr<QStringList>;

// The real service, run inside each call on the test's clock, with its calls logged.
class RecordingHypoService final : public HypoService {
public:
    RecordingHypoService(CallLog log, Clock& clock) : HypoService(clock), m_log(std::move(log)) {}
    void ingest(const QList<Station>& stations) override;
    void reset() override;
    void dispose() override;

private:
    CallLog m_log;
};

// The real catalogue on a small station list of the names the home tests' reports carry; its
// loader logs "catalog.ensureLoaded".
std::unique_ptr<JmaStationCatalog> recordingStationCatalog(CallLog log);

class RecordingStationFeed final : public StationFeed {
public:
    RecordingStationFeed(CallLog log, std::function<void()> changed)
        : onChange(std::move(changed)), m_log(std::move(log)) {}
    void setEnabled(bool enabled) override;
    bool enabled() const override { return m_enabled; }
    std::optional<StationSourceFrame> frame(const QString& key) const override;
    std::optional<QString> error(const QString&) const override { return std::nullopt; }
    void dispose() override { m_log->append(QStringLiteral("stationFeed.dispose")); }

    QMap<QString, StationSourceFrame> frames;
    // The owner's callback, for a test to tell it that the frames changed.
    std::function<void()> onChange;

private:
    CallLog m_log;
    bool m_enabled = false;
};

// One scripted fetch: answered with value, or failed with CloudError(*failure), after delayMs
// of the script's clock. Read when the answer is given, so a test may change it meanwhile.
template <class T>
struct ScriptedFetch {
    T value{};
    std::optional<QString> failure{};
    qint64 delayMs = 0;
};

// What the product fakes answer; shared by every controller's fakes.
struct ProductScript {
    Clock* clock = nullptr;  // needed for delays
    ScriptedFetch<QList<TsunamiAlert>> jmaTsunami;
    ScriptedFetch<NoaaFetch> noaa;
    ScriptedFetch<QList<JmaXmlReport>> reports;
    ScriptedFetch<QList<TsunamiAlert>> nmefc;
};
using ProductScriptPtr = std::shared_ptr<ProductScript>;

class RecordingBulletins final : public BulletinService {
public:
    RecordingBulletins(CallLog log, ProductScriptPtr script)
        : m_log(std::move(log)), m_script(std::move(script)) {}
    QCoro::Task<QList<TsunamiAlert>> fetchJmaTsunami() override;
    QCoro::Task<NoaaFetch> fetchNoaa(bool includeCancelled) override;
    QCoro::Task<QList<JmaXmlReport>> fetchJmaReports() override;
    void dispose() override { m_log->append(QStringLiteral("bulletins.dispose")); }

private:
    CallLog m_log;
    ProductScriptPtr m_script;
};

class RecordingNmefc final : public NmefcService {
public:
    RecordingNmefc(CallLog log, ProductScriptPtr script)
        : m_log(std::move(log)), m_script(std::move(script)) {}
    QCoro::Task<QList<TsunamiAlert>> fetchAlerts(bool coastalRows) override;
    void dispose() override { m_log->append(QStringLiteral("nmefc.dispose")); }

private:
    CallLog m_log;
    ProductScriptPtr m_script;
};

class RecordingMomentTensors final : public MomentTensorService {
public:
    explicit RecordingMomentTensors(CallLog log) : m_log(std::move(log)) {}
    // No solutions and no image: the home screen only owns and disposes the service.
    QCoro::Task<QList<MomentTensorSolution>> fetch(bool) override {
        m_log->append(QStringLiteral("momentTensors.fetch"));
        co_return QList<MomentTensorSolution>();
    }
    QCoro::Task<QByteArray> fetchOfficialBeachball(qint64) override {
        m_log->append(QStringLiteral("momentTensors.beachball"));
        co_return QByteArray();
    }
    void dispose() override { m_log->append(QStringLiteral("momentTensors.dispose")); }

private:
    CallLog m_log;
};

class RecordingLocalStationServer final : public LocalStationServer {
public:
    explicit RecordingLocalStationServer(CallLog log) : m_log(std::move(log)) {}
    QCoro::Task<void> start() override;
    void stop() override;
    void dispose() override { m_log->append(QStringLiteral("localStations.dispose")); }
    bool isRunning() const override { return m_running; }
    std::optional<QString> error() const override { return errorValue; }
    int clients() const override { return clientsValue; }
    LocalStationSnapshot snapshot() const override { return snapshotValue; }
    QString url() const override { return urlValue; }

    // Set these, then emit changed() as the server would; start() and stop() set running.
    LocalStationSnapshot snapshotValue;
    QString urlValue;
    std::optional<QString> errorValue;
    int clientsValue = 0;

private:
    CallLog m_log;
    bool m_running = false;
};

class RecordingPluginRuntime final : public PluginRuntime {
public:
    explicit RecordingPluginRuntime(CallLog log) : m_log(std::move(log)) {}
    QCoro::Task<void> start() override;
    QCoro::Task<void> setCloudEnabled(bool enabled) override;
    bool cloudEnabled() const override { return m_cloudEnabled; }
    bool started() const override { return false; }
    const QList<InstalledPlugin>& plugins() const override { return m_plugins; }
    const InsertionOrderedMap<PluginState>& states() const override { return m_states; }
    std::shared_ptr<const PluginSnapshot> sharedSnapshot() const override { return m_snapshot; }
    // The operations of the plugin page only record their call ("plugins.refresh id").
    QCoro::Task<void> discover() override;
    QCoro::Task<InstalledPlugin> installPackage(QString packageFile,
                                                std::optional<PluginManifest> agreedTo) override;
    QCoro::Task<void> uninstall(QString id) override;
    QCoro::Task<QString> exportPackage(QString id) override;
    QCoro::Task<void> reload() override;
    QCoro::Task<void> refresh(QString id) override;
    QCoro::Task<void> setEnabled(QString id, bool enabled) override;
    QCoro::Task<void> setConfig(QString id, nlohmann::ordered_json values) override;
    bool needsConsent(const QString& /*id*/) const override { return false; }
    QCoro::Task<void> grantConsent(QString id) override;

    // When set, start() fails with it.
    std::optional<QString> startFailure;

private:
    CallLog m_log;
    bool m_cloudEnabled = true;
    QList<InstalledPlugin> m_plugins;
    InsertionOrderedMap<PluginState> m_states;
    std::shared_ptr<const PluginSnapshot> m_snapshot = std::make_shared<const PluginSnapshot>();
};

// The DMDATA client end: records initialisation and every configuration ("dmdata.configure
// 1,0,1,1" for enabled, earthquake, EEW and tsunami take-over). Initialisation completes after
// initializeMs of the clock when given one. Holds the tsunami alerts and reports a test gives it.
class RecordingDmdataGateway final : public DmdataGateway {
public:
    RecordingDmdataGateway(CallLog log, StatusCallback onStatus, Clock* clock = nullptr,
                           qint64 initializeMs = 0);
    ~RecordingDmdataGateway() override;

    QCoro::Task<void> initialize() override;
    QCoro::Task<void> configure(bool enabled, bool takeoverEarthquake, bool takeoverEew,
                                bool takeoverTsunami) override;
    DmdataStatus status() const override;
    QList<TsunamiAlert> tsunamiAlerts() const override { return tsunami; }
    QList<JmaXmlReport> reports() const override { return jmaReports; }
    DmdataArbiter& arbiter() override;
    DmdataAuth& auth() override;
    DmdataApi& api() override;
    QCoro::Task<void> completeOAuth(const DmdataOAuthSession& session,
                                    const QString& code) override;
    QCoro::Task<void> bindApiKey(const QString& apiKey) override;
    QCoro::Task<void> unbind() override;

    // What the client holds as received.
    QList<TsunamiAlert> tsunami;
    QList<JmaXmlReport> jmaReports;

private:
    CallLog m_log;
    Clock* m_clock;
    qint64 m_initializeMs;
    std::unique_ptr<DmdataGateway> m_inner;
};

// The host program's end of the window channel: logs "window.<method> <argument>" and answers
// true; onCall runs first, for a test to look at the world when a call arrives.
class RecordingWindowHost {
public:
    RecordingWindowHost(CallLog log, MethodChannelRegistry& registry);

    // Sends one of the host's calls (onTrayQuit, onTrayOpen) to the module.
    void send(const char* method);

    std::function<void(const QString& method)> onCall;

private:
    CallLog m_log;
    MethodChannel m_channel;
};

// Home services whose every call lands in one log: the process-wide steps as "monitoring.optIn
// 1", "deviceId.load", "deviceId.attach VK-...", "ntp.sync", "travel.load", "staticLayers.load";
// the services as their fakes name them. The window service is the caller's (a real one on a
// scripted host end); settings.json goes to settingsDir.
struct RecordingHome {
    RecordingHome(QString settingsDir, std::shared_ptr<SecureStore> secureStore,
                  WindowService& window);

    HomeServices services();
    // The secure store that the settings of later controllers are loaded with.
    void useSecureStore(std::shared_ptr<SecureStore> store) { m_secureStore = std::move(store); }

    CallLog log = std::make_shared<QStringList>();
    RecordingLocalStationServer localStations{log};
    // The fakes the last controller was given, for tests to drive; owned by the controller.
    RecordingHypoService* hypo = nullptr;
    RecordingStationFeed* stationFeed = nullptr;
    // What the product fakes answer.
    ProductScriptPtr products = std::make_shared<ProductScript>();

private:
    QString m_settingsDir;
    std::shared_ptr<SecureStore> m_secureStore;
    WindowService& m_window;
};

}  // namespace varnek::testing
