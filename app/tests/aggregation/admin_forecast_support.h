#pragma once

#include <gtest/gtest.h>

#include <QPromise>
#include <QTest>

#include <memory>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include "geo_names/wgs84_geodesic.h"
#include "services/aggregation/admin_intensity_forecast.h"
#include "support/eventually.h"

namespace varnek::aggregation_test {

// A region whose only ring is the box south..north, west..east, with its centre
// and radius taken as the shipped regions take theirs.
inline AdminRegion boxRegion(const QString& id, const QString& name, double south, double north,
                             double west, double east) {
    AdminRegion region;
    region.id = id;
    region.name = name;
    region.rings = {
        {LatLng{south, west}, LatLng{south, east}, LatLng{north, east}, LatLng{north, west}}};
    region.center = LatLng{(south + north) / 2, (west + east) / 2};
    region.radiusKm =
        double(wgs84_geodesic::distanceKm(LatLng{south, west}, LatLng{north, east})) / 2;
    return region;
}

// Two polygons of "甲" near Tokyo Bay and one region in Hokkaido; "甲" stands on
// amplifying ground.
inline AdminForecastSources smallRegionSet() {
    return {
        .regions = {boxRegion(QStringLiteral("11"), QStringLiteral("甲"), 35.0, 36.0, 139.0, 140.0),
                    boxRegion(QStringLiteral("12"), QStringLiteral("甲"), 36.0, 36.5, 139.0, 139.5),
                    boxRegion(QStringLiteral("21"), QStringLiteral("丙"), 43.0, 44.0, 141.0,
                              142.0)},
        .amplification = {{QStringLiteral("甲"), 1.6}}};
}

inline QCoro::Task<AdminForecastSources> awaitForecastSources(
    QFuture<AdminForecastSources> sources) {
    co_return co_await sources;
}

// A forecast whose sources arrive when the test says so, counting the loads it starts.
struct HeldForecastSources {
    int loads = 0;
    bool released = false;
    QPromise<AdminForecastSources> promise;

    static std::shared_ptr<HeldForecastSources> make() {
        auto held = std::make_shared<HeldForecastSources>();
        held->promise.start();
        return held;
    }
    static std::unique_ptr<AdminIntensityForecast> forecastOver(
        const std::shared_ptr<HeldForecastSources>& held) {
        return std::make_unique<AdminIntensityForecast>([held] {
            ++held->loads;
            return awaitForecastSources(held->promise.future());
        });
    }
    void release(AdminForecastSources sources) {
        released = true;
        promise.addResult(std::move(sources));
        promise.finish();
    }
    // Ends a load the test left waiting, so that none is left behind it.
    void settle(AdminIntensityForecast& forecast) {
        if (loads == 0) {
            return;
        }
        if (!released) {
            release({});
        }
        QFuture<void> load = forecast.ensureReady();
        EXPECT_TRUE(testing::eventually([&load] { return load.isFinished(); }));
    }
};

// A forecast over the sources as they are, ready once the event loop has run.
inline std::unique_ptr<AdminIntensityForecast> forecastOver(AdminForecastSources sources) {
    return std::make_unique<AdminIntensityForecast>(
        [sources]() -> QCoro::Task<AdminForecastSources> { co_return sources; });
}

}  // namespace varnek::aggregation_test
