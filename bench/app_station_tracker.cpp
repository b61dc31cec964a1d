#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QList>
#include <QRandomGenerator>
#include <QTimeZone>

#include <vector>

#include "models/station.h"
#include "services/hypo/tracker/station_tracker.h"

namespace {

using namespace varnek;

constexpr int kStations = 5'000;
constexpr qint64 kT0Ms = 1'765'800'000'000;
// Noise values cycled through per station, so the measured loop draws no random numbers.
constexpr int kNoiseValues = 64;
// A phone joins for a moment every this many calls and is never heard of again: the track
// count changes (the grid is rebuilt) and an hour later the prune removes the track.
constexpr int kCallsPerPhone = 10;
// A local burst of shaking every this many calls keeps a few tracks triggering.
constexpr int kCallsPerBurst = 120;

// 5,000 stations over Japan with one reading a second each; the time, the phone and the
// shaking change from call to call.
class StationNetwork {
public:
    StationNetwork() : m_noise(kStations * kNoiseValues) {
        QRandomGenerator random(7);
        m_readings.reserve(kStations + 1);
        for (int i = 0; i < kStations; ++i) {
            Station station;
            station.id = QStringLiteral("N%1").arg(100'000 + i);
            station.kind = i % 5 == 0 ? QStringLiteral("palert") : QStringLiteral("knet");
            station.lat = 24.0 + random.bounded(22.0);
            station.lon = 122.0 + random.bounded(24.0);
            m_readings.append(station);
        }
        for (double& value : m_noise) {
            value = -1.0 + (random.bounded(2.0) - 1.0) * 0.15;
        }
    }

    // The readings of call `call`, stamped call seconds after the start.
    const QList<Station>& at(qint64 call) {
        const QDateTime time =
            QDateTime::fromMSecsSinceEpoch(kT0Ms + call * 1000, QTimeZone::utc());
        const int column = int(call % kNoiseValues);
        const bool burst = call % kCallsPerBurst < 20;
        for (int i = 0; i < kStations; ++i) {
            Station& station = m_readings[i];
            station.time = time;
            double value = m_noise[std::size_t(i) * kNoiseValues + column];
            if (burst && i % 500 == 0) {
                value += 3.0;
            }
            station.shindo = value;
        }
        if (m_readings.size() > kStations) {
            m_readings.removeLast();
        }
        if (call % kCallsPerPhone == 0) {
            Station phone = m_readings[int(call % kStations)];
            phone.kind = QStringLiteral("local");
            phone.id = QStringLiteral("phone-%1").arg(call);
            m_readings.append(phone);
        }
        return m_readings;
    }

private:
    QList<Station> m_readings;
    std::vector<double> m_noise;
};

// One second's ingest of the whole network at steady state: every track warm, an hour of
// departed phones waiting to be pruned, a prune every 600 calls and a grid rebuild (one
// neighbour search, as the service's checks make) after every new phone.
void BM_IngestFiveThousandStations(benchmark::State& state) {
    StationNetwork network;
    StationTracker tracker;
    // An hour of history: the network warms up and the phones of the first hour become
    // idle, so the prunes of the measured calls find tracks to remove.
    qint64 call = 0;
    for (; call < 3'900; ++call) {
        tracker.ingest(network.at(call), 0);
    }
    const QString firstKey = network.at(call).front().kind + u'|' + network.at(call).front().id;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<Station>& stations = network.at(call++);
        state.ResumeTiming();
        const TrackerUpdate update = tracker.ingest(stations, 0);
        const std::vector<TrackNeighbor> neighbours = tracker.neighbors(*tracker.track(firstKey));
        benchmark::DoNotOptimize(update);
        benchmark::DoNotOptimize(neighbours);
    }
    state.counters["stations"] = kStations;
    state.counters["tracks"] = double(tracker.stationCount());
    // Seconds per reading, shown with an SI prefix ("n" for nanoseconds).
    state.counters["per_reading"] = benchmark::Counter(
        kStations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IngestFiveThousandStations)->Unit(benchmark::kMillisecond)->Iterations(1'800);

}  // namespace
