/*
 * Turns an earthquake into a shared summary of the intensity class expected in each region around
 * its epicentre. The regions and amplifications come from one asynchronous load, and until that
 * succeeds summaryFor answers null. After it, summaryFor looks in a bounded cache and otherwise
 * calls compute, which asks the native core and falls back to the app's formula over
 * candidatesFor. Whatever the route, classes are merged by region name and reduced by summarize.
 */
#include "services/aggregation/admin_intensity_forecast.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QPromise>

#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include <qcoro/qcorofuture.h>

#include "async/unawaited_task.h"
#include "geo_names/geo_measure.h"
#include "geo_names/geo_utils.h"
#include "geo_names/wgs84_geodesic.h"
#include "native/native_core.h"
#include "seismology/jma_intensity.h"

namespace varnek {
namespace {

Q_LOGGING_CATEGORY(lcForecast, "varnek.aggregation.forecast")

// How far a great circle on the 6371 km sphere may be from the WGS-84 geodesic, relative.
constexpr double kSphereSlack = 0.01;

// The epicentre when a ring holds it, else the nearest ring point; a later ring
// wins only when strictly nearer.
LatLng forecastSitePoint(const LatLng& epicentre, const AdminRegion& region) {
    // An epicentre inside the region is its own site, so the class is estimated right at the
    // source.
    for (const geo_utils::Ring& ring : region.rings) {
        if (geo_utils::pointInRing(epicentre, ring)) {
            return epicentre;
        }
    }
    // With one ring there is nothing to compare, so the geodesic distance is not needed.
    if (region.rings.size() == 1) {
        return geo_utils::nearestPointOnRing(epicentre, region.rings.front());
    }
    // The starting value covers the case where no distance compares below infinity, such as NaN:
    // the first ring's first point is then returned, or the epicentre when there is no such point.
    LatLng site = epicentre;
    if (!region.rings.isEmpty() && !region.rings.front().isEmpty()) {
        site = region.rings.front().front();
    }
    double nearestKm = std::numeric_limits<double>::infinity();
    for (const geo_utils::Ring& ring : region.rings) {
        const LatLng point = geo_utils::nearestPointOnRing(epicentre, ring);
        const double km = double(wgs84_geodesic::distanceKm(epicentre, point));
        if (km < nearestKm) {
            nearestKm = km;
            site = point;
        }
    }
    return site;
}

void noteNativeFailure(const QString& why) {
    qCDebug(lcForecast).noquote() << "native regional forecast failed, estimating in the app:"
                                  << why;
}

}  // namespace

AdminIntensityForecast::AdminIntensityForecast(Loader loader) : m_loader(std::move(loader)) {}

AdminIntensityForecast::~AdminIntensityForecast() = default;

// m_load is set before the load starts, because the coroutine runs at once up to its first
// suspension and a callback may call back in here. Such a call then gets the running load instead
// of starting a second one.
QFuture<void> AdminIntensityForecast::ensureReady() {
    if (!m_load) {
        auto done = std::make_shared<QPromise<void>>();
        done->start();
        m_load = done->future();
        startUnawaited(QStringLiteral("admin intensity forecast: load"), load(done));
    }
    return *m_load;
}

void AdminIntensityForecast::onReady(std::function<void()> callback) {
    // In this branch an exception from the callback reaches the caller, while load swallows those
    // of waiting callbacks.
    if (m_ready) {
        callback();
        return;
    }
    m_waiting.push_back(std::move(callback));
}

QCoro::Task<void> AdminIntensityForecast::load(std::shared_ptr<QPromise<void>> done) {
    // A forecast other than the program's one may go while the shipped sources still load.
    const AliveGuard alive(m_lifetime);
    try {
        AdminForecastSources sources = co_await m_loader();
        // Once the forecast is gone its members must not be touched, but the promise is still
        // finished so that whoever awaits the future goes on.
        if (!alive) {
            done->finish();
            co_return;
        }
        m_amplification = std::move(sources.amplification);
        m_regions = std::move(sources.regions);
        // Both sources are stored before m_ready is set, since summaryFor uses them as soon as it
        // sees the flag. An empty region list leaves the flag false and the waiting callbacks
        // uncalled.
        if (!m_regions.isEmpty()) {
            m_ready = true;
            // Now rather than with the first warning the user waits for.
            if (NativeCore* const core = NativeCore::instance();
                core != nullptr && core->forecastsNear()) {
                // A refusal here only costs the early hand-over: forecastNear tries again for each
                // computed event, and compute falls back when that fails too.
                try {
                    handRegionsTo(*core);
                } catch (const std::exception& error) {
                    noteNativeFailure(QString::fromUtf8(error.what()));
                }
            }
            // The callbacks move into a local list, so the loop reads no member while they run and
            // each is released after its one call. m_ready is already true, so a callback can ask
            // for summaries straight away.
            const std::vector<std::function<void()>> waiting = std::exchange(m_waiting, {});
            for (const std::function<void()>& callback : waiting) {
                try {
                    callback();
                } catch (const std::exception&) {
                    // One consumer's failure must not keep the others on the
                    // sources' intensities.
                }
            }
        }
    } catch (const std::exception& error) {
        // Only the log is used here, because the loader may throw after the forecast itself has
        // gone.
        qCWarning(lcForecast).noquote()
            << "regional forecast data load failed; the sources' intensities stand:"
            << QString::fromUtf8(error.what());
    }
    // Finished without an exception even when the load failed, so a waiter learns the outcome from
    // ready() and not from the future.
    done->finish();
}

// Latitude 35.5, longitude 139.25, depth 10 and magnitude 6.12 give "35.5000:139.2500:10.0:6.1".
// Magnitude 6.14 at the same place gives the same key and so receives the summary computed for the
// first of the two.
QString AdminIntensityForecast::summaryKey(const EarthquakeEvent& event) {
    QString depth = QString::number(event.depthKm, 'f', QLocale::FloatingPointShortest);
    // The shortest text of a whole depth has no point: 10 becomes "10.0", while 12.5 stays as it
    // is.
    if (!depth.contains(QLatin1Char('.'))) {
        depth += QStringLiteral(".0");
    }
    return QString::number(event.latitude, 'f', 4) + QLatin1Char(':') +
           QString::number(event.longitude, 'f', 4) + QLatin1Char(':') + depth + QLatin1Char(':') +
           QString::number(event.magnitude, 'f', 1);
}

AdminIntensityForecast::Summary AdminIntensityForecast::summaryFor(const EarthquakeEvent& event) {
    // Written as a negated comparison so that a NaN magnitude is turned away as well.
    if (!m_ready || !(event.magnitude > 0) || !std::isfinite(event.depthKm)) {
        return nullptr;
    }
    const QString key = summaryKey(event);
    if (const auto cached = m_cache.values.constFind(key); cached != m_cache.values.constEnd()) {
        return *cached;
    }
    Summary summary = compute(event);
    // Making room before the insert keeps the cache at 128 entries or fewer. The entry at the
    // front of the order goes, and a cache hit does not move an entry back, so frequent use does
    // not protect it.
    if (m_cache.values.size() >= kCacheLimit) {
        m_cache.remove(m_cache.order.front());
    }
    m_cache.insert(key, summary);
    return summary;
}

// With an effective radius of 100 km the limit is 180 km, so a region of radius 30 km is kept up
// to a centre distance of 210 km. The sphere test alone drops it beyond about 213 km, as (180 + 30
// + 1) / 0.99 = 213.1; anything nearer is decided by the geodesic.
std::vector<AdminIntensityForecast::Candidate> AdminIntensityForecast::candidatesFor(
    const EarthquakeEvent& event) const {
    const LatLng epicentre{event.latitude, event.longitude};
    const double limitKm = kReachFactor * geo_utils::effectiveRadiusKm(event.magnitude);
    std::vector<Candidate> candidates;
    for (qsizetype index = 0; index < m_regions.size(); ++index) {
        const AdminRegion& region = m_regions[index];
        // The centre test is cheap; polygon work only for regions that pass it.
        // The sphere stays within 0.6 % of the ellipsoid, so a region beyond reach
        // on it by more than that needs no exact geodesic.
        const double sphereKm =
            geo_measure::haversineKm(epicentre.latitude, epicentre.longitude,
                                     region.center.latitude, region.center.longitude);
        if (sphereKm * (1.0 - kSphereSlack) - 1.0 - region.radiusKm > limitKm ||
            double(wgs84_geodesic::distanceKm(epicentre, region.center)) - region.radiusKm >
                limitKm) {
            continue;
        }
        // The candidate points into m_regions, so it is valid only while that list stays
        // unchanged. A region name without an amplification entry counts as 1.0.
        candidates.push_back({index, &region, forecastSitePoint(epicentre, region),
                              m_amplification.value(region.name, 1.0)});
    }
    return candidates;
}

// A core that chooses regions itself is asked first, and if it fails the formula follows directly.
// The JSON route serves only a core without that ability.
AdminIntensityForecast::Summary AdminIntensityForecast::compute(const EarthquakeEvent& event) {
    InsertionOrderedMap<QString> classes;
    NativeCore* const core = NativeCore::instance();
    const bool coreChoosesRegions = core != nullptr && core->forecastsNear();
    if (coreChoosesRegions) {
        try {
            forecastNear(*core, event, classes);
            return summarize(classes);
        } catch (const std::exception& error) {
            noteNativeFailure(QString::fromUtf8(error.what()));
        }
    }
    const std::vector<Candidate> candidates = candidatesFor(event);
    if (candidates.empty()) {
        // Events that reach no region share one empty summary. It is not null, but its highest
        // class stays "0", so hasValue() is false.
        static const Summary kNothingForecast = std::make_shared<const AdminForecastSummary>();
        return kNothingForecast;
    }
    if (core != nullptr && !coreChoosesRegions) {
        try {
            if (forecastInJson(*core, event, candidates, classes)) {
                return summarize(classes);
            }
            noteNativeFailure(QStringLiteral("no forecast list"));
        } catch (const std::exception& error) {
            noteNativeFailure(QString::fromUtf8(error.what()));
        }
    }
    // Classes read before a failed JSON answer may still be in the map. The formula can only raise
    // them, never lower them.
    for (const Candidate& candidate : candidates) {
        admin_forecast_classes::raise(
            classes, candidate.region->name,
            jma_intensity::shindoAtPoint(event.depthKm, event.latitude, event.longitude,
                                         event.magnitude, candidate.site.latitude,
                                         candidate.site.longitude, candidate.amplification));
    }
    return summarize(classes);
}

AdminIntensityForecast::Summary AdminIntensityForecast::summarize(
    const InsertionOrderedMap<QString>& classes) {
    auto summary = std::make_shared<AdminForecastSummary>();
    summary->regions = classes;
    double highest = 0.0;
    for (const QString& name : classes.order) {
        const QString& classText = classes.values[name];
        const double value = jma_intensity::shindoToValue(classText).value_or(0.0);
        // The strict comparison keeps the text of the first region that reached the highest value.
        // If no class is above 0, maxShindo keeps its default "0".
        if (value > highest) {
            highest = value;
            summary->maxShindo = classText;
        }
        // 4.5 is where class 5- begins on the JMA scale, so these are the regions counted as 5- or
        // above.
        if (value >= 4.5) {
            ++summary->warnRegionCount;
        }
    }
    return summary;
}

}  // namespace varnek
