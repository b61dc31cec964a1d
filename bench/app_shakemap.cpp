// ShakeMap grids at the largest size accepted (1,414 × 1,414, 2 M cells): decoding the
// feed's base64 gzip text into the grid, drawing the 900 × 900 raster, and the whole page
// path (read, decode and draw on workers) while a 1 ms timer on the UI loop records the
// longest gap between its ticks. Run pinned to one core, e.g.
//   taskset -c 2 build/bench/bin/bench_app_shakemap
// and give the load average (reported as load1) with the figures.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>

#include <qcoro/qcorotask.h>
#include <QCoroAsyncGenerator>

#include "clock/clock.h"
#include "services/feed/catalog_feed.h"
#include "services/products/shakemap/shakemap_grid_decode.h"
#include "services/products/shakemap/shakemap_raster.h"
#include "services/products/shakemap/shakemap_service.h"

namespace {

using namespace varnek;
using WallClock = std::chrono::steady_clock;

// 1,414 × 1,414 is 1,999,396 cells, just under 2 million; at four bytes a cell that is 7,997,584
// bytes before compression.
constexpr int kSide = 1'414;

// Compresses in a single deflate call, which works because deflateBound sizes the output for the
// worst case. In the window argument 15 is the largest window, and the added 16 asks zlib for a
// gzip header and trailer instead of its own. The output is then cut to the length actually
// written.
QByteArray gzipOf(const QByteArray& bytes) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A smooth MMI field falling away from the centre, with a hole of cells without data.
const nlohmann::json& largestGrid() {
    // Built once, at the first call, and shared by reference afterwards, so generating and
    // compressing the field is not repeated by the benchmarks that use it.
    static const nlohmann::json grid = [] {
        QByteArray bytes(qsizetype(kSide) * kSide * 4, '\0');
        for (int row = 0; row < kSide; ++row) {
            for (int column = 0; column < kSide; ++column) {
                const double dx = column - kSide * 0.45;
                const double dy = row - kSide * 0.55;
                const double distance = std::hypot(dx, dy);
                // The peak of 9.0 lies near column 636, row 778; 40 cells away the value is 9 −
                // 1.5 × ln 2, about 7.96. Cells more than 848.4 away become NaN, but only where
                // the column exceeds the row, so the hole takes in the corner at row 0 and the
                // last column.
                const float value =
                    distance > kSide * 0.6 && column > row
                        ? std::nanf("")
                        : float(std::max(1.0, 9.0 - 1.5 * std::log1p(distance / 40.0)));
                // Copies the float's bytes in the machine's own order, without needing an aligned
                // float pointer into the byte array.
                std::memcpy(bytes.data() + (qsizetype(row) * kSide + column) * 4, &value, 4);
            }
        }
        return nlohmann::json{{"nx", kSide},
                              {"ny", kSide},
                              {"bounds", {138.0, 34.0, 146.0, 42.0}},
                              {"float32Gzip", gzipOf(bytes).toBase64().toStdString()}};
    }();
    return grid;
}

void BM_ShakemapDecodeLargestGrid(benchmark::State& state) {
    const nlohmann::json& grid = largestGrid();
    for (auto _ : state) {
        ShakemapGridDecode decoded = decodeShakemapGrid(ShakemapMetric::mmi, grid);
        if (!decoded.grid) {
            state.SkipWithError(decoded.failure.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(decoded.grid->values.constData());
    }
    // get_ref reads the length in place instead of copying the long text.
    state.counters["base64_MB"] =
        double(grid.at("float32Gzip").get_ref<const std::string&>().size()) / 1e6;
}
BENCHMARK(BM_ShakemapDecodeLargestGrid)->Unit(benchmark::kMillisecond);

void BM_ShakemapRenderLargestRaster(benchmark::State& state) {
    // Decoding and preparing the job stay outside the loop, so the time covers the drawing alone.
    // The dereference requires that the grid decodes.
    const ShakemapGrid grid = *decodeShakemapGrid(ShakemapMetric::mmi, largestGrid()).grid;
    const ShakemapRasterJob job = ShakemapRasterJob::fromGrid(grid);
    for (auto _ : state) {
        ShakemapRaster raster = renderShakemapRaster(job);
        benchmark::DoNotOptimize(raster.png.constData());
    }
    // One more raster, drawn after the timed loop just to learn the PNG's size.
    state.counters["png_kB"] = double(renderShakemapRaster(job).png.size()) / 1e3;
}
BENCHMARK(BM_ShakemapRenderLargestRaster)->Unit(benchmark::kMillisecond);

// Built outside the coroutine: GCC 12 cannot take braced JSON lists inside one.
FeedResource largestGridResource() {
    nlohmann::json data = nlohmann::json::object();
    // The assignment copies the whole JSON grid, base64 text included, so each resource owns its
    // data and the page path bears the cost of that copy.
    data["grid"] = largestGrid();
    return FeedResource{std::move(data), Clock::system().nowMs() + 60'000};
}

// The feed of the page path: every scope answers the largest grid at once.
class LargestGridFeed final : public CatalogFeed {
public:
    // The lone co_return makes this a generator that ends without yielding anything.
    QCoro::AsyncGenerator<CatalogUpdate> updates() override { co_return; }
    QCoro::AsyncGenerator<FeedResource> resources([[maybe_unused]] QString scope) override {
        co_yield largestGridResource();
    }
    QCoro::AsyncGenerator<FeedResource> resourcesWithInput(
        [[maybe_unused]] QString scope, [[maybe_unused]] nlohmann::ordered_json input,
        [[maybe_unused]] bool refresh) override {
        co_return;
    }
    QCoro::AsyncGenerator<QByteArray> liveMedia() override { co_return; }
    void dispose() override {}
};

// Runs the page's two steps in order, since the raster needs the fetched grid. It gives false when
// there is no grid or the PNG is empty. The service is held by reference and must outlive the
// task.
QCoro::Task<bool> gridPage(ShakemapService& service) {
    const ShakemapProduct product{
        QDateTime::fromMSecsSinceEpoch(1'700'000'000'000), {}, QStringLiteral("bench")};
    const std::optional<ShakemapGrid> grid =
        co_await service.fetchGrid(product, ShakemapMetric::mmi);
    if (!grid) {
        co_return false;
    }
    const ShakemapRaster raster = co_await service.renderRaster(*grid);
    co_return !raster.png.isEmpty();
}

void BM_ShakemapPageUiLoopGaps(benchmark::State& state) {
    int argc = 1;
    char name[] = "bench_app_shakemap";
    char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    // Builds the shared grid before the loop, so that its generation and compression do not fall
    // into the first run.
    largestGrid();
    double longestGapMs = 0.0;
    for (auto _ : state) {
        // A new service and feed for each run, so no run can draw on what an earlier service
        // object held.
        auto service =
            makeFeedShakemapService(std::make_unique<LargestGridFeed>(), Clock::system());
        QEventLoop loop;
        QTimer ticker;
        ticker.setInterval(1);
        WallClock::time_point lastTick = WallClock::now();
        // Each tick measures the time since the one before: if the loop is held for 20 ms, the
        // next tick records a gap of at least that. The maximum is kept across all runs, not per
        // run.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const WallClock::time_point now = WallClock::now();
            longestGapMs = std::max(
                longestGapMs, std::chrono::duration<double, std::milli>(now - lastTick).count());
            lastTick = now;
        });
        bool drawn = false;
        // The captures live in this closure, not in the coroutine's frame, so page must stay in
        // scope until the loop has ended.
        auto page = [&]() -> QCoro::Task<void> {
            drawn = co_await gridPage(*service);
            loop.quit();
        };
        ticker.start();
        // Starts the first gap here, so that setting up the run does not count as one.
        lastTick = WallClock::now();
        // Starts the page from inside the loop: a quit called before exec would have no effect,
        // and the loop would then run on. The returned task is dropped, but a QCoro task keeps
        // running without its handle.
        QTimer::singleShot(0, [&] { page(); });
        loop.exec();
        ticker.stop();
        if (!drawn) {
            state.SkipWithError("no raster");
            return;
        }
    }
    state.counters["ui_longest_gap_ms"] = longestGapMs;
}
BENCHMARK(BM_ShakemapPageUiLoopGaps)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
