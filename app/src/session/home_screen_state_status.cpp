// The source-status rows of the home screen's controller: what every source looks like now,
// reported to the shared row store, which keeps an hour of per-minute counts for each row.
#include "l10n/app_locale.h"
#include "plugins/plugin_catalog.h"
#include "services/aggregation/aggregation_service.h"
#include "services/hypo/hypo_service.h"
#include "services/local_station/local_station_server.h"
#include "services/ntp/ntp_clock.h"
#include "services/stations/station_feed.h"
#include "session/home_screen_state.h"
#include "session/source_status_rows.h"
#include "state/clock_provider.h"
#include "state/settings_provider.h"
#include "state/source_status_provider.h"
#include "state/sources/cloud_providers.h"
#include "texts/noaa_str.h"

namespace varnek {

namespace {

TextLanguage statusRowLanguage() {
    return textLanguageOf(canonicalLanguageCode(gCurrentAppLocale.languageCode));
}

source_status_rows::StationSourceStatus stationSourceStatus(const StationFeed* feed,
                                                            const QString& key) {
    if (feed == nullptr) {
        return {};
    }
    return {feed->frame(key), feed->error(key)};
}

}  // namespace

void HomeScreenState::publishSourceStatus() {
    if (!mounted()) {
        return;
    }
    using namespace source_status_rows;
    BuiltInInputs in;
    in.language = statusRowLanguage();
    in.noaaTitle = NoaaStr{canonicalLanguageCode(gCurrentAppLocale.languageCode)}.sourceLabel();
    in.serviceHost = m_services.serviceHost;
    const std::shared_ptr<const CloudState> cloud = m_scope.watch(cloudProvider);
    if (cloud->checked) {
        in.cloudFetchSucceeded = cloud->online;
    }

    const DmdataArbiter& arbiter = m_dmdata->arbiter();
    if (arbiter.enabled && arbiter.bound) {
        const DmdataStatus status = m_dmdata->status();
        DmdataRowInputs dmdata{.connected = arbiter.connected,
                               .message = status.message,
                               .lastError = status.lastError,
                               .telegramCount = status.telegramCount,
                               .lastTelegramAt = status.lastTelegramAt};
        for (const DmdataContract& contract : status.contracts) {
            dmdata.validContracts += contract.isValid ? 1 : 0;
        }
        in.dmdata = dmdata;
    }
    if (m_agg) {
        in.probes = m_agg->probes();
    }
    in.settings = *m_scope.watch(settingsProvider);

    const StationFeed* feed = m_stationFeed.get();
    in.knet = stationSourceStatus(feed, QStringLiteral("knet"));
    in.snet = stationSourceStatus(feed, QStringLiteral("snet"));
    in.seisjs = stationSourceStatus(feed, QStringLiteral("seisjs"));
    in.palert = stationSourceStatus(feed, QStringLiteral("palert"));
    in.kma = stationSourceStatus(feed, QStringLiteral("kmaStations"));
    in.seisjsShown = static_cast<int>(m_seisjsStations.size());

    const LocalStationServer& local = *m_services.localStations;
    const LocalStationSnapshot snapshot = local.snapshot();
    in.localStation = {
        .running = local.isRunning(),
        .error = local.error(),
        .clients = local.clients(),
        .samples = snapshot.samples,
        .live = snapshot.isLive(m_scope.read(clockProvider).get().nowMs()),
        .lastPacketAt = snapshot.lastPacketAt
                            ? std::optional(snapshot.lastPacketAt->toMSecsSinceEpoch())
                            : std::nullopt};

    in.nmefc = {m_nmefcOkAt, m_nmefcError, m_nmefcCount};
    in.jmaTsunami = {m_jmaTsunamiOkAt, m_jmaTsunamiError, m_jmaTsunamiCount};
    in.noaa = {m_noaaAt, m_noaaError, m_noaaCount};
    in.jmaXml = {m_jmaXmlOkAt, m_jmaXmlError, m_jmaXmlCount};
    if (const NtpClock* sync = m_services.timeSync) {
        in.timeSync = {.synced = sync->synced(),
                       .offsetMs = sync->offsetMs(),
                       .lastSuccessMs = sync->lastSuccessMs(),
                       .host = sync->host(),
                       .error = sync->error()};
    }
    in.trackedStations = m_hypo->trackedStationCount();

    m_scope.read(sourceStatusProvider).reportAll(builtIn(in));
}

void HomeScreenState::reportPluginStatus() {
    if (!mounted()) {
        return;
    }
    const TextLanguage language = statusRowLanguage();
    const std::shared_ptr<const PluginCatalog> catalog = m_scope.watch(pluginCatalogProvider);
    SourceStatusNotifier& rows = m_scope.read(sourceStatusProvider);
    for (const InstalledPlugin& plugin : catalog->plugins) {
        rows.reportAll(
            {source_status_rows::pluginRow(plugin.manifest.id, plugin.manifest.name,
                                           catalog->stateOf(plugin.manifest.id), language)});
    }
}

}  // namespace varnek
