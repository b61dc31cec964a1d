// A peer payload near the size limits, (a) resolved from an inline descriptor: base64url
// decode, integrity digest, AES-256-GCM, gunzip on a worker to 8 MiB, plaintext digest and
// JSON; (b) fetched from a neighbour's LAN server on loopback and then resolved the same way.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QRandomGenerator>

#include <memory>

#include <qcoro/qcorotask.h>

#include "clock/clock.h"
#include "crypto/ed25519_key_pair.h"
#include "services/feed/catalog_encoding.h"
#include "services/peers/declined_peer_transfers.h"
#include "services/peers/peer_cache.h"
#include "support/feed/feed_sealer.h"
#include "support/servers/peer_payloads.h"

namespace {

using namespace varnek;
using Json = nlohmann::json;

// Both the descriptors and the resolve calls use this one scope, so the two sides agree on it.
const QString kBenchScope = QStringLiteral("shake.search.bench");
constexpr qsizetype kExpandedBytes = 8 * 1024 * 1024;

// 8 MiB of JSON that gzip shrinks to a little over 5 MiB: texts of 32 random letters.
QByteArray largeProduct() {
    // Thirty-two equally likely symbols carry 5 bits each in an 8-bit byte, so entropy coding can
    // bring 8 MiB down to about 5 MiB and no further. None is a quote or a backslash, so the text
    // needs no JSON escaping.
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    QRandomGenerator random(86);
    QByteArray json(kExpandedBytes, '"');
    json[0] = '[';
    json[kExpandedBytes - 1] = ']';
    // The result is an array holding one long string. Index 0 is the bracket, index 1 keeps its
    // quote from the fill, and the letters run from index 2 to kExpandedBytes - 3, leaving the
    // last two bytes for the closing quote and bracket.
    for (qsizetype at = 2; at + 2 < kExpandedBytes; ++at) {
        json[at] = kLetters[random.bounded(32)];
    }
    json[kExpandedBytes - 2] = '"';
    return json;
}

// Runs the event loop on the calling thread until the task is done, then returns its value. The
// task is taken by reference, so callers keep it in a named variable that outlives the call.
template <typename T>
T finished(QCoro::Task<T>& task) {
    QEventLoop loop;
    while (!task.isReady()) {
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    std::optional<T> value;
    // The task is ready by now, so awaiting it does not suspend: this small coroutine runs to its
    // end at once, and value is filled before the next line reads it.
    [&]() -> QCoro::Task<void> { value.emplace(co_await task); }();
    return std::move(*value);
}

PeerNetwork loopbackLan(QString address) {
    return PeerNetwork{[address]() -> QCoro::Task<QStringList> {
                           QStringList listed{address};
                           co_return listed;
                       },
                       [](const QString& text) -> std::optional<QString> {
                           return text.startsWith(QLatin1String("127.0.0."))
                                      ? std::optional(QStringLiteral("127.0.0"))
                                      : std::nullopt;
                       }};
}

std::shared_ptr<PeerCache> openCache(const QByteArray& serverKey, const QString& address) {
    auto task = PeerCache::open(serverKey, Clock::system(), loopbackLan(address),
                                std::make_shared<DeclinedPeerTransfers>());
    return finished(task);
}

// Member order matters: QCoreApplication keeps referring to argc and argv, so they are declared
// before it and outlive it. Caches are declared after the bench in each benchmark and so are
// destroyed while the application still exists.
struct PeerBench {
    int argc = 1;
    char name[6] = "bench";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    testing::Ed25519Signer server{QByteArray(32, '\x09')};
    std::shared_ptr<const Ed25519KeyPair> key =
        std::make_shared<const Ed25519KeyPair>(Ed25519KeyPair::generate());
    testing::SealedPeerPayload sealed = testing::sealPeerBytes(largeProduct());
};

void BM_ResolveInlineDescriptor(benchmark::State& state) {
    PeerBench bench;
    const std::shared_ptr<PeerCache> cache =
        openCache(bench.server.publicKey(), QStringLiteral("127.0.0.1"));
    const Json descriptor = testing::inlineDescriptor(bench.sealed, kBenchScope);
    for (auto _ : state) {
        auto task = cache->resolve(descriptor, kBenchScope, bench.key);
        benchmark::DoNotOptimize(finished(task));
    }
    state.counters["payload_MiB"] = double(bench.sealed.payload.size()) / (1 << 20);
    state.counters["expanded_MiB"] = double(bench.sealed.plaintext.size()) / (1 << 20);
}
// Real time is reported because processor time of the benchmark thread would leave out work done
// on a worker.
BENCHMARK(BM_ResolveInlineDescriptor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ResolveFromLanNeighbour(benchmark::State& state) {
    PeerBench bench;
    const std::shared_ptr<PeerCache> holder =
        openCache(bench.server.publicKey(), QStringLiteral("127.0.0.1"));
    // The holder resolves the payload from an inline descriptor first, untimed, so that it has
    // something to serve.
    auto holding = holder->resolve(testing::inlineDescriptor(bench.sealed, kBenchScope),
                                   kBenchScope, bench.key);
    finished(holding);
    int nonce = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh neighbour each time, so its own memory never answers.
        const std::shared_ptr<PeerCache> fetcher =
            openCache(bench.server.publicKey(), QStringLiteral("127.0.0.2"));
        // The ticket names the holder as target and the key later passed to resolve as recipient.
        // The nonce is padded to 16 bytes, the first being 1 followed by fifteen dots, and differs
        // in each round; expiry is 20 seconds ahead, counted anew each time.
        const nlohmann::ordered_json claims = {
            {"hash", bench.sealed.hash.toStdString()},
            {"target", holder->peerId().toStdString()},
            {"recipient", catalogBase64(bench.key->publicKey()).toStdString()},
            {"nonce",
             catalogBase64(QByteArray::number(++nonce).leftJustified(16, '.')).toStdString()},
            {"expiresAt", Clock::system().nowMs() + 20'000}};
        Json descriptor = testing::heldDescriptor(bench.sealed, kBenchScope);
        // The port is known only once the holder is open, so it is read from it here.
        descriptor["endpoint"] = {{"host", "127.0.0.1"}, {"port", holder->serverPort()}};
        descriptor["ticket"] =
            testing::signedToken(bench.server, "varnek-peer+jwt", claims).toStdString();
        state.ResumeTiming();
        auto task = fetcher->resolve(descriptor, kBenchScope, bench.key);
        benchmark::DoNotOptimize(finished(task));
    }
    state.counters["payload_MiB"] = double(bench.sealed.payload.size()) / (1 << 20);
}
BENCHMARK(BM_ResolveFromLanNeighbour)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
