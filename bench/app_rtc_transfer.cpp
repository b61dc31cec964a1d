// A cache payload handed over a WebRTC data channel between two installations in
// one process, signalling in process: the payload rate once the channel is open,
// and how long it takes from creating the offer to the first request on the channel.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "clock/clock.h"
#include "services/peers/rtc/rtc_peer_transfers.h"
#include "support/servers/rtc_signal_broker.h"

namespace {

using varnek::Clock;
using varnek::RtcPeerTransfers;

constexpr qint64 kPayloadBytes = 6 * 1024 * 1024;

// QCoreApplication keeps references to argc and argv, so these are static and live as long as the
// application does.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_rtc_transfer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs this thread's event loop until the task is ready, leaving the result for the caller to
// read. It has no time limit, so a task that never finishes keeps it looping.
template <typename T>
void waitFor(const QCoro::Task<T>& task) {
    while (!task.isReady()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
}

// Turns a transfer into a plain yes or no: a std::exception or a wrong size gives false. Only the
// size is compared, not the content. The task is taken by value so that the coroutine's frame owns
// it while it waits.
QCoro::Task<bool> fetched(QCoro::Task<QByteArray> fetching, qint64 expected) {
    try {
        co_return (co_await fetching).size() == expected;
    } catch (const std::exception&) {
        co_return false;
    }
}

void BM_SixMebibyteTransfer(benchmark::State& state) {
    application();
    Clock& clock = Clock::system();
    RtcPeerTransfers requester(clock);
    RtcPeerTransfers holder(clock);
    const QByteArray payload(kPayloadBytes, 'p');
    qint64 askedAtUs = 0;
    // The holder's side stamps askedAtUs when the request reaches it, which splits each run in
    // two. The callback captures by reference, so the clock, the payload and the stamp are
    // declared before the broker.
    varnek::testing::RtcSignalBroker broker(
        clock, holder, [&](QString, nlohmann::json) -> QCoro::Task<std::optional<QByteArray>> {
            askedAtUs = clock.monotonicUs();
            co_return payload;
        });
    double openSeconds = 0;
    double channelSeconds = 0;
    int offers = 0;
    for (auto _ : state) {
        const qint64 startUs = clock.monotonicUs();
        nlohmann::ordered_json request = {{"hash", "h"}, {"ticket", "t"}, {"proof", "p"}};
        auto done = fetched(requester.fetch(broker.offer(QString::number(++offers)), kPayloadBytes,
                                            request, broker.requester()),
                            kPayloadBytes);
        waitFor(done);
        const qint64 endUs = clock.monotonicUs();
        if (!done.isReady() || !QCoro::waitFor(done)) {
            state.SkipWithError("transfer failed");
            break;
        }
        // A request arriving 40 ms after the start and a finish at 100 ms add 40 ms here and 60 ms
        // to the channel time below.
        openSeconds += static_cast<double>(askedAtUs - startUs) / 1e6;
        channelSeconds += static_cast<double>(endUs - askedAtUs) / 1e6;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["offer_to_open_ms"] = openSeconds * 1000 / runs;
    // Counts only channel time, in units of 10^6 bytes: 6,291,456 bytes in 60 ms make about 105
    // MB/s. The byte rate set below is over the whole run, signalling included.
    state.counters["channel_MB_per_s"] = runs * kPayloadBytes / 1e6 / channelSeconds;
    state.SetBytesProcessed(state.iterations() * kPayloadBytes);
}
BENCHMARK(BM_SixMebibyteTransfer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
