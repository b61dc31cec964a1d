// The source-status rows of the home screen's controller: what every source looks like now,
// reported to the shared row store, which keeps an hour of per-minute counts for each row.
#include "l10n/app_locale.h"
#include "services/aggregation/aggregation_service.h"
#include "services/hypo/hypo_service.h"
#include "services/local_station/local_station_server.h"
#include "services/ntp/ntp_clock.h"
#include "services/stations/station_feed.h"
#include "session/bulletin_polls.h"
#include "session/home_screen_state.h"
#include "session/quake_feeds.h"
#include "session/source_status_rows.h"
#include "session/station_merge.h"
#include "state/plugin_providers.h"
#include "state/settings_provider.h"
#include "state/source_status_provider.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/dmdata_controller.h"
#include "texts/noaa_str.h"

namespace varnek {

namespace {

// Reads the application's current locale at each call, so the rows take up a new language the next
// time they are reported.
TextLanguage statusRowLanguage() {
    return textLanguageOf(canonicalLanguageCode(gCurrentAppLocale.languageCode));
}

// Pairs the frame and the error kept under one key. Without a feed both are empty, which spares
// the callers a null check of their own.
source_status_rows::StationSourceStatus stationSourceStatus(const StationFeed* feed,
                                                            const QString& key) {
    if (feed == nullptr) {
        return {};
    }
    return {feed->frame(key), feed->error(key)};
}

}  // namespace

// Gathers the state of every built-in source into one input object and turns it into rows in a
// single call at the end. Nothing is fetched here; the values are those the services hold at this
// moment.
void HomeScreenState::publishSourceStatus() {
    if (!mounted()) {
        return;
    }
    using namespace source_status_rows;
    ProviderScope& scope = m_session.scope();
    const HomeServices& services = m_session.services();
    BuiltInInputs in;
    in.language = statusRowLanguage();
    in.noaaTitle = NoaaStr{canonicalLanguageCode(gCurrentAppLocale.languageCode)}.sourceLabel();
    in.serviceHost = services.serviceHost;
    const std::shared_ptr<const CloudState> cloud = scope.watch(cloudProvider);
    // Until the first check has ended the field keeps its initial value, so a check still under
    // way is not passed on as a failed one.
    if (cloud->checked) {
        in.cloudFetchSucceeded = cloud->online;
    }

    DmdataController& dmdataController = m_session.dmdata();
    const DmdataArbiter& arbiter = dmdataController.arbiter();
    // The row's inputs are filled only when DMDATA is both enabled and bound; a lost connection
    // still fills them, with connected set to false.
    if (arbiter.enabled && arbiter.bound) {
        const DmdataStatus status = dmdataController.status();
        DmdataRowInputs dmdata{.connected = arbiter.connected,
                               .message = status.message,
                               .lastError = status.lastError,
                               .telegramCount = status.telegramCount,
                               .lastTelegramAt = status.lastTelegramAt};
        // Only valid contracts are counted: three contracts of which one is invalid give 2.
        for (const DmdataContract& contract : status.contracts) {
            dmdata.validContracts += contract.isValid ? 1 : 0;
        }
        in.dmdata = dmdata;
    }
    // There may be no aggregation service, in which case the probes stay as they were initialised.
    if (const AggregationService* aggregation = m_feeds->aggregation()) {
        in.probes = aggregation->probes();
    }
    // These are the user's own settings from the provider, not the effective ones with the
    // policy's pauses applied.
    in.settings = *scope.watch(settingsProvider);

    // May be null; stationSourceStatus() deals with that for each of the five networks.
    const StationFeed* feed = m_stations->feed();
    in.knet = stationSourceStatus(feed, QStringLiteral("knet"));
    in.snet = stationSourceStatus(feed, QStringLiteral("snet"));
    in.seisjs = stationSourceStatus(feed, QStringLiteral("seisjs"));
    in.palert = stationSourceStatus(feed, QStringLiteral("palert"));
    // The key differs from the field's name: KMA frames are stored under "kmaStations", and
    // another spelling would look up a different entry.
    in.kma = stationSourceStatus(feed, QStringLiteral("kmaStations"));
    in.seisjsShown = static_cast<int>(m_stations->seisjsShown());

    // The pointer is dereferenced without a test, so a set of services must supply a local station
    // server before the status is published.
    const LocalStationServer& local = *services.localStations;
    // Taken once, so the sample count, the live state and the last packet's time describe the same
    // moment.
    const LocalStationSnapshot snapshot = local.snapshot();
    in.localStation = {
        .running = local.isRunning(),
        .error = local.error(),
        .clients = local.clients(),
        .samples = snapshot.samples,
        .live = snapshot.isLive(m_session.clock().nowMs()),
        .lastPacketAt = snapshot.lastPacketAt
                            ? std::optional(snapshot.lastPacketAt->toMSecsSinceEpoch())
                            : std::nullopt};

    in.nmefc = m_polls->nmefcStatus();
    in.jmaTsunami = m_polls->jmaTsunamiStatus();
    in.noaa = m_polls->noaaStatus();
    in.jmaXml = m_polls->jmaXmlStatus();
    // Without a clock service the time row's inputs keep their initial values.
    if (const NtpClock* sync = services.timeSync) {
        in.timeSync = {.synced = sync->synced(),
                       .offsetMs = sync->offsetMs(),
                       .lastSuccessMs = sync->lastSuccessMs(),
                       .host = sync->host(),
                       .error = sync->error()};
    }
    in.trackedStations = m_stations->hypo().trackedStationCount();

    scope.read(sourceStatusProvider).reportAll(builtIn(in));
}

// Reports one row per installed plugin, each in a call of its own; with no plugins installed
// nothing is reported. Rows are identified by the manifest's id, and the state comes from the same
// catalogue snapshot as the list, so the two agree.
void HomeScreenState::reportPluginStatus() {
    if (!mounted()) {
        return;
    }
    const TextLanguage language = statusRowLanguage();
    ProviderScope& scope = m_session.scope();
    const std::shared_ptr<const PluginCatalog> catalog = scope.watch(pluginCatalogProvider);
    SourceStatusNotifier& rows = scope.read(sourceStatusProvider);
    for (const InstalledPlugin& plugin : catalog->plugins) {
        rows.reportAll(
            {source_status_rows::pluginRow(plugin.manifest.id, plugin.manifest.name,
                                           catalog->stateOf(plugin.manifest.id), language)});
    }
}

}  // namespace varnek
