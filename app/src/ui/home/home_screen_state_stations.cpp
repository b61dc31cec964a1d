/*
 * Keeps one filtered station list per remote network and publishes them joined.
 * applyRemoteStations fills the lists from the latest frames of the feed, and commitStations sends
 * on whatever was last stored there, so new frames or settings show only after both have run. The
 * joined list goes to the earthquake provider and, when enabled, to the hypocentre service.
 */
#include "ui/home/home_screen_state.h"

#include <cmath>

#include "services/hypo/hypo_service.h"
#include "services/station_feed.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/shake_trigger_provider.h"

namespace varnek {

namespace {

// A station without an intensity counts as -3; NaN never passes.
QList<Station> filtered(const std::optional<StationSourceFrame>& frame, double minShindo) {
    QList<Station> kept;
    if (!frame) {
        return kept;
    }
    for (const Station& station : frame->stations) {
        const double shindo = station.shindo.value_or(-3.0);
        // The limit is inclusive: a station without a value passes a minimum of -3.0 and fails one
        // of 0.0.
        if (!std::isnan(shindo) && shindo >= minShindo) {
            kept.append(station);
        }
    }
    return kept;
}

}  // namespace

void HomeScreenState::applyRemoteStations() {
    const Settings settings = runtimeSettings();
    // One shown network is enough to keep the feed enabled; a hidden one gets an empty list, which
    // clears its earlier stations.
    const bool any = settings.showKnet || settings.showSnet || settings.showPalert ||
                     settings.showKma || settings.showSeisjs;
    StationFeed& feed = stationFeed();
    feed.setEnabled(any);
    const auto take = [&feed, &settings](bool shown, const char* key) {
        return shown ? filtered(feed.frame(QString::fromLatin1(key)), settings.stationMinShindo)
                     : QList<Station>{};
    };
    m_knetStations = take(settings.showKnet, "knet");
    m_snetStations = take(settings.showSnet, "snet");
    m_palertStations = take(settings.showPalert, "palert");
    m_kmaStations = take(settings.showKma, "kmaStations");
    m_seisjsStations = take(settings.showSeisjs, "seisjs");
}

void HomeScreenState::commitStations() {
    const Settings settings = runtimeSettings();
    EarthquakeNotifier& earthquakes = m_scope.read(earthquakeProvider);
    if (!policy().allows(QStringLiteral("stations"))) {
        // An empty list is published instead of just returning, so that stations sent earlier do
        // not linger.
        earthquakes.setStations({});
        return;
    }
    const QList<Station> all =
        m_knetStations + m_snetStations + m_palertStations + m_kmaStations + m_seisjsStations;
    earthquakes.setStations(all);
    if (settings.hypoEnabled) {
        // The stations go in first, so that the triggers read next can reflect them.
        m_hypo->ingest(all);
        m_scope.read(shakeTriggerProvider).set(m_hypo->shakeTriggers());
    }
}

}  // namespace varnek
