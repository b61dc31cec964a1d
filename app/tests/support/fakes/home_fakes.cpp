/*
 * Stands in for the services around a home controller and writes many of their calls into one
 * shared list of strings. Bulletin and NMEFC fetches answer from a shared script, while
 * RecordingHypoService and RecordingDmdataGateway pass calls on to a working implementation after
 * logging them. RecordingHome::services() ties the fakes together: the factories and callbacks it
 * returns refer back to the RecordingHome, which must therefore outlive them and whatever still
 * uses its local station server.
 */
#include "support/fakes/home_fakes.h"

#include <stdexcept>

#include "platform/window_channel.h"
#include "services/cloud/cloud_error.h"
#include "services/feed/catalog_feed.h"
#include "services/unavailable/unavailable_dmdata_gateway.h"

namespace varnek::testing {

namespace {

QString flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// No synthesiser: the speech service reports itself unavailable, as on a desktop without one.
class NoSpeechEngine final : public SpeechEngine {
public:
    bool available() const override { return false; }
    QString failure() const override { return QStringLiteral("no engine in tests"); }
    QList<SpeechVoice> voices() const override { return {}; }
    void speak(const SpeechRequest&, bool) override {}
    void purge() override {}
};

}  // namespace

// The entry holds the number of stations, not the stations: a list of three gives "hypo.ingest 3".
// It is logged before the base class runs, so entries caused by the real work come after it.
void RecordingHypoService::ingest(const QList<Station>& stations) {
    m_log->append(QStringLiteral("hypo.ingest %1").arg(stations.size()));
    HypoService::ingest(stations);
}

void RecordingHypoService::reset() {
    m_log->append(QStringLiteral("hypo.reset"));
    HypoService::reset();
}

void RecordingHypoService::dispose() {
    m_log->append(QStringLiteral("hypo.dispose"));
    HypoService::dispose();
}

std::unique_ptr<JmaStationCatalog> recordingStationCatalog(CallLog log) {
    return std::make_unique<JmaStationCatalog>([log](QString) -> QCoro::Task<QString> {
        // Logged when the loader runs, not when the catalogue is built. The loader ignores its
        // argument and gives the same two stations each time.
        log->append(QStringLiteral("catalog.ensureLoaded"));
        co_return QStringLiteral(R"([{"name":"石巻市","lat":38.43,"lon":141.30},)"
                                 R"({"name":"輪島市","lat":37.39,"lon":136.90}])");
    });
}

void RecordingStationFeed::setEnabled(bool enabled) {
    // Only a change is logged. The feed starts disabled, so a first setEnabled(false) leaves no
    // entry, and neither does a repeated setEnabled(true).
    if (enabled != m_enabled) {
        m_enabled = enabled;
        m_log->append(QStringLiteral("stationFeed.setEnabled ") + flag(enabled));
    }
}

// The caller gets a copy: a frame the test changes afterwards is seen only by asking again. An
// unknown key gives nullopt.
std::optional<StationSourceFrame> RecordingStationFeed::frame(const QString& key) const {
    const auto found = frames.find(key);
    return found == frames.end() ? std::nullopt : std::optional(*found);
}

namespace {

// Holds only the script, never the fake: the controller may drop the fake while it waits.
template <class T>
QCoro::Task<T> scriptedAnswer(ProductScriptPtr script, ScriptedFetch<T> ProductScript::*fetch) {
    // The member pointer picks one product's entry, so one function serves all four fetches. The
    // delay is read once, before the wait; changing delayMs during the wait does not alter it.
    // With a delay of 0 the clock is not touched and may be null.
    if (const qint64 delay = (*script.*fetch).delayMs; delay > 0) {
        co_await script->clock->sleep(delay);
    }
    const ScriptedFetch<T>& scripted = *script.*fetch;
    // A failure wins over value when both are set. It is not cleared here, so later fetches of the
    // same product fail as well until the test resets it.
    if (scripted.failure) {
        throw CloudError(*scripted.failure);
    }
    co_return T(scripted.value);  // a copy: co_return would move the script's value
}

}  // namespace

// This and the three fetches below are plain functions rather than coroutines: the entry is logged
// at the call, before any delay, and no coroutine frame refers to the fake.
QCoro::Task<QList<TsunamiAlert>> RecordingBulletins::fetchJmaTsunami() {
    m_log->append(QStringLiteral("bulletins.fetchJmaTsunami"));
    return scriptedAnswer(m_script, &ProductScript::jmaTsunami);
}

QCoro::Task<NoaaFetch> RecordingBulletins::fetchNoaa(bool includeCancelled) {
    m_log->append(QStringLiteral("bulletins.fetchNoaa ") + flag(includeCancelled));
    return scriptedAnswer(m_script, &ProductScript::noaa);
}

QCoro::Task<QList<JmaXmlReport>> RecordingBulletins::fetchJmaReports() {
    m_log->append(QStringLiteral("bulletins.fetchJmaReports"));
    return scriptedAnswer(m_script, &ProductScript::reports);
}

QCoro::Task<QList<TsunamiAlert>> RecordingNmefc::fetchAlerts(bool coastalRows) {
    m_log->append(QStringLiteral("nmefc.fetchAlerts ") + flag(coastalRows));
    return scriptedAnswer(m_script, &ProductScript::nmefc);
}

QCoro::Task<void> RecordingLocalStationServer::start() {
    m_log->append(QStringLiteral("localStation.start"));
    m_running = true;
    co_return;
}

void RecordingLocalStationServer::stop() {
    m_log->append(QStringLiteral("localStation.stop"));
    m_running = false;
}

QCoro::Task<void> RecordingPluginRuntime::start() {
    m_log->append(QStringLiteral("plugins.start"));
    // The exception is thrown inside the coroutine, so it reaches the caller where the task is
    // awaited, not at the call itself. The entry is already logged by then.
    if (startFailure) {
        throw std::runtime_error(startFailure->toStdString());
    }
    co_return;
}

QCoro::Task<void> RecordingPluginRuntime::setCloudEnabled(bool enabled) {
    m_log->append(QStringLiteral("plugins.setCloudEnabled ") + flag(enabled));
    // A call that changes nothing is still logged. As m_cloudEnabled begins true, a first
    // setCloudEnabled(true) ends here without start().
    if (enabled == m_cloudEnabled) {
        co_return;
    }
    // Set before start() is awaited: if startFailure makes that throw, cloud stays enabled and a
    // second setCloudEnabled(true) does not try again. A successful switch from off to on logs
    // "plugins.setCloudEnabled 1", then "plugins.start".
    m_cloudEnabled = enabled;
    if (enabled) {
        co_await start();
    } else {
        // Listeners that ask cloudEnabled() while handling this already see false.
        Q_EMIT changes({PluginRuntimeEventKind::reloaded, {}});
    }
}

QCoro::Task<void> RecordingPluginRuntime::discover() {
    m_log->append(QStringLiteral("plugins.discover"));
    co_return;
}

QCoro::Task<InstalledPlugin> RecordingPluginRuntime::installPackage(
    QString packageFile, std::optional<PluginManifest> agreedTo) {
    // Only the presence of a manifest is logged, not its content: "plugins.installPackage a.zip
    // agreed" with one, "plugins.installPackage a.zip" without.
    m_log->append(QStringLiteral("plugins.installPackage ") + packageFile +
                  (agreedTo ? QStringLiteral(" agreed") : QString()));
    co_return InstalledPlugin{};
}

QCoro::Task<void> RecordingPluginRuntime::uninstall(QString id) {
    m_log->append(QStringLiteral("plugins.uninstall ") + id);
    co_return;
}

QCoro::Task<QString> RecordingPluginRuntime::exportPackage(QString id) {
    m_log->append(QStringLiteral("plugins.exportPackage ") + id);
    co_return QString();
}

QCoro::Task<void> RecordingPluginRuntime::reload() {
    m_log->append(QStringLiteral("plugins.reload"));
    co_return;
}

QCoro::Task<void> RecordingPluginRuntime::refresh(QString id) {
    m_log->append(QStringLiteral("plugins.refresh ") + id);
    co_return;
}

QCoro::Task<void> RecordingPluginRuntime::setEnabled(QString id, bool enabled) {
    m_log->append(QStringLiteral("plugins.setEnabled ") + id + u' ' + flag(enabled));
    co_return;
}

QCoro::Task<void> RecordingPluginRuntime::setConfig(QString id, nlohmann::ordered_json values) {
    // dump() writes compact JSON and ordered_json keeps insertion order, so {"b":1,"a":2} is
    // logged in just that order and a test must expect it so.
    m_log->append(QStringLiteral("plugins.setConfig ") + id + u' ' +
                  QString::fromStdString(values.dump()));
    co_return;
}

QCoro::Task<void> RecordingPluginRuntime::grantConsent(QString id) {
    m_log->append(QStringLiteral("plugins.grantConsent ") + id);
    co_return;
}

// The inner gateway receives the status callback and answers for status, arbiter, auth and api;
// this class adds the log, the delay and the lists a test fills.
RecordingDmdataGateway::RecordingDmdataGateway(CallLog log, StatusCallback onStatus, Clock* clock,
                                               qint64 initializeMs)
    : m_log(std::move(log)),
      m_clock(clock),
      m_initializeMs(initializeMs),
      m_inner(std::make_unique<UnavailableDmdataGateway>(std::move(onStatus))) {}

RecordingDmdataGateway::~RecordingDmdataGateway() = default;

QCoro::Task<void> RecordingDmdataGateway::initialize() {
    m_log->append(QStringLiteral("dmdata.initialize"));
    // The entry is logged before the wait and the inner gateway initialised after it, so a test
    // can act between the two. Without a clock, or with 0 ms, there is no wait.
    if (m_clock != nullptr && m_initializeMs > 0) {
        co_await m_clock->sleep(m_initializeMs);
    }
    co_await m_inner->initialize();
}

QCoro::Task<void> RecordingDmdataGateway::configure(bool enabled, bool takeoverEarthquake,
                                                    bool takeoverEew, bool takeoverTsunami) {
    m_log->append(QStringLiteral("dmdata.configure %1,%2,%3,%4")
                      .arg(flag(enabled), flag(takeoverEarthquake), flag(takeoverEew),
                           flag(takeoverTsunami)));
    co_await m_inner->configure(enabled, takeoverEarthquake, takeoverEew, takeoverTsunami);
}

DmdataStatus RecordingDmdataGateway::status() const {
    return m_inner->status();
}

DmdataArbiter& RecordingDmdataGateway::arbiter() {
    return m_inner->arbiter();
}

DmdataAuth& RecordingDmdataGateway::auth() {
    return m_inner->auth();
}

DmdataApi& RecordingDmdataGateway::api() {
    return m_inner->api();
}

// This, bindApiKey() and unbind() go to the inner gateway without a log entry. The coroutine keeps
// references, so the arguments must stay alive until the task has finished.
QCoro::Task<void> RecordingDmdataGateway::completeOAuth(const DmdataOAuthSession& session,
                                                        const QString& code) {
    co_await m_inner->completeOAuth(session, code);
}

QCoro::Task<void> RecordingDmdataGateway::bindApiKey(const QString& apiKey) {
    co_await m_inner->bindApiKey(apiKey);
}

QCoro::Task<void> RecordingDmdataGateway::unbind() {
    co_await m_inner->unbind();
}

RecordingWindowHost::RecordingWindowHost(CallLog log, MethodChannelRegistry& registry)
    : m_log(std::move(log)),
      m_channel(QString::fromLatin1(window_channel::kName), ChannelSide::Host, registry) {
    // The handler captures this, so the host has to stay at its address for as long as the channel
    // can deliver calls.
    m_channel.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodReply> {
        if (onCall) {
            onCall(call.method);
        }
        QString entry = QStringLiteral("window.") + call.method;
        // Without a valid argument the entry ends at the method name: a call x is logged as
        // "window.x", and with the argument 1 as "window.x 1".
        if (call.argument.isValid()) {
            entry += u' ' + call.argument.toString();
        }
        m_log->append(entry);
        co_return MethodReply::success(true);
    });
}

void RecordingWindowHost::send(const char* method) {
    // The result is dropped, so the caller does not learn how the module answered.
    m_channel.invokeMethod(QString::fromLatin1(method));
}

RecordingHome::RecordingHome(QString settingsDir, std::shared_ptr<SecureStore> secureStore,
                             WindowService& window)
    : m_settingsDir(std::move(settingsDir)),
      m_secureStore(std::move(secureStore)),
      m_window(window) {}

HomeServices RecordingHome::services() {
    HomeServices s;
    s.makeHypo = [this](Clock& clock) {
        auto made = std::make_unique<RecordingHypoService>(log, clock);
        // A plain pointer for the test, valid only while the controller keeps the service; the
        // next controller's service replaces it.
        hypo = made.get();
        return made;
    };
    s.makeStationCatalog = [this] { return recordingStationCatalog(log); };
    s.makeStationFeed = [this](std::unique_ptr<CatalogFeed> feed, Clock&,
                               std::function<void()> onChange) {
        // The fake needs no updates, but it was handed the feed to own, so the feed is disposed
        // here and destroyed on return. Without this, a test that compares feeds made with feeds
        // disposed would find one missing. The feed must not be null.
        feed->dispose();
        log->append(QStringLiteral("stationFeed.made"));
        auto made = std::make_unique<RecordingStationFeed>(log, std::move(onChange));
        stationFeed = made.get();
        return made;
    };
    s.makeBulletins = [this](std::unique_ptr<CatalogFeed> feed) {
        feed->dispose();
        // products is read when the factory runs: editing the script reaches services already
        // made, while replacing the pointer affects only those made later.
        return std::make_unique<RecordingBulletins>(log, products);
    };
    s.makeNmefc = [this](std::unique_ptr<CatalogFeed> feed) {
        feed->dispose();
        return std::make_unique<RecordingNmefc>(log, products);
    };
    s.makeMomentTensors = [this](std::unique_ptr<CatalogFeed> feed, Clock&) {
        feed->dispose();
        return std::make_unique<RecordingMomentTensors>(log);
    };
    s.makeSpeechEngine = [] { return std::make_unique<NoSpeechEngine>(); };
    s.settingsStore = SettingsService(m_settingsDir, m_secureStore);
    // One server is lent to every controller, so its running state and test values carry over from
    // one to the next.
    s.localStations = &localStations;
    s.window = &m_window;
    s.setMonitoringOptIn = [this](bool optIn) {
        log->append(QStringLiteral("monitoring.optIn ") + flag(optIn));
    };
    s.loadDeviceId = [this]() -> QCoro::Task<QString> {
        log->append(QStringLiteral("deviceId.load"));
        // The id is fixed, so a caller that attaches what it loaded logs "deviceId.attach
        // VK-0000-1111-2222".
        co_return QStringLiteral("VK-0000-1111-2222");
    };
    s.attachDeviceId = [this](const QString& id) {
        log->append(QStringLiteral("deviceId.attach ") + id);
    };
    s.syncServerTime = [this] { log->append(QStringLiteral("ntp.sync")); };
    s.loadStaticLayers = [this] { log->append(QStringLiteral("staticLayers.load")); };
    // Completes at once with the entry as its only effect: no tables are loaded.
    s.loadTravelTables = [this]() -> QCoro::Task<void> {
        log->append(QStringLiteral("travel.load"));
        co_return;
    };
    return s;
}

}  // namespace varnek::testing
