// The pooled HTTP/2 client against the transport lab of the tests (a local
// Node HTTP/2 server): many streams on one connection, connection set-up and
// shutdown, and what an open stream costs in memory.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include <vector>

#include "clock/clock.h"
#include "net/http2_client.h"
#include "support/servers/transport_lab.h"

namespace {

using varnek::Clock;
using varnek::Http2Client;
using varnek::PreparedRequest;
using varnek::StreamedResponse;
using varnek::testing::TransportLab;

// The static locals live as long as the application, which keeps a reference to argc rather than a
// copy. The first call creates it and later calls return the same object, so each benchmark can
// call this first.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_http2";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs this thread's event loop until the task is ready, which lets the requests make progress.
// Only readiness is checked and the status is not read.
template <typename T>
void waitFor(const QCoro::Task<T>& task) {
    while (!task.isReady()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
}

// Sends and reads the whole body; the status, or -1 on failure.
QCoro::Task<int> fetch(Http2Client& client, QUrl url) {
    // The coroutine frame owns the URL, so a caller may pass a temporary, but it only refers to
    // the client, which must outlive the task.
    try {
        PreparedRequest request;
        request.url = std::move(url);
        StreamedResponse response = co_await client.send(std::move(request));
        while (co_await response.body->next()) {
        }
        co_return response.statusCode;
    } catch (const std::exception&) {
        co_return -1;
    }
}

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm counts resident pages, taken here as 4,096 bytes each: 2,000 pages
    // give 8,192,000 bytes.
    return fields.value(1).toLongLong() * 4096;
}

void BM_HundredConcurrentRequestsOnOneConnection(benchmark::State& state) {
    application();
    TransportLab lab;
    Http2Client client(Clock::system(), lab.clientTrust());
    const QUrl url = lab.url(QStringLiteral("/blocks?count=1&size=64"));
    waitFor(fetch(client, url));  // the connection is up before timing starts
    for (auto _ : state) {
        std::vector<QCoro::Task<int>> requests;
        for (int i = 0; i < 100; ++i) {
            // A QCoro task starts when it is called, so all hundred requests are begun before the
            // first wait.
            requests.push_back(fetch(client, url));
        }
        for (const auto& request : requests) {
            waitFor(request);
        }
    }
    state.SetItemsProcessed(state.iterations() * 100);
    // Rate and invert together give seconds per request: 100 requests in 5 ms are 20,000 a second,
    // inverted 0.00005 s, shown as 50u.
    state.counters["us_per_request"] = benchmark::Counter(
        static_cast<double>(state.iterations() * 100),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    state.counters["connections"] =
        static_cast<double>(lab.events(QStringLiteral("session")).size());
}
BENCHMARK(BM_HundredConcurrentRequestsOnOneConnection)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_OpenRequestClose(benchmark::State& state) {
    application();
    TransportLab lab;
    const QUrl url = lab.url(QStringLiteral("/blocks?count=1&size=64"));
    for (auto _ : state) {
        Http2Client client(Clock::system(), lab.clientTrust());
        auto request = fetch(client, url);
        waitFor(request);
        client.close();
        // The wait for the shutdown is inside the timed loop, so its cost counts and the client
        // outlives it.
        auto closed = client.whenClosed();
        waitFor(closed);
    }
    state.counters["connections"] =
        static_cast<double>(lab.events(QStringLiteral("session")).size());
}
BENCHMARK(BM_OpenRequestClose)->Iterations(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_MemoryPerOpenStream(benchmark::State& state) {
    application();
    TransportLab lab;
    Http2Client client(Clock::system(), lab.clientTrust());
    // This request sets up the connection before the baseline is read, so the connection's own
    // memory is not charged to the streams.
    waitFor(fetch(client, lab.url(QStringLiteral("/blocks?count=1&size=64"))));
    constexpr int kStreams = 100;
    for (auto _ : state) {
        const qint64 before = residentBytes();
        std::vector<QCoro::Task<int>> held;
        for (int i = 0; i < kStreams; ++i) {
            held.push_back(fetch(client, lab.url(QStringLiteral("/held/m"))));
        }
        // The one extra request is the warm-up above, so the wait is for 101.
        lab.waitForEvents(QStringLiteral("request"), kStreams + 1);
        for (int i = 0; i < 50; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        const qint64 during = residentBytes();
        // Growth of 819,200 bytes over 100 streams gives 8,192 bytes each.
        state.counters["bytes_per_stream"] =
            static_cast<double>(during - before) / static_cast<double>(kStreams);
        // The held fetches can end only after the release, and they must end before the client
        // they refer to is destroyed.
        lab.release(QStringLiteral("m"));
        for (const auto& request : held) {
            waitFor(request);
        }
    }
}
BENCHMARK(BM_MemoryPerOpenStream)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
