/*
 * Builds the surroundings for aggregation tests: event and update builders, and a fixture that
 * runs the service with a hand-fed feed and a clock that moves when told. A test sets the arbiter,
 * writes the region table if it wants names, makes and starts the service, then pushes updates or
 * advances the clock and reads the recorded emissions and probes. The service works on the
 * fixture's own clock, arbiter, regions and forecast, so changing the arbiter mid-test reaches it.
 */
#pragma once

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "clock/iso_time.h"
#include "geo_names/epicenter_regions.h"
#include "geo_names/overseas_gazetteer.h"
#include "models/earthquake_event.h"
#include "services/aggregation/admin_intensity_forecast.h"
#include "services/aggregation/aggregation_service.h"
#include "services/dmdata/dmdata_arbiter.h"
#include "support/feed/scripted_catalog_feed.h"
#include "support/virtual_clock.h"

namespace varnek::aggregation_test {

constexpr qint64 kStart = 1'700'000'000'000;
constexpr qint64 kSecond = 1'000;

// A report as the feed decodes it: origin at originMs, reported a second later.
inline EarthquakeEvent quake(const QString& id, qint64 originMs, double lat = 30.0,
                             double lon = 100.0, const QString& source = QStringLiteral("USGS")) {
    EarthquakeEvent event;
    event.id = id;
    event.originTime = iso_time::format(originMs);
    event.reportTime = iso_time::format(originMs + kSecond);
    event.hypoCenter = QStringLiteral("place of ") + id;
    event.latitude = lat;
    event.longitude = lon;
    event.depthKm = 10.0;
    event.magnitude = 6.0;
    // The dash leaves the class open, and the service then fills in its own estimate; a class such
    // as 5+ would be kept.
    event.maxShindo = QStringLiteral("-");
    event.source = source;
    event.reportNum = 1;
    return event;
}

inline EarthquakeEvent eew(const QString& id, qint64 number, qint64 originMs,
                           const QString& source = QStringLiteral("CWA EEW")) {
    EarthquakeEvent event = quake(id, originMs, 24.0, 121.5, source);
    event.reportNum = number;
    // Later reports carry later times: number 2 is stamped two seconds after the origin, in place
    // of quake's fixed one.
    event.reportTime = iso_time::format(originMs + number * kSecond);
    event.isEew = true;
    return event;
}

inline CatalogUpdate listUpdate(const QString& source, QList<EarthquakeEvent> events,
                                qint64 expiresAt) {
    // With no status set, the service takes the update as a delivered list.
    return {.source = source, .events = std::move(events), .expiresAt = expiresAt};
}

inline CatalogUpdate statusUpdate(const QString& source, const QString& status) {
    return {.source = source, .status = status};
}

inline QStringList idsOf(const QList<EarthquakeEvent>& events) {
    QStringList ids;
    for (const EarthquakeEvent& event : events) {
        // The report number is part of the text, so cw1_2 tells a test both the alert and which of
        // its reports won.
        ids.append(event.id + QLatin1Char('_') + QString::number(event.reportNum));
    }
    return ids;
}

// A started service over a scripted feed on a virtual clock, whose emissions
// are recorded. One region, "石狩地方北部" (id 100), covers 43..44 N, 141..142 E.
class AggregationTest : public ::testing::Test {
protected:
    struct Emission {
        QList<EarthquakeEvent> events;
        QList<EarthquakeEvent> active;
    };

    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    void writeRegionTable();

    void makeService(const QSet<QString>& disabled = {}) {
        auto feed = std::make_unique<testing::ScriptedCatalogFeed>();
        // Taken before the move, since the service owns the feed from then on; a second
        // makeService points it at the new feed.
        feed_ = feed.get();
        service = std::make_unique<AggregationService>(arbiter, std::move(feed), disabled, clock,
                                                       regions, *adminForecast);
    }

    void startService() {
        // A service made beforehand, say with disabled sources, is kept and merely started.
        if (!service) {
            makeService();
        }
        service->start(
            [this](const QList<EarthquakeEvent>& events, const QList<EarthquakeEvent>& active) {
                emissions.push_back({events, active});
            });
    }

    // Sets the fields alone; a running service acts on a changed take-over after
    // syncDmdataArbiter.
    void takeOver(bool eew, bool earthquake) {
        arbiter.enabled = true;
        arbiter.bound = true;
        arbiter.contracted = {.eew = true, .earthquake = true, .tsunami = true};
        arbiter.takeoverEew = eew;
        arbiter.takeoverEarthquake = earthquake;
    }

    testing::ScriptedCatalogFeed& feed() { return *feed_; }
    // Needs at least one emission, as back() on an empty vector is undefined.
    const Emission& last() const { return emissions.back(); }
    std::optional<SourceProbe> probe(const QString& label) const {
        for (const SourceProbe& probe : service->probes()) {
            if (probe.label == label) {
                return probe;
            }
        }
        return std::nullopt;
    }

    testing::VirtualClock clock{kStart};
    DmdataArbiter arbiter;
    QTemporaryDir m_dir;
    OverseasGazetteer gazetteer{m_dir.filePath(QStringLiteral("gazetteer.json.gz"))};
    // Built from m_dir and gazetteer, so both must be declared above it.
    EpicenterRegions regions{m_dir.filePath(QStringLiteral("regions.json")), gazetteer};
    // Finds no region, so it never overrides a source's intensity; tests of the
    // regional forecast put their own in place before making the service.
    std::unique_ptr<AdminIntensityForecast> adminForecast =
        std::make_unique<AdminIntensityForecast>(
            []() -> QCoro::Task<AdminForecastSources> { co_return AdminForecastSources{}; });
    std::unique_ptr<AggregationService> service;
    std::vector<Emission> emissions;

private:
    testing::ScriptedCatalogFeed* feed_ = nullptr;
};

}  // namespace varnek::aggregation_test
