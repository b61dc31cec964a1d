/*
 * Measures how long the weather overlay and JMA intensity services take to turn a large feed
 * answer into records, without a network. A benchmark puts one prepared resource into a slot it
 * shares with the feed, calls the service, then unpacks the finished task. The slot is emptied by
 * each read, so it is filled again before every call, with the timer paused. The Himawari run also
 * turns the event loop and reports its longest stall; the search run expects its answer without
 * any turn.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QCoroAsyncGenerator>
#include <nlohmann/json.hpp>

#include "services/feed/catalog_feed.h"
#include "services/products/jma_shindo/jma_shindo_presets.h"
#include "services/products/jma_shindo/jma_shindo_service.h"
#include "services/products/weather/weather_overlay_service.h"

namespace {

using namespace varnek;
using nlohmann::json;

QCoreApplication& application() {
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these are
    // static like the application itself. Repeated calls return the one instance.
    static int argc = 1;
    static char name[] = "bench_app_weather_frames";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A feed that hands over one prepared resource, moved rather than copied, so that what is
// measured is the service's own work.
class OneResourceFeed final : public CatalogFeed {
public:
    // The service owns the feed, so the benchmark keeps its own pointer to the same slot and can
    // refill it between reads.
    explicit OneResourceFeed(std::shared_ptr<std::optional<FeedResource>> next)
        : m_next(std::move(next)) {}

    QCoro::AsyncGenerator<CatalogUpdate> updates() override { co_return; }
    QCoro::AsyncGenerator<FeedResource> resources(QString /*scope*/) override { return play(); }
    QCoro::AsyncGenerator<FeedResource> resourcesWithInput(QString /*scope*/,
                                                           nlohmann::ordered_json /*input*/,
                                                           bool /*refresh*/) override {
        return play();
    }
    QCoro::AsyncGenerator<QByteArray> liveMedia() override { co_return; }
    void dispose() override {}

private:
    QCoro::AsyncGenerator<FeedResource> play() {
        // A local copy in the coroutine frame keeps the slot alive while the generator is
        // suspended at its yield.
        std::shared_ptr<std::optional<FeedResource>> next = m_next;
        if (*next) {
            FeedResource resource = std::move(**next);
            // Moving out of an optional leaves it engaged, so without the reset a second read
            // would yield a moved-from resource. With an empty slot the stream ends without an
            // item.
            next->reset();
            co_yield std::move(resource);
        }
    }

    std::shared_ptr<std::optional<FeedResource>> m_next;
};

// The answer of a read that has completed.
template <typename T>
std::optional<T> answerOf(QCoro::Task<std::optional<T>>& task) {
    std::optional<T> answer;
    // The task must already be ready. Then co_await does not suspend and the answer is written
    // before this function returns; a suspended lambda would later write through a reference to a
    // dead local.
    [&]() -> QCoro::Task<void> { answer = co_await task; }();
    return answer;
}

constexpr qint64 kExpiry = 4'000'000'000'000;

// 18 Himawari frames of one image each, 20 MiB of base64 text in all.
const json& himawariFrames() {
    static const json frames = [] {
        // Works back from the text size: 20 MiB / 18 is 1,165,084 characters, and / 4 * 3 gives
        // 873,813 bytes. That is a multiple of 3, so the base64 has no padding.
        constexpr qsizetype kImageBytes = 20 * 1024 * 1024 / 18 / 4 * 3;
        QByteArray picture(kImageBytes, '\0');
        for (qsizetype i = 0; i < picture.size(); ++i) {
            picture[i] = char((i * 131) >> 3);
        }
        const std::string base64 = picture.toBase64().toStdString();
        json list = json::array();
        for (int i = 0; i < 18; ++i) {
            list.push_back({{"at", 1'719'792'000'000 + i * 600'000},
                            {"images",
                             {{{"bytes", base64},
                               {"south", -60.0},
                               {"west", 80.0},
                               {"north", 60.0},
                               {"east", 200.0}}}}});
        }
        return json{{"frames", list}, {"attribution", "Himawari"}};
    }();
    return frames;
}

// The longest time the UI loop went without turning while the read ran, in ms.
template <typename Task>
double longestStall(Task& task) {
    QElapsedTimer sinceTurn;
    double longest = 0.0;
    QTimer turns;
    // A zero interval makes the timer fire whenever the loop turns, so the gap between two
    // timeouts is the time the loop was held up.
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = std::max(longest, double(sinceTurn.nsecsElapsed()) / 1e6);
        sinceTurn.restart();
    });
    turns.start();
    sinceTurn.start();
    while (!task.isReady()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    // Counts the last stretch too, since the task can become ready before the timer fires again.
    longest = std::max(longest, double(sinceTurn.nsecsElapsed()) / 1e6);
    return longest;
}

// An 18-frame Himawari list read through the service, with the UI loop's longest stall.
void BM_HimawariFramesUiLoop(benchmark::State& state) {
    application();
    auto next = std::make_shared<std::optional<FeedResource>>();
    WeatherOverlayService service(std::make_unique<OneResourceFeed>(next));
    double worstStall = 0.0;
    for (auto _ : state) {
        // The assignment copies the whole 20 MiB document, which must stay out of the measured
        // time.
        state.PauseTiming();
        *next = FeedResource{himawariFrames(), kExpiry};
        state.ResumeTiming();
        // The stall counts from the call: the service's synchronous part runs inside it.
        QElapsedTimer call;
        call.start();
        auto read = service.himawari(HimawariProduct::infrared, false);
        const double callMs = double(call.nsecsElapsed()) / 1e6;
        // longestStall also drives the read to completion, so it has to run before answerOf. If
        // the call took 12 ms and the longest gap afterwards was 4 ms, this iteration counts as
        // 12.
        worstStall = std::max({worstStall, callMs, longestStall(read)});
        const std::optional<WxFrames> frames = answerOf(read);
        if (!frames || frames->frames.size() != 18) {
            state.SkipWithError("the frames did not read");
            return;
        }
    }
    state.counters["max_ui_stall_ms"] = worstStall;
}
BENCHMARK(BM_HimawariFramesUiLoop)->Unit(benchmark::kMillisecond)->Iterations(10);

json searchWithEvents(int count) {
    json events = json::array();
    for (int i = 0; i < count; ++i) {
        // Starting from 1000 keeps the suffix at four digits, so ids are distinct and equally
        // long: 2,000 events run from 20240101161000 to 20240101162999.
        events.push_back({{"id", "2024010116" + std::to_string(1000 + i)},
                          {"timeJst", "2024-01-01T16:10:09"},
                          {"name", "石川県能登地方"},
                          {"latitude", 37.495},
                          {"longitude", 137.27},
                          {"magnitude", 7.6},
                          {"depthKm", 16},
                          {"depthRaw", "16 km"},
                          {"magRaw", "7.6"},
                          {"maxChar", "7"},
                          {"areaMaxChar", "7"},
                          {"maxLabel", "7"},
                          {"latText", "37°29.7′N"},
                          {"lonText", "137°16.2′E"}});
    }
    return json{{"events", events}, {"summary", {"2000 件"}}, {"truncated", true}};
}

// A 2,000-event database search answered by the feed and read into records.
void BM_JmaShindoSearch2000(benchmark::State& state) {
    application();
    const json data = searchWithEvents(2000);
    auto next = std::make_shared<std::optional<FeedResource>>();
    JmaShindoService service(std::make_unique<OneResourceFeed>(next));
    // A fixed date keeps the query the same on every run.
    const JmaShindoQuery query = jmaShindoPresetQuery(JmaShindoPreset::rankByMagnitude,
                                                      QDateTime(QDate(2024, 3, 10), QTime()));
    for (auto _ : state) {
        state.PauseTiming();
        *next = FeedResource{data, kExpiry};
        state.ResumeTiming();
        auto search = service.search(query, false);
        // Nothing turns the event loop here, so an unfinished search could not be waited for, and
        // answerOf needs a ready task.
        if (!search.isReady()) {
            state.SkipWithError("search did not finish at once");
            return;
        }
        const std::optional<JmaShindoSearchResult> result = answerOf(search);
        if (!result || result->events.size() != 2000) {
            state.SkipWithError("the search did not read");
            return;
        }
    }
}
BENCHMARK(BM_JmaShindoSearch2000)->Unit(benchmark::kMillisecond);

}  // namespace
