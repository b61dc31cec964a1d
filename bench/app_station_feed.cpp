/*
 * Measures what it costs to turn compressed station frames back into values. Synthetic rows are
 * drawn from fixed seeds, wrapped under a payload key, dumped to JSON, gzipped and base64-encoded
 * before any timing starts. The timed loops run the way back: unpack the resource, pick the frame
 * by the same payload key and build a StationSourceFrame from it. One benchmark does this for a
 * single network, the other for one resource per entry of stationFrameSources.
 */
#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <nlohmann/json.hpp>

#include "services/stations/station_feed.h"
#include "services/stations/station_frames.h"
#include "support/feed/gzip_bytes.h"

namespace {

using namespace varnek;
using Json = nlohmann::json;

constexpr int kStations = 2'000;

// One network's frame of 2,000 stations with readings of the usual precision.
Json networkFrame(const char* prefix, quint32 seed) {
    // The fixed seed repeats the same rows on each run, so timings of different runs stay
    // comparable.
    QRandomGenerator random(seed);
    const qint64 at = 1'765'800'000'000;
    Json rows = Json::array();
    for (int i = 0; i < kStations; ++i) {
        // Whole-number draws divided by 100,000 keep five decimals: a draw of 1,234,567 gives
        // latitude 36.34567. Full random doubles would print more digits and swell the JSON.
        const double lat = 24.0 + random.bounded(2'000'000) / 100'000.0;
        const double lon = 122.0 + random.bounded(2'300'000) / 100'000.0;
        rows.push_back({std::string(prefix) + std::to_string(100'000 + i),
                        "Station " + std::to_string(i), lat, lon, random.bounded(700) / 100.0 - 1.0,
                        random.bounded(50'000) / 100.0, at - random.bounded(3'000)});
    }
    return {{"at", at},
            {"stationCount", kStations},
            {"onlineCount", kStations},
            {"lagSeconds", 1},
            {"rows", std::move(rows)}};
}

// The resource data of a frame object, as the live scope sends it.
Json resourceData(const Json& frames) {
    // The size field counts the plain JSON bytes before gzip, not the length of the base64 text.
    const QByteArray json = QByteArray::fromStdString(frames.dump());
    return {{"size", json.size()}, {"gzip", testing::gzipBytes(json).toBase64().toStdString()}};
}

// base64, gunzip, JSON and 2,000 Station values: the work one network's frame costs.
void BM_StationFrameDecode(benchmark::State& state) {
    const Json data = resourceData({{"knet", networkFrame("KNG", 1)}});
    state.counters["gzip_chars"] = double(data.at("gzip").get_ref<const std::string&>().size());
    for (auto _ : state) {
        const Json frames = station_frames::unpack(data);
        StationSourceFrame frame =
            StationSourceFrame::fromFeed(QStringLiteral("knet"), frames.at("knet"));
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_StationFrameDecode)->Unit(benchmark::kMicrosecond);

// Five networks of 2,000 stations, each sending one frame a second: one iteration is one
// second's work.
void BM_FiveNetworksPerSecond(benchmark::State& state) {
    std::vector<Json> resources;
    quint32 seed = 10;
    for (const station_frames::FrameSource& source : station_frames::stationFrameSources) {
        // Added in the order of stationFrameSources, because the timed loop pairs the two by
        // index. The first network gets seed 11, the next 12.
        resources.push_back(
            resourceData({{source.payloadKey, networkFrame(source.payloadKey, ++seed)}}));
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < resources.size(); ++i) {
            const station_frames::FrameSource& source = station_frames::stationFrameSources[i];
            const Json frames = station_frames::unpack(resources[i]);
            StationSourceFrame frame = StationSourceFrame::fromFeed(
                QString::fromLatin1(source.stationKind), frames.at(source.payloadKey));
            benchmark::DoNotOptimize(frame);
        }
    }
}
BENCHMARK(BM_FiveNetworksPerSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
