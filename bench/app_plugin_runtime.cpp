// A WebSocket plugin sending 1,000 ten-item patches in one second through the plugin runtime:
// how many it applies, how often it rebuilds the snapshot and rewrites the store file, and how
// late a 16 ms heartbeat of the UI loop comes meanwhile. Targets: every patch applied, the
// heartbeat under 16 ms late.
// The server runs on a thread of its own, so the UI thread carries only the runtime's work. A
// plugin keeping this rate for longer is a flood: more than 200 deliveries in each of five
// seconds in a row stop it, so each run is one second's burst on a fresh runtime.
#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "clock/clock.h"
#include "plugins/runtime/local_plugin_runtime.h"
#include "support/heartbeat_lateness.h"
#include "support/plugin_runtime_bench.h"

namespace {

using namespace varnek;

constexpr int kPatches = 1'000;
constexpr int kItemsPerPatch = 10;
constexpr int kBeatMs = 16;
// Events are replaced in place among this many ids, as a live feed updates what it shows.
constexpr int kDistinctEvents = 1'000;

QString patch(int number) {
    QString events;
    for (int item = 0; item < kItemsPerPatch; ++item) {
        const int id = (number * kItemsPerPatch + item) % kDistinctEvents;
        events +=
            QStringLiteral(R"(%1{"id":"ev-%2","title":"能登半島沖","magnitude":%3,"lat":37.%4,)"
                           R"("lon":137.%4,"depth":10,"shindo":"4","reportNum":%5})")
                .arg(item == 0 ? QString() : QStringLiteral(","))
                .arg(id)
                .arg(3.0 + (number % 40) * 0.1)
                .arg(id % 1000, 3, 10, QLatin1Char('0'))
                .arg(number);
    }
    return QStringLiteral(R"({"type":"patch","events":[)") + events + QStringLiteral("]}");
}

// Sends the patches to the first client, one a millisecond, from a thread of its own.
class PatchServer : public QObject {
public:
    PatchServer() : m_server(QStringLiteral("bench"), QWebSocketServer::NonSecureMode) {
        for (int number = 0; number < kPatches; ++number) {
            m_patches.append(patch(number));
        }
        if (!m_server.listen(QHostAddress::LocalHost)) {
            std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
            std::abort();
        }
        port = m_server.serverPort();
        m_pacer.setTimerType(Qt::PreciseTimer);
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            m_client = m_server.nextPendingConnection();
            m_sinceFirst.start();
            m_pacer.start(1);
        });
        connect(&m_pacer, &QTimer::timeout, this, [this] {
            // A late tick sends what the rate owes by now.
            const qint64 owed = std::min<qint64>(kPatches, m_sinceFirst.elapsed() + 1);
            while (m_sent < owed) {
                m_client->sendTextMessage(m_patches[m_sent++]);
            }
            if (m_sent == kPatches) {
                m_pacer.stop();
            }
        });
    }

    quint16 port = 0;

private:
    QWebSocketServer m_server;
    QWebSocket* m_client = nullptr;
    QTimer m_pacer;
    QElapsedTimer m_sinceFirst;
    QStringList m_patches;
    int m_sent = 0;
};

// Counts the store file's replacements in the plugin root: each is a rename onto it. The
// renames away from the temporary names are watched too, only so that the kernel never merges
// two renames onto the store file that follow each other into one event.
class StoreWrites {
public:
    explicit StoreWrites(const QString& root) : m_fd(inotify_init1(IN_NONBLOCK)) {
        inotify_add_watch(m_fd, QFile::encodeName(root).constData(), IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~StoreWrites() { ::close(m_fd); }

    int count() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t length; (length = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                m_count += (event->mask & IN_MOVED_TO) && event->len > 0 &&
                           qstrcmp(event->name, "plugins_state.json") == 0;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return m_count;
    }

private:
    int m_fd;
    int m_count = 0;
};

void BM_WebSocketPatchesThroughTheRuntime(benchmark::State& state) {
    bench::pluginBenchApplication();
    double applied = 0;
    double rebuilds = 0;
    double storeWrites = 0;
    double seconds = 0;
    bench::HeartbeatLateness heartbeat(kBeatMs);
    for (auto _ : state) {
        QThread serverThread;
        serverThread.start();
        QObject serverSide;
        serverSide.moveToThread(&serverThread);
        PatchServer* server = nullptr;
        QMetaObject::invokeMethod(
            &serverSide, [&] { server = new PatchServer; }, Qt::BlockingQueuedConnection);

        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("plugins"));
        QDir().mkpath(root + QStringLiteral("/ws"));
        QFile manifest(root + QStringLiteral("/ws/plugin.json"));
        manifest.open(QIODevice::WriteOnly);
        manifest.write(
            QStringLiteral(
                R"({"schema": 1, "id": "ws", "name": "Ws", "version": "1",)"
                R"( "capabilities": ["events"], "permissions": {"hosts": ["127.0.0.1"]},)"
                R"( "transport": {"type": "websocket", "url": "ws://127.0.0.1:%1/"}})")
                .arg(server->port)
                .toUtf8());
        manifest.close();

        LocalPluginRuntime runtime([root] { return root; }, Clock::system(),
                                   QSslConfiguration::defaultConfiguration());
        QCoro::waitFor(runtime.start());
        StoreWrites writes(root);
        int dataEvents = 0;
        bench::countDataEvents(runtime, dataEvents);
        const auto deliveries = [&runtime] {
            return runtime.stateOf(QStringLiteral("ws")).fetchCount;
        };
        heartbeat.start();

        QElapsedTimer elapsed;
        elapsed.start();
        QCoro::waitFor(runtime.setEnabled(QStringLiteral("ws"), true));
        // The opening counts as a delivery of its own.
        while (deliveries() < kPatches + 1 &&
               !runtime.stateOf(QStringLiteral("ws")).lastError.has_value()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        seconds += double(elapsed.nsecsElapsed()) / 1e9;
        heartbeat.stop();
        if (const auto error = runtime.stateOf(QStringLiteral("ws")).lastError) {
            state.SkipWithError(qPrintable(*error));
        }
        applied += double(deliveries() - 1);
        // Each data event stands for one snapshot built, the opening's too.
        rebuilds += dataEvents - 1;
        storeWrites += writes.count();
        QCoro::waitFor(runtime.dispose());

        QMetaObject::invokeMethod(
            &serverSide, [server] { delete server; }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    }
    state.counters["applied_per_s"] = applied / seconds;
    state.counters["rebuilds_per_s"] = rebuilds / seconds;
    state.counters["store_writes_per_s"] = storeWrites / seconds;
    state.counters["applied_of_sent"] = applied / (double(kPatches) * double(state.iterations()));
    state.counters["beat_late_p99_ms"] = heartbeat.percentileMs(0.99);
    state.counters["beat_late_max_ms"] = heartbeat.percentileMs(1.0);
}
BENCHMARK(BM_WebSocketPatchesThroughTheRuntime)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
