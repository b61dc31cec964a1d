// The live television relay: 48,128-byte blocks (256 transport-stream packets, the feed's
// largest) from a feed that always has the next one ready, through the relay's loopback
// server to a reader that takes every byte as it comes. The rate is the relay's own ceiling;
// the resident memory after the run beside the one after a first warm-up shows whether
// anything piles up per block.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QNetworkProxy>
#include <QTcpSocket>

#include <unistd.h>

#include <memory>

#include "clock/clock.h"
#include "services/feed/catalog_feed.h"
#include "services/nhk_relay/nhk_relay.h"

namespace {

using namespace varnek;

constexpr qsizetype kPacketBytes = 188;
constexpr qsizetype kBlockBytes = 256 * kPacketBytes;
constexpr qint64 kBytesPerIteration = 64LL * 1024 * 1024;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench_app_nhk_relay";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The same block, endlessly, until disposed: the relay pulls the next only once the reader
// took the last.
class EndlessMediaFeed final : public CatalogFeed {
public:
    EndlessMediaFeed() {
        for (qsizetype at = 0; at < kBlockBytes; at += kPacketBytes) {
            m_block[at] = '\x47';
        }
    }

    QCoro::AsyncGenerator<CatalogUpdate> updates() override { co_return; }
    QCoro::AsyncGenerator<FeedResource> resources(QString) override { co_return; }
    QCoro::AsyncGenerator<FeedResource> resourcesWithInput(QString, nlohmann::ordered_json,
                                                           bool) override {
        co_return;
    }
    QCoro::AsyncGenerator<QByteArray> liveMedia() override {
        while (!m_disposed) {
            co_yield m_block;
        }
    }
    void dispose() override { m_disposed = true; }

private:
    QByteArray m_block = QByteArray(kBlockBytes, '\xff');
    bool m_disposed = false;
};

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// One GET on the relay's stream, counting what arrives.
class Reader {
public:
    explicit Reader(const QUrl& relay) {
        m_socket.setProxy(QNetworkProxy::NoProxy);
        const QByteArray request = "GET " + relay.path(QUrl::FullyEncoded).toLatin1() +
                                   " HTTP/1.1\r\nhost: " + relay.authority().toLatin1() +
                                   "\r\n\r\n";
        QObject::connect(&m_socket, &QTcpSocket::connected,
                         [this, request] { m_socket.write(request); });
        QObject::connect(&m_socket, &QIODevice::readyRead,
                         [this] { m_received += m_socket.read(m_socket.bytesAvailable()).size(); });
        m_socket.connectToHost(QHostAddress(relay.host()), quint16(relay.port()));
    }

    // False when the relay closed first.
    bool readAtLeast(qint64 bytes) {
        const qint64 target = m_received + bytes;
        while (m_received < target) {
            if (m_socket.state() == QAbstractSocket::UnconnectedState) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return true;
    }

private:
    QTcpSocket m_socket;
    qint64 m_received = 0;
};

void BM_RelayBlocksToLoopbackReader(benchmark::State& state) {
    application();
    const std::unique_ptr<NhkRelay> relay =
        NhkRelay::open(Clock::system(), std::make_unique<EndlessMediaFeed>());
    Reader reader(relay->uri());
    // The head, the first blocks and the buffers of both sides settle before anything counts.
    if (!reader.readAtLeast(kBytesPerIteration)) {
        state.SkipWithError("the relay closed the stream during the warm-up");
        return;
    }
    const qint64 warmResident = residentBytes();
    for (auto _ : state) {
        if (!reader.readAtLeast(kBytesPerIteration)) {
            state.SkipWithError("the relay closed the stream");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kBytesPerIteration);
    state.counters["blocks_per_s"] =
        benchmark::Counter(double(state.iterations() * kBytesPerIteration) / double(kBlockBytes),
                           benchmark::Counter::kIsRate);
    state.counters["resident_growth_KiB"] = double(residentBytes() - warmResident) / 1024.0;
    relay->dispose();
}
BENCHMARK(BM_RelayBlocksToLoopbackReader)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
