#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

#include "map/latest_build.h"
#include "map/layers/intensity/admin_intensity_polygons.h"
#include "map/map_layer_view.h"
#include "services/aggregation/admin_intensity_forecast.h"

namespace varnek {

class PolygonLayer;
class StaticLayers;
struct EarthquakeEvent;

namespace admin_intensity_layers {

using ClassByRegion = QHash<QString, QString>;

// The early warnings the regions are coloured for: not cancelled, stronger
// than magnitude 0 and with a known depth.
QList<EarthquakeEvent> qualifyingWarnings(const QList<EarthquakeEvent>& active);
// What the merged classes depend on: id, report, position, depth and magnitude of each warning.
QString signatureOf(const QList<EarthquakeEvent>& warnings);
// Per region the highest class any of the forecasts gives it.
ClassByRegion mergeClasses(const QList<AdminIntensityForecast::Summary>& forecasts);

}  // namespace admin_intensity_layers

// The administrative regions near the active early warnings, filled with
// their forecast JMA class, highest class on top. The classes are merged again
// only when the warnings change; the polygons are built again, on the layer
// worker, only when the zoom level or the merged classes change.
class AdminIntensityLayers final : public MapLayerView {
    Q_OBJECT
public:
    explicit AdminIntensityLayers(const MapLayerContext& context);
    // Over other sources than the process's own (tests).
    AdminIntensityLayers(const MapLayerContext& context, AdminIntensityForecast& forecast,
                         StaticLayers& geodata);
    ~AdminIntensityLayers() override;

    // False while a warning waits for the forecast or the regions to load, for
    // its merged classes or for its polygons.
    bool isReady() const override;

private:
    void ensureForecast();
    void maybeCompute(const QList<EarthquakeEvent>& warnings);
    void takeClasses(std::shared_ptr<const admin_intensity_layers::ClassByRegion> classes);
    void buildLayers() override;
    void setReady(bool ready);
    void watchLoad(QFutureWatcher<void>& watcher, const QFuture<void>& load);

    AdminIntensityForecast& m_forecast;
    StaticLayers& m_geodata;
    QFutureWatcher<void> m_forecastLoad;
    QFutureWatcher<void> m_regionsLoad;
    bool m_forecastHooked = false;
    QString m_signature;
    std::shared_ptr<const admin_intensity_layers::ClassByRegion> m_classes;
    int m_mergesPending = 0;
    // Only the builds use it, one at a time.
    std::shared_ptr<admin_intensity_polygons::RingCache> m_rings;
    // What the last build asked for was made of: drawn, or on the way.
    struct Wanted {
        int zoomLevel = 0;
        std::shared_ptr<const admin_intensity_layers::ClassByRegion> classes;
    };
    std::optional<Wanted> m_wanted;
    bool m_ready = true;
    LatestBuild<MapLayerList> m_build;
};

}  // namespace varnek
