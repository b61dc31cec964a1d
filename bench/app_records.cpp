/*
 * Times what it costs to pass on, copy, sort and build lists of station and event records.
 * makeStations and makeEvent fill the records with repeatable data, and the list sizes come from
 * the Arg of each registration. Inputs are made before the timed loop, except in BM_BuildEvents,
 * where making them is the work measured. Results go to DoNotOptimize so that the compiler cannot
 * drop the work as unused.
 */
#include <benchmark/benchmark.h>

#include <QTimeZone>

#include <random>

#include "models/earthquake_event.h"
#include "models/station.h"

namespace {

using varnek::EarthquakeEvent;
using varnek::Station;

// A live-network sized list: K-NET style codes, Japanese names, one in five
// stations without an intensity.
QList<Station> makeStations(int count) {
    // The fixed seed repeats the same values in each run, so the sort has the same order to work
    // out and figures stay comparable.
    std::mt19937 random(20240101);
    std::uniform_real_distribution<double> intensity(-3.0, 7.0);
    std::uniform_real_distribution<double> acceleration(0.0, 900.0);
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1'704'093'010'000, QTimeZone::utc());
    QList<Station> stations;
    stations.reserve(count);
    for (int i = 0; i < count; ++i) {
        Station station;
        // Ids count down as the list grows: with 2,000 stations the first is HKD2000 and the last
        // HKD0001.
        station.id = QStringLiteral("HKD%1").arg(count - i, 4, 10, QLatin1Char('0'));
        station.name = QString::fromUtf8("北海道観測点%1").arg(i);
        station.lat = 35.0 + (i % 100) * 0.1;
        // The integer division makes a grid of 100 stations per longitude step: station 250 lies
        // at latitude 35 + 50 × 0.1 = 40.0 and longitude 135 + 2 × 0.1 = 135.2.
        station.lon = 135.0 + (i / 100) * 0.1;
        station.kind = QStringLiteral("knet");
        if (i % 5 != 0) {
            station.shindo = intensity(random);
            station.pga = acceleration(random);
        }
        station.time = time;
        stations.append(station);
    }
    return stations;
}

EarthquakeEvent makeEvent(int i) {
    EarthquakeEvent event;
    event.id = QStringLiteral("2024010116%1").arg(i, 4, 10, QLatin1Char('0'));
    event.originTime = QStringLiteral("2024-01-01T07:10:10.000Z");
    event.reportTime = QStringLiteral("2024-01-01T07:10:30.000Z");
    // fromUtf8 decodes and allocates at each call, while the QStringLiteral fields point at static
    // data.
    event.hypoCenter = QString::fromUtf8("石川県能登地方");
    event.latitude = 37.5;
    event.longitude = 137.3;
    event.depthKm = 10.0;
    event.magnitude = 7.6;
    event.maxEstimatedIntensity = 6.2;
    event.maxShindo = QStringLiteral("6+");
    event.source = QStringLiteral("JMA");
    event.reportNum = i % 50;
    event.kind = QString::fromUtf8("警報");
    event.isEew = true;
    return event;
}

void BM_ShareStationList(benchmark::State& state) {
    const QList<Station> stations = makeStations(int(state.range(0)));
    for (auto _ : state) {
        // QList shares its data implicitly: this only raises a reference count, whatever the
        // station count.
        QList<Station> copy = stations;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_ShareStationList)->Arg(2000);

void BM_DeepCopyStationList(benchmark::State& state) {
    const QList<Station> stations = makeStations(int(state.range(0)));
    for (auto _ : state) {
        QList<Station> copy = stations;
        // The original still holds the data, so detach must allocate a new array and copy each
        // station; the strings inside stay shared.
        copy.detach();
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_DeepCopyStationList)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_SortStationsForPainting(benchmark::State& state) {
    const QList<Station> stations = makeStations(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(varnek::models::sortStationsForPainting(stations));
    }
}
BENCHMARK(BM_SortStationsForPainting)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_BuildEvents(benchmark::State& state) {
    for (auto _ : state) {
        QList<EarthquakeEvent> events;
        events.reserve(state.range(0));
        for (int i = 0; i < state.range(0); ++i) {
            events.append(makeEvent(i));
        }
        benchmark::DoNotOptimize(events.data());
    }
}
BENCHMARK(BM_BuildEvents)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_CompleteEventsWithCopyWith(benchmark::State& state) {
    QList<EarthquakeEvent> events;
    for (int i = 0; i < state.range(0); ++i) {
        events.append(makeEvent(i));
    }
    const QString regionName = QString::fromUtf8("能登半島沖");
    for (auto _ : state) {
        QList<EarthquakeEvent> completed;
        completed.reserve(events.size());
        for (const EarthquakeEvent& event : events) {
            // The old hypocentre name moves to sourceHypoCenter as the region name replaces it.
            // The source events stay unchanged, so each pass does the same work.
            completed.append(event.copyWith({.hypoCenter = regionName,
                                             .warnRegionCount = 12,
                                             .regionId = 551,
                                             .sourceHypoCenter = event.hypoCenter}));
        }
        benchmark::DoNotOptimize(completed.data());
    }
}
BENCHMARK(BM_CompleteEventsWithCopyWith)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
