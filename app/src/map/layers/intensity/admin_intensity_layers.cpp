/*
 * Turns the active early warnings into coloured administrative regions in two stages. Warnings
 * that qualify are reduced to a signature; when it changes, their forecasts are merged into one
 * class per region, and the result is taken over through a queued call. The merged classes and the
 * zoom level then decide whether new polygons are requested from the background build, whose
 * result is published by its callback. Nearly every event, such as a finished load, a camera move
 * or a merge, just triggers a rebuild, and buildLayers works out from the stored state what is
 * left to do.
 */
#include "map/layers/intensity/admin_intensity_layers.h"

#include <QLocale>
#include <QPointer>
#include <QStringList>

#include <cmath>

#include "map/geodata_providers.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/widget/map_controller.h"
#include "map/static_layers.h"
#include "models/earthquake_event.h"
#include "seismology/jma_intensity.h"
#include "state/sources/earthquake_provider.h"

namespace varnek {

namespace admin_intensity_layers {

QList<EarthquakeEvent> qualifyingWarnings(const QList<EarthquakeEvent>& active) {
    QList<EarthquakeEvent> warnings;
    for (const EarthquakeEvent& event : active) {
        // The comparison with 0 also drops a NaN magnitude, since it is false for NaN.
        if (event.isEew && !event.cancelled && event.magnitude > 0.0 &&
            std::isfinite(event.depthKm)) {
            warnings.append(event);
        }
    }
    return warnings;
}

QString signatureOf(const QList<EarthquakeEvent>& warnings) {
    QStringList parts;
    parts.reserve(warnings.size());
    for (const EarthquakeEvent& event : warnings) {
        // Values that differ only beyond the written digits count as unchanged: magnitudes 6.0 and
        // 6.04 both give "6.0". Depth is written in its shortest exact form, so any change of it
        // shows. The order of the warnings matters too; a reordered list is merged again.
        parts.append(event.id + QLatin1Char('_') + QString::number(event.reportNum) +
                     QLatin1Char(':') + QString::number(event.latitude, 'f', 4) + QLatin1Char(':') +
                     QString::number(event.longitude, 'f', 4) + QLatin1Char(':') +
                     QString::number(event.depthKm, 'g', QLocale::FloatingPointShortest) +
                     QLatin1Char(':') + QString::number(event.magnitude, 'f', 1));
    }
    return parts.join(QLatin1Char('|'));
}

ClassByRegion mergeClasses(const QList<AdminIntensityForecast::Summary>& forecasts) {
    ClassByRegion merged;
    for (const AdminIntensityForecast::Summary& forecast : forecasts) {
        // A warning may have no summary; it then adds nothing and the others still count.
        if (!forecast) {
            continue;
        }
        for (const QString& region : forecast->regions.order) {
            const QString& classText = forecast->regions.values[region];
            // A region not yet merged counts as "0", so a class that parses to 0 or less is never
            // stored. With 3 from one forecast and 4 from the next, 4 replaces 3, and a later 3
            // changes nothing.
            const double held =
                jma_intensity::parseShindoToNumber(merged.value(region, QStringLiteral("0")));
            if (jma_intensity::parseShindoToNumber(classText) > held) {
                merged.insert(region, classText);
            }
        }
    }
    return merged;
}

}  // namespace admin_intensity_layers

namespace {

// One shared empty map stands for "no classes", so m_classes can be dereferenced without a null
// check.
std::shared_ptr<const admin_intensity_layers::ClassByRegion> noMergedClasses() {
    static const auto none = std::make_shared<const admin_intensity_layers::ClassByRegion>();
    return none;
}

}  // namespace

AdminIntensityLayers::AdminIntensityLayers(const MapLayerContext& context)
    : AdminIntensityLayers(context, context.scope.read(adminIntensityForecastProvider).get(),
                           context.scope.read(staticLayersProvider).get()) {}

AdminIntensityLayers::AdminIntensityLayers(const MapLayerContext& context,
                                           AdminIntensityForecast& forecast, StaticLayers& geodata)
    : MapLayerView(context, MapSlot::AdminIntensity),
      m_forecast(forecast),
      m_geodata(geodata),
      m_classes(noMergedClasses()),
      m_rings(std::make_shared<admin_intensity_polygons::RingCache>()),
      m_build(context.scene.layerBuilds(), [this](MapLayerList layers) {
          // The rebuild after publishing is what brings readiness up to date; m_wanted still
          // matches at that point, so it does not ask for the same polygons again.
          publish(std::move(layers));
          rebuild();
      }) {
    ensureForecast();
    watchLoad(m_regionsLoad, m_geodata.ensureAdminLoaded());
    connect(&m_geodata, &StaticLayers::changed, this, &AdminIntensityLayers::rebuild);
    context.scope.listenSelect(earthquakeProvider, this, activeEewsOf,
                               [this](const auto&) { rebuild(); });
    // Fires on every camera change, but a move that stays within one rounded zoom level leaves the
    // polygons as they are.
    connect(&context.controller, &MapController::cameraChanged, this,
            &AdminIntensityLayers::rebuild);
    rebuild();
}

AdminIntensityLayers::~AdminIntensityLayers() = default;

// A watcher, not a continuation: it goes with the view when the load outlives it.
void AdminIntensityLayers::watchLoad(QFutureWatcher<void>& watcher, const QFuture<void>& load) {
    // Connected before the future is set, because the signal of an already finished load could
    // otherwise be missed.
    connect(&watcher, &QFutureWatcher<void>::finished, this, &AdminIntensityLayers::rebuild);
    watcher.setFuture(load);
}

bool AdminIntensityLayers::isReady() const {
    return m_ready;
}

void AdminIntensityLayers::setReady(bool ready) {
    if (ready != m_ready) {
        m_ready = ready;
        Q_EMIT readyChanged();
    }
}

void AdminIntensityLayers::ensureForecast() {
    // buildLayers calls this on every pass; the flag keeps it from registering one more callback
    // each time.
    if (m_forecastHooked) {
        return;
    }
    m_forecastHooked = true;
    // The forecast outlives every map: a late call must find this view gone, not freed.
    m_forecast.onReady([view = QPointer<AdminIntensityLayers>(this)] {
        // One read of the pointer, checked and used.
        if (AdminIntensityLayers* layers = view.data()) {
            // maybeCompute records a signature even when the forecast is not ready yet. Clearing
            // it makes the same warnings count as new, so they are merged now.
            layers->m_signature.clear();
            layers->rebuild();
        }
    });
    // A load that ends without making the forecast ready calls nobody back.
    watchLoad(m_forecastLoad, m_forecast.ensureReady());
}

void AdminIntensityLayers::maybeCompute(const QList<EarthquakeEvent>& warnings) {
    QString signature = admin_intensity_layers::signatureOf(warnings);
    if (signature == m_signature) {
        return;
    }
    // Stored before the checks below, so each set of warnings is handled once, however often the
    // view is rebuilt.
    m_signature = std::move(signature);
    if (warnings.isEmpty()) {
        // Cleared after the frame, like a new merge, so a frame never sees half a change.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_classes->isEmpty()) {
                    takeClasses(noMergedClasses());
                }
            },
            Qt::QueuedConnection);
        return;
    }
    if (!m_forecast.ready()) {
        return;
    }
    QList<AdminIntensityForecast::Summary> forecasts;
    forecasts.reserve(warnings.size());
    for (const EarthquakeEvent& warning : warnings) {
        forecasts.append(m_forecast.summaryFor(warning));
    }
    auto merged = std::make_shared<const admin_intensity_layers::ClassByRegion>(
        admin_intensity_layers::mergeClasses(forecasts));
    // A counter rather than a flag, since the warnings can change again before the first queued
    // merge has run.
    ++m_mergesPending;
    QMetaObject::invokeMethod(
        this,
        [this, merged] {
            // Lowered before the classes are taken, so that the rebuild this starts no longer sees
            // the merge as pending.
            --m_mergesPending;
            takeClasses(merged);
        },
        Qt::QueuedConnection);
}

void AdminIntensityLayers::takeClasses(
    std::shared_ptr<const admin_intensity_layers::ClassByRegion> classes) {
    m_classes = std::move(classes);
    rebuild();
}

void AdminIntensityLayers::buildLayers() {
    const QList<EarthquakeEvent> warnings = admin_intensity_layers::qualifyingWarnings(
        context().scope.watch(earthquakeProvider)->activeEews);
    ensureForecast();
    maybeCompute(warnings);
    // Evaluated after maybeCompute so that a merge queued a moment ago already counts. A load that
    // finishes without a usable forecast also ends the waiting, so the view does not stay unready
    // for good.
    const bool waiting =
        !warnings.isEmpty() &&
        (!m_forecastLoad.isFinished() || !m_regionsLoad.isFinished() || m_mergesPending > 0);
    const QList<AdminRegion>& regions = m_geodata.adminRegions();
    if (m_classes->isEmpty() || regions.isEmpty()) {
        // A build still under way belongs to classes that no longer apply. Resetting m_wanted
        // limits the empty publish to one and makes the next classes request a build, even at the
        // same zoom level.
        m_build.cancel();
        if (m_wanted) {
            m_wanted.reset();
            publish({});
        }
        setReady(!waiting);
        return;
    }
    const int level = admin_intensity_polygons::zoomLevel(context().controller.camera().zoom());
    // The classes are compared by pointer, not by content: every merge creates a new map, so even
    // a merge with equal results is built again.
    if (!m_wanted || m_wanted->zoomLevel != level || m_wanted->classes != m_classes) {
        m_wanted = Wanted{level, m_classes};
        // Simplifying and projecting hundreds of regions takes milliseconds, at
        // a zoom change, when frames are busiest: the last polygons stay drawn meanwhile.
        m_build.request([regions, classes = m_classes, level, rings = m_rings] {
            QList<MapPolygon> polygons =
                admin_intensity_polygons::polygonsFor(regions, *classes, level, *rings);
            return polygons.isEmpty()
                       ? MapLayerList{}
                       : MapLayerList{std::make_shared<PolygonLayer>(std::move(polygons))};
        });
    }
    // Read after the request, so a build started just above already makes the view unready.
    setReady(!waiting && !m_build.isBusy());
}

}  // namespace varnek
