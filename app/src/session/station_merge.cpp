/*
 * Keeps one filtered list per remote network and, at every commit, joins them with the phone's row
 * and the plugins' rows. A feed callback or a settings change refills the network lists through
 * applyRemoteStations(), which ends in commit(). The timer calls commit() alone, so between frames
 * it reuses the stored lists but reads the phone, the plugins and the policy afresh. Each commit
 * sends the full list to the map and a narrower one to the alerting callback and the hypocentre
 * service. Work that may arrive late checks mounted() first.
 */
#include "session/station_merge.h"

#include <QDateTime>
#include <QSet>

#include "clock/clock.h"
#include "reactive/provider_scope.h"
#include "services/hypo/hypo_service.h"
#include "services/local_station/local_station_server.h"
#include "services/stations/station_feed.h"
#include "session/home_plugin_rows.h"
#include "session/session_context.h"
#include "state/plugin_providers.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/hypo_provider.h"
#include "state/sources/shake_trigger_provider.h"

namespace varnek {

namespace {

// A station without an intensity counts as -3; a NaN intensity or minimum never passes.
QList<Station> atLeast(const QList<Station>& stations, double minShindo) {
    QList<Station> kept;
    kept.reserve(stations.size());
    for (const Station& station : stations) {
        // The bound is inclusive: a minimum of -3.0 still keeps stations without an intensity,
        // while -2.9 drops them.
        if (station.shindo.value_or(-3.0) >= minShindo) {
            kept.append(station);
        }
    }
    return kept;
}

}  // namespace

// Construction starts nothing: commits wait for startCommits(), and the service's results reach
// the providers only after subscribeHypo().
StationMerge::StationMerge(SessionContext& session, std::unique_ptr<HypoService> hypo,
                           Alerting onAlerting, QObject* parent)
    : QObject(parent),
      m_session(session),
      m_hypo(std::move(hypo)),
      m_onAlerting(std::move(onAlerting)),
      m_commitTimer(session.clock().createTimer()) {
    connect(m_commitTimer.get(), &ClockTimer::timeout, this, [this] {
        if (m_session.mounted()) {
            commit();
        }
    });
}

// Defined here because the header only forward-declares the types held by unique_ptr, and their
// deletion needs the complete types.
StationMerge::~StationMerge() = default;

void StationMerge::startCommits() {
    m_commitTimer->stop();
    m_commitTimer->start(kCommitMs);
}

void StationMerge::subscribeHypo() {
    // A second call would connect both signals again and deliver each result twice. The two
    // connections are made together, so testing one is enough.
    if (m_hypoSubscription) {
        return;
    }
    m_hypoSubscription = connect(m_hypo.get(), &HypoService::estimates, this,
                                 [this](const std::optional<HypoEstimate>& estimate) {
                                     if (m_session.mounted()) {
                                         m_session.scope().read(hypoProvider).setState(estimate);
                                     }
                                 });
    // The box comes back with the cycle that made it, which may run on the service's worker.
    m_shakeBoxSubscription =
        connect(m_hypo.get(), &HypoService::shakeTriggersChanged, this,
                [this](const QList<HypoTrigger>& triggers) {
                    // The setting is read on arrival: a cycle already running when the estimate is
                    // switched off could otherwise refill the box that followSettings() has just
                    // cleared.
                    if (m_session.mounted() && m_session.runtimeSettings().hypoEnabled) {
                        m_session.scope().read(shakeTriggerProvider).set(triggers);
                    }
                });
}

void StationMerge::followSettings(const Settings& effective) {
    if (!effective.hypoEnabled) {
        m_hypo->reset();
        m_session.scope().read(shakeTriggerProvider).clear();
    }
    // The argument decides only about the estimate. The lists are filtered by the session's own
    // runtimeSettings(), so the session must already return the new values when this is called.
    applyRemoteStations();
}

StationFeed& StationMerge::stationFeed() {
    if (!m_feed) {
        ProviderScope& scope = m_session.scope();
        m_feed = m_session.services().makeStationFeed(
            scope.read(cloudAccountProvider).catalogFeed(), m_session.clock(), [this] {
                if (m_session.mounted()) {
                    applyRemoteStations();
                }
            });
    }
    return *m_feed;
}

void StationMerge::applyRemoteStations() {
    if (!m_session.mounted()) {
        return;
    }
    const Settings settings = m_session.runtimeSettings();
    StationFeed& feed = stationFeed();
    // One feed serves all five networks, so it stays enabled while at least one of them is shown.
    // With only showKma set it runs, and the other four lists come out empty below.
    feed.setEnabled(settings.showPalert || settings.showKma || settings.showKnet ||
                    settings.showSnet || settings.showSeisjs);
    const auto take = [&feed, &settings](bool shown, const QString& key) {
        // A hidden network gives an empty list instead of its last one, so its stations leave the
        // map with the commit at the end of this method.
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
    commit();
}

// The user's settings have already filtered the stored lists; the policy is asked here, at each
// commit, so a source it withdraws disappears at the next tick without waiting for a new frame.
QList<Station> StationMerge::allStations() const {
    const CloudPolicy current = m_session.policy();
    QList<Station> all;
    const auto add = [&all, &current](const QString& sourceId, const QList<Station>& list) {
        if (SessionContext::stations(current, sourceId)) {
            all += list;
        }
    };
    add(QStringLiteral("knet"), m_knetStations);
    add(QStringLiteral("snet"), m_snetStations);
    add(QStringLiteral("palert"), m_palertStations);
    add(QStringLiteral("kmaStations"), m_kmaStations);
    add(QStringLiteral("seisjs"), m_seisjsStations);
    // The phone has to pass two policy checks, the remote networks one.
    if (current.allows(policy_key::kLocalStation) &&
        SessionContext::stations(current, policy_key::kLocalStation)) {
        all += localStationRows();
    }
    return all;
}

QList<Station> StationMerge::localStationRows() const {
    const LocalStationServer* server = m_session.services().localStations;
    if (server == nullptr) {
        return {};
    }
    const LocalStationSnapshot phone = server->snapshot();
    const qint64 nowMs = m_session.clock().nowMs();
    const LocalStationMetadata& where = phone.metadata;
    // A phone that has not told where it is cannot be placed on the map.
    if (!phone.isLive(nowMs) || !where.latitude || !where.longitude) {
        return {};
    }
    Station row;
    // The fixed fallback gives a phone without a station id the same id at every commit.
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

QList<Station> StationMerge::pluginStations(bool alertingOnly) const {
    QList<Station> rows;
    if (!m_session.policy().allows(policy_key::kPlugins)) {
        return rows;
    }
    for (const SourcedItem<PluginStationData>& item :
         m_session.scope().watch(pluginSnapshotProvider)->stations) {
        // With alertingOnly false the alerting rows are returned as well, so commit() meets them
        // in both of its calls.
        if (item.alert || !alertingOnly) {
            rows.append(home_plugin_rows::toStation(item));
        }
    }
    return rows;
}

void StationMerge::commit() {
    if (!m_session.mounted()) {
        return;
    }
    EarthquakeNotifier& earthquakes = m_session.scope().read(earthquakeProvider);
    // Without this permission the map is emptied, and the return leaves the alerting callback and
    // the hypocentre service uncalled; they are not handed an empty list.
    if (!m_session.policy().allows(policy_key::kStations)) {
        earthquakes.setStations({});
        return;
    }
    const QList<Station> alerting = pluginStations(true);
    const QList<Station> input = allStations() + alerting;
    // Every plugin station is shown once; those without the alert permission only shown.
    QList<Station> shown = input;
    // The second plugin list repeats the alerting rows already in the input, so these are skipped
    // by id. With A and B alerting and A, B and C listed, only C is appended. Only plugin ids are
    // compared: a remote station with the same id hides nothing.
    QSet<QString> alertingIds;
    for (const Station& station : alerting) {
        alertingIds.insert(station.id);
    }
    for (const Station& station : pluginStations(false)) {
        if (!alertingIds.contains(station.id)) {
            shown.append(station);
        }
    }
    earthquakes.setStations(shown);

    const Settings settings = m_session.runtimeSettings();
    m_onAlerting(input, settings);
    if (settings.hypoEnabled) {
        m_hypo->ingest(input);
    }
}

void StationMerge::stop() {
    m_commitTimer->stop();
    // Disconnecting comes before dispose(), so signals the service emits while shutting down find
    // no receiver here.
    disconnect(m_hypoSubscription);
    disconnect(m_shakeBoxSubscription);
    m_hypo->dispose();
}

void StationMerge::dispose() {
    // The feed is made on first use, so there may be none to release.
    if (m_feed) {
        m_feed->dispose();
    }
}

}  // namespace varnek
