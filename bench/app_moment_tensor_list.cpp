// Frames of the moment-tensor list scrolled from its first tile to its last: the 200 solutions
// of the stand-in's catalogue (the newest of the GCMT quick-CMT file) in the page's list body at
// 480 × 1080, each frame a scroll of 60 px and the body painted, tiles made as they come into
// view and their balls drawn. The figure to hold: frame ≤ 8 ms (p95 and max reported). Run
// pinned, e.g. taskset -c 2 build/bench/bin/bench_app_moment_tensor_list.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QScrollBar>

#include <nlohmann/json.hpp>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "clock/clock.h"
#include "moment_tensor/moment_tensor_test_support.h"
#include "support/map_frames.h"
#include "ui/detail/lazy_tile_list.h"
#include "ui/moment_tensor/moment_tensor_list_body.h"

namespace {

using namespace varnek;

const QSize kListSize(480, 1080);
constexpr int kScrollStep = 60;

QList<MomentTensorSolution> standinCatalogue() {
    QFile file(QStringLiteral(VARNEK_TEST_DATA_ROOT
                              "/../../tools/standin/products/moment.catalog.200.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("the stand-in's moment catalogue is missing");
    }
    const nlohmann::json product = nlohmann::json::parse(file.readAll().toStdString());
    QList<MomentTensorSolution> solutions;
    for (const nlohmann::json& item : product.at("data")) {
        solutions.append(MomentTensorSolution::fromFeed(item));
    }
    return solutions;
}

// Answers every read at once with the catalogue.
class CatalogueService final : public MomentTensorService {
public:
    explicit CatalogueService(QList<MomentTensorSolution> solutions)
        : m_solutions(std::move(solutions)) {}
    QCoro::Task<QList<MomentTensorSolution>> fetch(bool) override { co_return m_solutions; }
    QCoro::Task<QByteArray> fetchOfficialBeachball(qint64) override { co_return QByteArray(); }
    void dispose() override {}

private:
    QList<MomentTensorSolution> m_solutions;
};

void BM_MomentTensorListScroll(benchmark::State& state) {
    bench_map::application("bench_app_moment_tensor_list");
    CatalogueService service(standinCatalogue());
    testing::NoRegions noRegions;
    MomentTensorListBody body(service, noRegions.regions, Clock::system(), {});
    body.resize(kListSize);
    body.show();
    while (body.shown() != MomentTensorListBody::Shown::list) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    QScrollBar* scroll = body.findChild<LazyTileList*>()->verticalScrollBar();
    QImage target(kListSize, QImage::Format_ARGB32_Premultiplied);
    // The body's own render() builds its state; QWidget's paints it.
    QWidget& view = body;
    std::vector<double> frameMs;
    for (auto _ : state) {
        scroll->setValue(0);
        view.render(&target);
        while (scroll->value() < scroll->maximum()) {
            const auto start = std::chrono::steady_clock::now();
            scroll->setValue(scroll->value() + kScrollStep);
            view.render(&target);
            frameMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }
    state.counters["frames"] = double(frameMs.size());
    bench_map::report(state, frameMs);
}
BENCHMARK(BM_MomentTensorListScroll)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
