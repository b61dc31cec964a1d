#pragma once

#include <QFuture>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "async/alive_guard.h"
#include "geo_names/admin_region.h"
#include "io/insertion_ordered_map.h"
#include "models/earthquake_event.h"
#include "seismology/admin_arv_table.h"
#include "services/aggregation/admin_forecast_summary.h"

template <typename T>
class QPromise;

namespace varnek {

class NativeCore;

// What the forecast works on: the administrative regions (one entry per
// polygon) and the site amplification per region name.
struct AdminForecastSources {
    QList<AdminRegion> regions;
    AdminArvTable::Map amplification;
};

// The expected JMA intensity class of each administrative region near an early
// warning's epicentre, and its summary (highest class, regions at 5- or above).
// Computed in the native core when it is loaded, else with the app's formula.
// UI thread only; the native call is synchronous there (the core parallelises inside).
class AdminIntensityForecast {
public:
    using Loader = std::function<QCoro::Task<AdminForecastSources>()>;
    using Summary = std::shared_ptr<const AdminForecastSummary>;

    static constexpr qsizetype kCacheLimit = 128;
    // Regions whose centre lies further than this many effective radii beyond
    // their own radius are not forecast.
    static constexpr double kReachFactor = 1.8;

    // Over the sources `loader` yields. The program's one forecast, over the shipped regions,
    // is what adminIntensityForecastProvider holds.
    explicit AdminIntensityForecast(Loader loader);
    ~AdminIntensityForecast();
    AdminIntensityForecast(const AdminIntensityForecast&) = delete;
    AdminIntensityForecast& operator=(const AdminIntensityForecast&) = delete;

    bool ready() const { return m_ready; }
    // Starts the one load at the first call; every call returns that same load,
    // also after it found no regions (the forecast then never becomes ready).
    QFuture<void> ensureReady();
    // Runs `callback` now when ready, else once when a load makes it ready, in
    // registration order. A callback that throws does not stop the next one.
    // Callers that may die first guard the callback with their own life.
    void onReady(std::function<void()> callback);

    // Null while not ready, for a magnitude not above 0 or a depth that is not
    // finite. Events at the same position, depth and magnitude share one summary.
    Summary summaryFor(const EarthquakeEvent& event);

    static Summary summarize(const InsertionOrderedMap<QString>& classes);

    // The cache key: position to 4 decimals, depth as its shortest text with a
    // decimal, magnitude to 1 decimal.
    static QString summaryKey(const EarthquakeEvent& event);

private:
    // A region near enough to forecast, with the point its class is estimated at.
    struct Candidate {
        qsizetype index;  // in the full region list
        const AdminRegion* region;
        LatLng site;
        double amplification;
    };

    QCoro::Task<void> load(std::shared_ptr<QPromise<void>> done);
    Summary compute(const EarthquakeEvent& event);
    std::vector<Candidate> candidatesFor(const EarthquakeEvent& event) const;
    // Unless the library holds our regions already; throws when it refuses them.
    void handRegionsTo(NativeCore& core);
    // The library chooses the regions among ours, handed to it first when it holds others;
    // throws when a call fails, `classes` then untouched.
    void forecastNear(NativeCore& core, const EarthquakeEvent& event,
                      InsertionOrderedMap<QString>& classes);
    // A library without its own region choice gets our candidates as JSON. False when
    // the answer carried no forecast list; throws when the call or the reading fails.
    // What was read before a failure stays in `classes`.
    static bool forecastInJson(NativeCore& core, const EarthquakeEvent& event,
                               const std::vector<Candidate>& candidates,
                               InsertionOrderedMap<QString>& classes);

    Loader m_loader;
    bool m_ready = false;
    std::optional<QFuture<void>> m_load;
    QList<AdminRegion> m_regions;
    AdminArvTable::Map m_amplification;
    // Which hand-over of the regions to the library holds ours; 0 for none.
    std::uint64_t m_regionsHandedOver = 0;
    InsertionOrderedMap<Summary> m_cache;
    std::vector<std::function<void()>> m_waiting;
    Lifetime m_lifetime;
};

}  // namespace varnek
