/*
 * Draws the stations of the JMA observed intensity as circles and square badges. A rebuild passes
 * them along one chain: visibleBySeverity cuts them to the view and sorts them, circlesFor turns
 * them into circles, and badgesFor takes the tail of the same list. The last step relies on the
 * ascending order made by the first. Camera changes trigger rebuilds too, so m_published remembers
 * whether the slot holds anything and spares it repeated empty updates.
 */
#include "map/layers/bulletins/jma_observed_station_layers.h"

#include <algorithm>

#include "map/kit/layers/circle_layer.h"
#include "map/kit/widget/map_controller.h"
#include "map/layers/stations/station_badge_layer.h"
#include "map/layers/stations/station_layers.h"
#include "map/map_style.h"
#include "models/station.h"
#include "state/settings_provider.h"
#include "state/sources/earthquake_provider.h"
#include "theme/jma_palette.h"

namespace varnek {

namespace jma_observed_station_layers {

double shindoValue(const QString& intensity) {
    static const QHash<QString, double> kValues{
        {QStringLiteral("1-"), 0.5}, {QStringLiteral("1"), 1.0},  {QStringLiteral("2"), 2.0},
        {QStringLiteral("3"), 3.0},  {QStringLiteral("4"), 4.0},  {QStringLiteral("5-"), 4.8},
        {QStringLiteral("5+"), 5.3}, {QStringLiteral("6-"), 5.8}, {QStringLiteral("6+"), 6.3},
        {QStringLiteral("7"), 7.0}};
    return kValues.value(intensity, 1.0);
}

const JmaColorTone* toneOf(const QString& intensity) {
    return jma_palette::jmaToneForCode(intensity);
}

// The -1 sorts a station without a tone below the ranks from 0 up, so it takes a place among the
// badge candidates only when few others are there.
int severity(const QString& intensity) {
    const JmaColorTone* tone = toneOf(intensity);
    return tone == nullptr ? -1 : tone->rank;
}

QList<JmaObservedStation> visibleBySeverity(const QList<JmaObservedStation>& stations,
                                            const LatLngBounds& bounds) {
    QList<JmaObservedStation> visible;
    for (const JmaObservedStation& station : stations) {
        // The shared visibility test takes a Station, so one is filled with just the position.
        Station probe;
        probe.lat = station.latitude;
        probe.lon = station.longitude;
        if (station_layers::isVisible(bounds, probe)) {
            visible.append(station);
        }
    }
    // Stable, so stations of equal severity keep their report order. Otherwise the choice at the
    // badge limit could change from one camera move to the next.
    std::stable_sort(visible.begin(), visible.end(),
                     [](const JmaObservedStation& a, const JmaObservedStation& b) {
                         return severity(a.intensity) < severity(b.intensity);
                     });
    return visible;
}

QList<MapCircle> circlesFor(const QList<JmaObservedStation>& stations, double zoom) {
    const double scale = MapStyle::stationScaleForZoom(zoom);
    QList<MapCircle> circles;
    for (const JmaObservedStation& station : stations) {
        const JmaColorTone* tone = toneOf(station.intensity);
        if (tone == nullptr) {
            continue;
        }
        // The size comes from the rank of the numeric value, the colour from the tone of the class
        // text; the two lookups are separate. Rank 5 at scale 1 gives a radius of 5 * 0.14 + 3.0 =
        // 3.7.
        const int rank = jma_palette::jmaToneForValue(shindoValue(station.intensity)).rank;
        QColor fill = tone->fill;
        fill.setAlphaF(kCircleOpacity);
        circles.append({{station.latitude, station.longitude},
                        (rank * 0.14 + 3.0) * scale,
                        fill,
                        Qt::transparent,
                        0.0,
                        {}});
    }
    return circles;
}

QList<StationBadge> badgesFor(const QList<JmaObservedStation>& stations) {
    QList<StationBadge> badges;
    // Starts so that at most kMaxBadges remain: 1000 stations start at index 100, while 40 give
    // -860, which max lifts to 0. The size type is signed, so the subtraction cannot wrap. A
    // station without a tone inside this range is skipped and not replaced by an earlier one.
    for (qsizetype i = std::max<qsizetype>(0, stations.size() - kMaxBadges); i < stations.size();
         ++i) {
        const JmaObservedStation& station = stations[i];
        if (const JmaColorTone* tone = toneOf(station.intensity)) {
            badges.append({{station.latitude, station.longitude}, tone, StationBadgeShape::square});
        }
    }
    return badges;
}

}  // namespace jma_observed_station_layers

JmaObservedStationLayers::JmaObservedStationLayers(const MapLayerContext& context)
    : MapLayerView(context, MapSlot::JmaObservedStations) {
    ProviderScope& scope = context.scope;
    // Only the station switch is selected, so other settings do not cause a rebuild.
    scope.listenSelect(
        settingsProvider, this, [](const Settings& settings) { return settings.showStationLayer; },
        [this](const auto&) { rebuild(); });
    scope.listen(jmaObservedIntensityProvider, this, [this](const auto&) { rebuild(); });
    scope.listenSelect(earthquakeProvider, this, activeEewsOf, [this](const auto&) { rebuild(); });
    // Both the cut to the visible bounds and the circle scale depend on the camera, so each change
    // needs new lists.
    connect(&context.controller, &MapController::cameraChanged, this, [this] { rebuild(); });
    rebuild();
}

JmaObservedStationLayers::~JmaObservedStationLayers() = default;

void JmaObservedStationLayers::buildLayers() {
    namespace observed = jma_observed_station_layers;
    ProviderScope& scope = context().scope;
    const std::shared_ptr<const Settings> settings = scope.watch(settingsProvider);
    const std::shared_ptr<const std::optional<JmaObservedIntensity>> observation =
        scope.watch(jmaObservedIntensityProvider);
    const std::shared_ptr<const EarthquakeSnapshot> snapshot = scope.watch(earthquakeProvider);
    const MapCamera& camera = context().controller.camera();

    QList<JmaObservedStation> stations;
    // The stations are read through the optional without a check of their own, so
    // shouldUseJmaObservedIntensity has to answer false when there is no observation.
    if (settings->showStationLayer &&
        jma_observed_intensity::shouldUseJmaObservedIntensity(snapshot->activeEews, *observation)) {
        stations = observed::visibleBySeverity((*observation)->stations,
                                               station_layers::visibleBounds(camera));
    }
    QList<MapCircle> circles = observed::circlesFor(stations, camera.zoom());
    QList<StationBadge> badges = observed::badgesFor(stations);
    // Camera moves rebuild every frame: an empty slot stays as it is.
    if (circles.isEmpty() && badges.isEmpty() && !m_published) {
        return;
    }
    // When the last layers disappear, one empty list still goes out to clear them. The flag is
    // false from then on, and further empty rebuilds return above.
    m_published = !circles.isEmpty() || !badges.isEmpty();
    MapLayerList layers;
    if (!circles.isEmpty()) {
        layers.append(std::make_shared<CircleLayer>(std::move(circles)));
    }
    if (!badges.isEmpty()) {
        layers.append(std::make_shared<StationBadgeLayer>(
            std::make_shared<const QList<StationBadge>>(std::move(badges)),
            StationLayers::badgeLook(camera.pixelRatio()), camera));
    }
    publish(std::move(layers));
}

}  // namespace varnek
