/*
 * Reduces the JMA bulletins to one reading per coastal station and publishes a layer that draws
 * them as pillars. A change of the setting, the alerts or the geodata asks for a rebuild;
 * buildLayers then looks up positions, clamps and ranks the heights and sorts the pillars.
 * m_painter carries state between passes: it holds the drawing last published, and null means
 * nothing is on show.
 */
#include "map/layers/tsunami/tsunami_observation_layers.h"

#include <QRegularExpression>

#include <algorithm>

#include "config/settings.h"
#include "hazard/tsunami_palette.h"
#include "map/kit/layers/painter_layer.h"
#include "map/static_layers.h"
#include "models/tsunami_series.h"
#include "state/settings_provider.h"
#include "state/sources/tsunami_alerts_provider.h"

namespace varnek {

namespace tsunami_observation_layers {

QMap<QString, TsunamiStationInfo> coastalTsunamiStations(const QList<TsunamiAlert>& alerts) {
    QList<TsunamiAlert> fromJmaXml;
    std::copy_if(alerts.begin(), alerts.end(), std::back_inserter(fromJmaXml),
                 [](const TsunamiAlert& alert) { return alert.source == u"JMA XML"; });
    QMap<QString, TsunamiStationInfo> best;
    for (const TsunamiAlert& report : tsunami_series::latestTsunamiReports(fromJmaXml)) {
        // The latest report of a series is picked before this test, so a cancellation empties the
        // series instead of letting an older report stand in.
        if (report.cancelled) {
            continue;
        }
        for (const TsunamiStationInfo& station : report.stations) {
            if (!station.offshore) {
                offerBestStation(best, station);
            }
        }
    }
    return best;
}

void offerBestStation(QMap<QString, TsunamiStationInfo>& best, const TsunamiStationInfo& station) {
    const QString key = station.areaCode + u'|' + station.code + u'|' + station.name;
    const auto kept = best.constFind(key);
    // With 0.5 m kept, a station without a maxHeight offers -1 and loses, even if it has a
    // currentHeight; an equal 0.5 m replaces the kept one.
    if (kept == best.constEnd() ||
        station.maxHeight.value_or(-1.0) >= kept->maxHeight.value_or(-1.0)) {
        best.insert(key, station);
    }
}

int heightRank(double metres) {
    return metres >= 3.0 ? 4 : metres >= 1.0 ? 3 : metres >= 0.3 ? 2 : 1;
}

std::optional<LatLng> tideStationPosition(const StaticLayers& geodata, const QString& name) {
    static const QRegularExpression kWhitespace(QStringLiteral("\\s+"));
    QString compact = name;
    compact.remove(kWhitespace);
    // The lookup name has no whitespace left, so a table key that contained some could not be
    // found.
    const auto found = geodata.tideStations().constFind(compact);
    if (found == geodata.tideStations().constEnd()) {
        return std::nullopt;
    }
    return *found;
}

}  // namespace tsunami_observation_layers

TsunamiObservationLayers::TsunamiObservationLayers(const MapLayerContext& context)
    : MapLayerView(context, MapSlot::TsunamiObservation), m_geodata(context.geodata) {
    ProviderScope& scope = context.scope;
    scope.listenSelect(
        settingsProvider, this, [](const Settings& settings) { return settings.showJmaTsunami; },
        [this](const auto&) { rebuild(); });
    scope.listen(tsunamiAlertsProvider, this, [this](const auto&) { rebuild(); });
    connect(&m_geodata, &StaticLayers::changed, this, [this] { rebuild(); });
    rebuild();
}

TsunamiObservationLayers::~TsunamiObservationLayers() = default;

void TsunamiObservationLayers::buildLayers() {
    using namespace tsunami_observation_layers;
    ProviderScope& scope = context().scope;
    QList<TsunamiPillar> pillars;
    if (scope.watch(settingsProvider)->showJmaTsunami) {
        const QMap<QString, TsunamiStationInfo> stations =
            coastalTsunamiStations(*scope.watch(tsunamiAlertsProvider));
        qsizetype taken = 0;
        // The limit counts stations tried in key order, including those skipped below for want of
        // a position.
        for (auto it = stations.cbegin(); it != stations.cend() && taken < kMaxPillars;
             ++it, ++taken) {
            const std::optional<LatLng> position = tideStationPosition(m_geodata, it->name);
            if (!position) {
                continue;
            }
            // A missing maximum falls back to the current height, then to 0. A reading of 15 m is
            // drawn as 12 and ranks 4; 0.4 m ranks 2.
            const double reading = it->maxHeight.value_or(it->currentHeight.value_or(0.0));
            const double height = std::clamp(reading, 0.0, kMaxDrawnHeight);
            pillars.append(
                {*position, height, tsunami_palette::tsunamiAccentForRank(heightRank(height))});
        }
    }
    if (pillars.isEmpty()) {
        if (m_painter) {
            m_painter.reset();
            publish({});
        }
        return;
    }
    // Equal heights stay in key order, so unchanged bulletins give the same list and pass the
    // comparison below.
    std::stable_sort(
        pillars.begin(), pillars.end(),
        [](const TsunamiPillar& a, const TsunamiPillar& b) { return a.height < b.height; });
    if (m_painter && m_painter->pillars() == pillars) {
        return;
    }
    // The layer's closure shares ownership, so the painter outlives a later reset of m_painter for
    // as long as the layer exists.
    auto painter = std::make_shared<const TsunamiObservationPainter>(std::move(pillars));
    m_painter = painter;
    publish({std::make_shared<PainterLayer>(
        [painter](QPainter& target, const MapCamera& camera) { painter->paint(target, camera); })});
}

}  // namespace varnek
