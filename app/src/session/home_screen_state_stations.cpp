// The station merge of the home screen's controller: the remote networks' frames filtered by the
// minimum intensity, the phone station and the plugins' stations merged once a second into the
// list the map paints; sounds, the hypocentre estimate and shake detection see only the stations
// that may alert.
#include <QDateTime>
#include <QSet>

#include "clock/clock.h"
#include "plugins/plugin_snapshot.h"
#include "services/hypo/hypo_service.h"
#include "services/local_station/local_station_server.h"
#include "services/sound/audio_service.h"
#include "services/stations/station_feed.h"
#include "session/home_plugin_rows.h"
#include "session/home_screen_state.h"
#include "state/clock_provider.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/shake_trigger_provider.h"

namespace varnek {

namespace {

const QString kStationsFeature = QStringLiteral("stations");
const QString kLocalStation = QStringLiteral("localStation");
const QString kPlugins = QStringLiteral("plugins");

// A station without an intensity counts as -3; a NaN intensity or minimum never passes.
QList<Station> atLeast(const QList<Station>& stations, double minShindo) {
    QList<Station> kept;
    kept.reserve(stations.size());
    for (const Station& station : stations) {
        if (station.shindo.value_or(-3.0) >= minShindo) {
            kept.append(station);
        }
    }
    return kept;
}

}  // namespace

void HomeScreenState::applyRemoteStations() {
    if (!mounted()) {
        return;
    }
    const Settings settings = runtimeSettings();
    StationFeed& feed = stationFeed();
    feed.setEnabled(settings.showPalert || settings.showKma || settings.showKnet ||
                    settings.showSnet || settings.showSeisjs);
    const auto take = [&feed, &settings](bool shown, const QString& key) {
        if (!shown) {
            return QList<Station>();
        }
        const std::optional<StationSourceFrame> frame = feed.frame(key);
        return frame ? atLeast(frame->stations, settings.stationMinShindo) : QList<Station>();
    };
    m_knetStations = take(settings.showKnet, QStringLiteral("knet"));
    m_snetStations = take(settings.showSnet, QStringLiteral("snet"));
    m_seisjsStations = take(settings.showSeisjs, QStringLiteral("seisjs"));
    m_palertStations = take(settings.showPalert, QStringLiteral("palert"));
    m_kmaStations = take(settings.showKma, QStringLiteral("kmaStations"));
    commitStations();
}

QList<Station> HomeScreenState::allStations() const {
    const CloudPolicy current = policy();
    QList<Station> all;
    const auto add = [&all, &current](const QString& sourceId, const QList<Station>& list) {
        if (stations(current, sourceId)) {
            all += list;
        }
    };
    add(QStringLiteral("knet"), m_knetStations);
    add(QStringLiteral("snet"), m_snetStations);
    add(QStringLiteral("palert"), m_palertStations);
    add(QStringLiteral("kmaStations"), m_kmaStations);
    add(QStringLiteral("seisjs"), m_seisjsStations);
    if (current.allows(kLocalStation) && stations(current, kLocalStation)) {
        all += localStationRows();
    }
    return all;
}

QList<Station> HomeScreenState::localStationRows() const {
    if (m_services.localStations == nullptr) {
        return {};
    }
    const LocalStationSnapshot phone = m_services.localStations->snapshot();
    const qint64 nowMs = m_scope.read(clockProvider).get().nowMs();
    const LocalStationMetadata& where = phone.metadata;
    // A phone that has not told where it is cannot be placed on the map.
    if (!phone.isLive(nowMs) || !where.latitude || !where.longitude) {
        return {};
    }
    Station row;
    row.id = where.stationId.isEmpty() ? QStringLiteral("local-browser") : where.stationId;
    row.name = where.name;
    row.lat = *where.latitude;
    row.lon = *where.longitude;
    row.kind = QStringLiteral("local");
    // The current reading: the peak since the reset never falls and would sound the PGA
    // alarm again after every cool-down.
    row.pga = phone.currentGal;
    row.shindo = phone.shindo;
    row.time = phone.lastPacketAt;
    return {row};
}

QList<Station> HomeScreenState::pluginStations() const {
    QList<Station> rows;
    if (!policy().allows(kPlugins)) {
        return rows;
    }
    for (const SourcedItem<PluginStationData>& item :
         m_scope.watch(pluginSnapshotProvider)->stations) {
        rows.append(home_plugin_rows::toStation(item));
    }
    return rows;
}

QList<Station> HomeScreenState::activePluginStations() const {
    QList<Station> rows;
    if (!policy().allows(kPlugins)) {
        return rows;
    }
    for (const SourcedItem<PluginStationData>& item :
         m_scope.watch(pluginSnapshotProvider)->stations) {
        if (item.alert) {
            rows.append(home_plugin_rows::toStation(item));
        }
    }
    return rows;
}

void HomeScreenState::commitStations() {
    if (!mounted()) {
        return;
    }
    EarthquakeNotifier& earthquakes = m_scope.read(earthquakeProvider);
    if (!policy().allows(kStationsFeature)) {
        earthquakes.setStations({});
        return;
    }
    const QList<Station> alerting = activePluginStations();
    const QList<Station> input = allStations() + alerting;
    // Every plugin station is shown once; those without the alert permission only shown.
    QList<Station> shown = input;
    QSet<QString> alertingIds;
    for (const Station& station : alerting) {
        alertingIds.insert(station.id);
    }
    for (const Station& station : pluginStations()) {
        if (!alertingIds.contains(station.id)) {
            shown.append(station);
        }
    }
    earthquakes.setStations(shown);

    const Settings settings = runtimeSettings();
    AudioService& player = audio();
    player.setEnabled(settings.soundEnabled);
    applyTts(settings);
    speakStation(player.onStations(
        input, {static_cast<double>(settings.soundPga1), static_cast<double>(settings.soundPga2)},
        {settings.soundShindo0, settings.soundShindo1, settings.soundShindo2}));
    if (settings.hypoEnabled) {
        m_hypo->ingest(input);
    }
}

}  // namespace varnek
