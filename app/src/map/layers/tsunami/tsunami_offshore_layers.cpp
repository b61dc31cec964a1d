/*
 * Turns the JMA bulletins into offshore gauge marks and dashed coast lines, published as one
 * layer. The model is built from the alerts alone; buildLayers then joins it to the geodata,
 * finding gauge positions by station name and coast segments by loose name matching. A change of
 * the setting, the alerts or the geodata asks for a rebuild. m_painter keeps the last published
 * drawing, so a pass that yields equal content publishes nothing.
 */
#include "map/layers/tsunami/tsunami_offshore_layers.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>

#include "config/settings.h"
#include "hazard/tsunami_palette.h"
#include "map/kit/layers/painter_layer.h"
#include "map/layers/tsunami/tsunami_observation_layers.h"
#include "map/static_layers.h"
#include "models/tsunami_series.h"
#include "state/settings_provider.h"
#include "state/sources/tsunami_alerts_provider.h"

namespace varnek {

namespace tsunami_offshore_layers {

OffshoreObservationModel buildOffshoreObservationModel(const QList<TsunamiAlert>& alerts) {
    QList<TsunamiAlert> fromJmaXml;
    std::copy_if(alerts.begin(), alerts.end(), std::back_inserter(fromJmaXml),
                 [](const TsunamiAlert& alert) { return alert.isJmaXml(); });
    QMap<QString, TsunamiStationInfo> stations;
    QSet<QString> estimated;
    for (const TsunamiAlert& report : tsunami_series::latestTsunamiReports(fromJmaXml)) {
        // Cancelled reports are dropped after the latest of each series is chosen, so an older
        // report cannot bring back gauges or estimated coasts that were called off.
        if (report.cancelled) {
            continue;
        }
        for (const TsunamiStationInfo& station : report.stations) {
            if (station.offshore) {
                // Gauges compete by maxHeight alone, under the same key and tie rule as the
                // coastal stations.
                tsunami_observation_layers::offerBestStation(stations, station);
            }
        }
        for (const TsunamiAreaInfo& area : report.areas) {
            const QString name = area.name.trimmed();
            // Only areas of the estimation section count. Names are trimmed first, so copies that
            // differ in outer spaces merge in the set, and blank ones are left out.
            if (area.section == u"Estimation" && !name.isEmpty()) {
                estimated.insert(name);
            }
        }
    }
    OffshoreObservationModel model;
    for (const TsunamiStationInfo& station : stations) {
        // The current height steps in only when the maximum is missing. A maximum that is present
        // but negative or not finite is still chosen, and then fails the test below.
        const std::optional<double> reading =
            station.maxHeight ? station.maxHeight : station.currentHeight;
        // Zero is a valid reading: it gets height 0 and the colour of rank 1. A missing, negative
        // or non-finite value also gets height 0, but the no-reading colour.
        const bool counts = reading && std::isfinite(*reading) && *reading >= 0.0;
        const bool hasText = !station.maxHeightText.isEmpty() ||
                             !station.maxHeightCondition.isEmpty() ||
                             !station.currentCondition.isEmpty();
        const double height =
            counts ? std::clamp(*reading, 0.0, tsunami_observation_layers::kMaxDrawnHeight) : 0.0;
        // The third field is set only when there is no usable number but the bulletin gives some
        // wording instead; a gauge with neither still gets a mark.
        model.marks.append({station.name, height, !counts && hasText,
                            counts
                                ? tsunami_palette::tsunamiAccentForRank(
                                      tsunami_observation_layers::heightRank(height))
                                : QColor::fromRgba(OffshoreObservationPainter::kNoReadingColor)});
    }
    // A QSet has no fixed iteration order; sorting makes the list the same for the same names.
    model.estimatedNames = QStringList(estimated.begin(), estimated.end());
    model.estimatedNames.sort();
    return model;
}

bool matchesEstimatedCoast(const QString& name, const QStringList& estimatedNames) {
    if (name.isEmpty()) {
        return false;
    }
    return std::any_of(estimatedNames.begin(), estimatedNames.end(), [&name](const QString& est) {
        // The two-character minimum keeps a single character from matching every segment name that
        // contains it. The containment runs both ways because either name may be the longer form.
        return est.size() >= 2 && (est == name || name.contains(est) || est.contains(name));
    });
}

}  // namespace tsunami_offshore_layers

OffshoreObservationLayers::OffshoreObservationLayers(const MapLayerContext& context)
    : MapLayerView(context, MapSlot::OffshoreObservation), m_geodata(context.geodata) {
    ProviderScope& scope = context.scope;
    scope.listenSelect(
        settingsProvider, this, [](const Settings& settings) { return settings.showJmaTsunami; },
        [this](const auto&) { rebuild(); });
    scope.listen(tsunamiAlertsProvider, this, [this](const auto&) { rebuild(); });
    connect(&m_geodata, &StaticLayers::changed, this, [this] { rebuild(); });
    rebuild();
}

OffshoreObservationLayers::~OffshoreObservationLayers() = default;

void OffshoreObservationLayers::buildLayers() {
    ProviderScope& scope = context().scope;
    QList<OffshorePoint> points;
    QList<QList<LatLng>> lines;
    // With the setting off both lists stay empty, which leads to the clearing branch below.
    if (scope.watch(settingsProvider)->showJmaTsunami) {
        const OffshoreObservationModel model =
            tsunami_offshore_layers::buildOffshoreObservationModel(
                *scope.watch(tsunamiAlertsProvider));
        for (const OffshoreObservationMark& mark : model.marks) {
            if (const auto position =
                    tsunami_observation_layers::tideStationPosition(m_geodata, mark.name)) {
                points.append({*position, mark});
            }
        }
        for (const TsunamiSegment& segment : m_geodata.japaneseSegments()) {
            if (!tsunami_offshore_layers::matchesEstimatedCoast(segment.name,
                                                                model.estimatedNames)) {
                continue;
            }
            for (const QList<LatLng>& line : segment.lines) {
                if (line.size() >= 2) {
                    lines.append(line);
                }
            }
        }
    }
    // Either list alone is enough to draw. When both are empty, the cleared layer is published
    // once; later empty passes find m_painter null and do nothing.
    if (points.isEmpty() && lines.isEmpty()) {
        if (m_painter) {
            m_painter.reset();
            publish({});
        }
        return;
    }
    // Lowest first, with ties left in the model's key order, so equal data gives an equal painter.
    std::stable_sort(points.begin(), points.end(),
                     [](const OffshorePoint& a, const OffshorePoint& b) {
                         return a.mark.height < b.mark.height;
                     });
    auto painter =
        std::make_shared<const OffshoreObservationPainter>(std::move(points), std::move(lines));
    // The painters are compared by content, so the new one has to be built first. If they match it
    // is discarded and the published layer keeps the old one.
    if (m_painter && *m_painter == *painter) {
        return;
    }
    m_painter = painter;
    // The closure holds its own reference to the painter, so replacing or resetting m_painter does
    // not pull it from under a layer still in use.
    publish({std::make_shared<PainterLayer>(
        [painter](QPainter& target, const MapCamera& camera) { painter->paint(target, camera); })});
}

}  // namespace varnek
